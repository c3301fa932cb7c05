// Start-up shared by every harness. The engine's worker threads are stopped first, as after
// shutdown: log lines are then dropped instead of queued for the log worker, so each input
// frees what it allocates and libFuzzer's leak check stays exact (and rare). A harness whose
// objects post to the workers makes them again; the drain after each input (FrameEnd.cpp)
// then waits for their lines.
#include "engine/base/ThreadTaskManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::ThreadTaskManager::destroyInstance();
    return 0;
}

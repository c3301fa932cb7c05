// Start-up shared by every harness. The engine's worker threads are stopped first, as after
// shutdown: log lines are then dropped instead of queued for the log worker, so each input
// frees what it allocates and libFuzzer's leak check stays exact (and rare).
#include "engine/base/ThreadTaskManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::ThreadTaskManager::destroyInstance();
    return 0;
}

// What a frame's end drains, run after every input of every harness: libFuzzer calls the
// wrapper below (each harness is linked with --wrap=LLVMFuzzerTestOneInput), so no harness can
// leave it out. Without it what one input leaves (released nodes waiting for their twins, log
// lines, functions queued for the game thread) waits for a frame that never comes, and the
// harness grows with every input.
#include <cstddef>
#include <cstdint>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "fuzz/SoftwareGL.h"

namespace {

// No window and no renderer: the render side's tasks run inline and the records are dropped,
// as a director without a renderer drops them. The tasks call GL (a sprite's twin builds its
// programs), so a context is made once some are waiting.
void endFrame() {
    using namespace engine;
    // Stopped at start-up, the workers exist again only once something posted to them.
    ThreadTaskManager* manager = ThreadTaskManager::isDestroyed() ? nullptr : ThreadTaskManager::getInstance();
    // A deleted object releases others and the render side's tasks hand back what they held:
    // both sides run in turn until a pass leaves nothing.
    constexpr int kMostPasses = 16;
    for (int pass = 0; pass < kMostPasses; ++pass) {
        if (manager) {
            if (manager->hasPendingRenderTasks()) fuzz::makeSoftwareGLCurrent();
            manager->flushRenderThread();
        }
        getProxyReleaseList().releasePending();
        PoolManager::getInstance()->getRenderPool()->clearRenderPool();
        getGameScheduler()->runFunctionQueue();
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (getDeleteQueue().purge() == 0 && !(manager && manager->hasPendingRenderTasks())) break;
    }
    // The log worker runs at idle priority: beside busy harnesses it would fall ever further behind.
    if (manager) manager->waitForEmpty(ThreadTaskManager::kLogWorker);
}

}  // namespace

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    endFrame();
    return result;
}

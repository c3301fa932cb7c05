#include "engine/base/EngineRuntime.h"

#include <atomic>
#include <mutex>

#include "engine/base/DeleteQueue.h"
#include "engine/base/Scheduler.h"
#include "engine/base/SharedInstance.h"

namespace engine {

namespace {
// Read by every thread that hands work to the game thread.
std::atomic<Scheduler*> g_scheduler{nullptr};
std::mutex g_schedulerMutex;
}  // namespace

Scheduler* getGameScheduler() {
    return getOrCreateShared(g_scheduler, g_schedulerMutex, [] { return new Scheduler(); });
}

void setGameScheduler(Scheduler* scheduler) {
    if (scheduler) scheduler->retain();
    Scheduler* previous = nullptr;
    {
        std::lock_guard lock(g_schedulerMutex);
        previous = g_scheduler.exchange(scheduler, std::memory_order_acq_rel);
    }
    if (previous) previous->release();
}

void postToGameScheduler(std::function<void()> function) {
    std::lock_guard lock(g_schedulerMutex);
    Scheduler* scheduler = g_scheduler.load(std::memory_order_acquire);
    if (!scheduler) {
        scheduler = new Scheduler();
        g_scheduler.store(scheduler, std::memory_order_release);
    }
    scheduler->performFunctionInGameThread(std::move(function));
}

// Never destroyed: the render thread and the workers may still release objects while static
// destructors run, and what is queued at exit stays owned by the queue.
DeleteQueue& getDeleteQueue() {
    static DeleteQueue& queue = *new DeleteQueue();
    return queue;
}

ProxyReleaseList& getProxyReleaseList() {
    static ProxyReleaseList& list = *new ProxyReleaseList();
    return list;
}

}  // namespace engine

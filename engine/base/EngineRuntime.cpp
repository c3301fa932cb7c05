#include "engine/base/EngineRuntime.h"

#include <atomic>
#include <mutex>

#include "engine/base/DeleteQueue.h"
#include "engine/base/Scheduler.h"

namespace engine {

namespace {
// Read by every thread that hands work to the game thread.
std::atomic<Scheduler*> g_scheduler{nullptr};
std::mutex g_schedulerMutex;
}  // namespace

Scheduler* getGameScheduler() {
    Scheduler* scheduler = g_scheduler.load(std::memory_order_acquire);
    if (scheduler) return scheduler;
    std::lock_guard lock(g_schedulerMutex);
    scheduler = g_scheduler.load(std::memory_order_relaxed);
    if (!scheduler) {
        scheduler = new Scheduler();
        g_scheduler.store(scheduler, std::memory_order_release);
    }
    return scheduler;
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

DeleteQueue& getDeleteQueue() {
    static DeleteQueue queue;
    return queue;
}

ProxyReleaseList& getProxyReleaseList() {
    static ProxyReleaseList list;
    return list;
}

}  // namespace engine

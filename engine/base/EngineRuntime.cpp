#include "engine/base/EngineRuntime.h"

#include "engine/base/DeleteQueue.h"
#include "engine/base/Scheduler.h"

namespace engine {

namespace {
Scheduler* g_scheduler = nullptr;
}

Scheduler* getGameScheduler() {
    if (!g_scheduler) g_scheduler = new Scheduler();
    return g_scheduler;
}

void setGameScheduler(Scheduler* scheduler) {
    if (scheduler) scheduler->retain();
    Scheduler* previous = g_scheduler;
    g_scheduler = scheduler;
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

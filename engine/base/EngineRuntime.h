#pragma once
// Process-wide game-thread services that the Director owns once it exists: the game-thread
// scheduler, the delete queue and the render thread's twin release list.
// (Director::addToDeleteQueue = getDeleteQueue().add, Director::addProxyToReleaseList =
// getProxyReleaseList().add, Director::releasePendingProxies = getProxyReleaseList().releasePending.)

namespace engine {

class DeleteQueue;
class ProxyReleaseList;
class Scheduler;

// The scheduler installed by setGameScheduler, or one created on first use (any thread may
// ask; the game thread should be first).
Scheduler* getGameScheduler();
// Retains the given scheduler and releases the one it replaces; null only releases.
void setGameScheduler(Scheduler* scheduler);

DeleteQueue& getDeleteQueue();
ProxyReleaseList& getProxyReleaseList();

}  // namespace engine

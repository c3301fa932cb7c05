#pragma once
// Process-wide game-thread services that the Director owns once it exists: the game-thread
// scheduler, the delete queue and the render thread's twin release list.
// (Director::addToDeleteQueue = getDeleteQueue().add, Director::addProxyToReleaseList =
// getProxyReleaseList().add, Director::releasePendingProxies = getProxyReleaseList().releasePending.)

#include <functional>

namespace engine {

class DeleteQueue;
class ProxyReleaseList;
class Scheduler;

// The scheduler installed by setGameScheduler, or one created on first use (any thread may
// ask; the game thread should be first).
Scheduler* getGameScheduler();
// Retains the given scheduler and releases the one it replaces; null only releases.
void setGameScheduler(Scheduler* scheduler);
// Queues the function on the game-thread scheduler (any thread). The post and the scheduler's
// replacement exclude each other, so a worker finishing while the director ends posts either to
// its scheduler before it goes or to the one that replaces it, never to a destroyed one.
void postToGameScheduler(std::function<void()> function);

DeleteQueue& getDeleteQueue();
ProxyReleaseList& getProxyReleaseList();

}  // namespace engine

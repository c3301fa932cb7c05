/*
 * Parks game objects and render twins until they can be let go. An object that is not yet safe
 * stays queued from one purge to the next, while a twin gets one release call per entry.
 */
#include "engine/base/DeleteQueue.h"

#include "engine/base/Ref.h"

namespace engine {

void DeleteQueue::add(Ref* object) {
    if (deletingNow_ && object->isSafeToDelete()) {
        delete object;
        return;
    }
    object->detachPyObject();
    object->pendingDelete_ = true;
    (deletingNow_ ? sideList_ : queue_).push_back(object);
}

std::size_t DeleteQueue::purge() {
    deletingNow_ = true;
    std::size_t kept = 0;
    const std::size_t queued = queue_.size();
    // Objects released by a destructor go to the side list, so the queue does not change
    // under this walk.
    for (Ref* object : queue_) {
        // Survivors slide to the front: of five objects with the second and fourth unsafe, these
        // two land in slots 0 and 1, and the answer is 3.
        if (object->isSafeToDelete())
            delete object;
        else
            queue_[kept++] = object;
    }
    queue_.resize(kept);
    deletingNow_ = false;
    if (!sideList_.empty()) {
        queue_.insert(queue_.end(), sideList_.begin(), sideList_.end());
        sideList_.clear();
    }
    return queued - kept;
}

void ProxyReleaseList::add(RefProxy* proxy) { proxies_.push_back(proxy); }

void ProxyReleaseList::releasePending() {
    if (proxies_.empty()) return;
    releasing_ = true;
    std::vector<RefProxy*> pending;
    // Proxies added during a release land in the emptied member list and wait for the next call.
    pending.swap(proxies_);
    for (RefProxy* proxy : pending) proxy->release();
    releasing_ = false;
}

}  // namespace engine

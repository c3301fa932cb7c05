#pragma once
// Deferred deletion of game-thread objects and deferred release of render-thread twins.
#include <cstddef>
#include <vector>

namespace engine {

class Ref;
class RefProxy;

// Objects released to zero wait here until they report themselves safe to delete.
// Game thread only.
class DeleteQueue {
public:
    DeleteQueue() = default;
    DeleteQueue(const DeleteQueue&) = delete;
    DeleteQueue& operator=(const DeleteQueue&) = delete;

    // While deleting (a purge, or delete-immediately mode) a safe object is destroyed at once;
    // otherwise it is unlinked from its wrapper, flagged and queued (on the side list while
    // deleting, joined to the queue after the purge).
    void add(Ref* object);
    // Destroys every queued object that is safe now; the others keep their order. Answers how
    // many queued objects it destroyed.
    std::size_t purge();
    void setDeleteImmediately(bool on) { deletingNow_ = on; }
    bool isDeleteImmediately() const { return deletingNow_; }

    std::size_t size() const { return queue_.size(); }
    std::size_t sideListSize() const { return sideList_.size(); }

private:
    std::vector<Ref*> queue_;
    std::vector<Ref*> sideList_;
    bool deletingNow_ = false;
};

// Twins handed over by their release tasks; released after the render frame. Render thread
// only.
class ProxyReleaseList {
public:
    ProxyReleaseList() = default;
    ProxyReleaseList(const ProxyReleaseList&) = delete;
    ProxyReleaseList& operator=(const ProxyReleaseList&) = delete;

    void add(RefProxy* proxy);
    void releasePending();
    bool isReleasing() const { return releasing_; }
    std::size_t size() const { return proxies_.size(); }

private:
    std::vector<RefProxy*> proxies_;
    bool releasing_ = false;
};

}  // namespace engine

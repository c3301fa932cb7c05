#include "engine/base/Fence.h"

#include "engine/base/ThreadTaskManager.h"

namespace engine {

void FenceEvent::signal() {
    // Notified under the lock: once the waiter has woken it may destroy the event, so the
    // signaller must not touch the condition after the waiter can take the mutex.
    std::lock_guard lock(mutex_);
    signalled_ = true;
    condition_.notify_one();
}

void FenceEvent::wait() {
    std::unique_lock lock(mutex_);
    condition_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

void RenderFence::post() {
    ThreadTaskManager::getInstance()->postRenderTask([this] { set(true); });
}

bool RenderFence::isPassed() const {
    std::lock_guard lock(mutex_);
    return passed_;
}

void RenderFence::set(bool value) {
    std::lock_guard lock(mutex_);
    passed_ = value;
}

}  // namespace engine

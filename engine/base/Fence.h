#pragma once
// Synchronisation objects of the frame protocol.
#include <condition_variable>
#include <mutex>

namespace engine {

// Auto-reset event: a signal given while nobody waits is kept for the next wait; two signals
// before one wait count as one.
class FenceEvent {
public:
    void signal();
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool signalled_ = false;
};

// A flag set once by a render task; owners with a render-thread twin answer isSafeToDelete()
// with isPassed(), so they outlive every render task posted before the fence.
class RenderFence {
public:
    // Posts the render task that sets the flag.
    void post();
    bool isPassed() const;
    void set(bool value);

private:
    mutable std::mutex mutex_;
    bool passed_ = false;
};

}  // namespace engine

#pragma once
// Counts the live objects of a type, for leak checks. Render twins are made on the game thread
// and destroyed on the render thread, so the count is atomic.
#include <atomic>

namespace engine {

template <class T>
class LiveCounted {
public:
    static int getLiveCount() { return s_live.load(std::memory_order_relaxed); }

protected:
    LiveCounted() { s_live.fetch_add(1, std::memory_order_relaxed); }
    LiveCounted(const LiveCounted&) : LiveCounted() {}
    LiveCounted& operator=(const LiveCounted&) = default;
    ~LiveCounted() { s_live.fetch_sub(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<int> s_live{0};
};

}  // namespace engine

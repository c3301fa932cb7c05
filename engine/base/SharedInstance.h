#pragma once
// A process-wide object that any thread may be first to ask for: made once under the mutex,
// read without it afterwards.
#include <atomic>
#include <mutex>

namespace engine {

// make() answers the new object (a lambda of the owner, so private constructors serve).
template <class T, class Make>
T* getOrCreateShared(std::atomic<T*>& slot, std::mutex& mutex, Make make) {
    T* instance = slot.load(std::memory_order_acquire);
    if (instance) return instance;
    std::lock_guard lock(mutex);
    instance = slot.load(std::memory_order_relaxed);
    if (!instance) {
        instance = make();
        slot.store(instance, std::memory_order_release);
    }
    return instance;
}

}  // namespace engine

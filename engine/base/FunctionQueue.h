#pragma once
// Functions posted from any thread for one thread to run as a batch (the scheduler's game-thread
// functions, the file utilities' main-thread functions).
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class FunctionQueue {
public:
    using Batch = std::vector<std::function<void()>>;

    explicit FunctionQueue(std::size_t reserve);

    void post(std::function<void()> function);
    // Everything posted so far, in posting order; the queue keeps room for its usual batch.
    Batch takeAll();
    // Puts functions not run back ahead of those posted meanwhile.
    void putBackFirst(Batch functions);
    void clear();

private:
    std::mutex mutex_;
    Batch functions_;
    std::size_t reserve_;
};

}  // namespace engine

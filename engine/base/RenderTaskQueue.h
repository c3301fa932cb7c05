#pragma once
// Two-sided queue of render-thread tasks. Any thread posts to the write side; the render
// thread swaps the sides at the frame hand-off and runs the read side without the lock.
#include <deque>
#include <mutex>

#include "engine/base/TaskJob.h"

namespace engine {

class RenderTaskQueue {
public:
    // Ignored once the queue is closed. Wakes nobody.
    void post(Task task, TaskCompletion completion = {}, void* argument = nullptr);
    void swap();
    // Runs the read side to the end; false when it was empty.
    bool runAll();
    // Discards the write side without running it; later posts are ignored.
    void close();
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::deque<TaskJob> writeSide_;
    std::deque<TaskJob> readSide_;
    bool closed_ = false;
};

}  // namespace engine

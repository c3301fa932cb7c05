#pragma once
// Two-sided queue of render-thread tasks. Any thread posts to the write side; the render
// thread swaps the sides at the frame hand-off and runs the read side without the lock.
//
// Each side keeps its room from frame to frame, so a frame of many small tasks (one per drawn
// line) costs no allocation per task once the room is there; room far beyond what the last
// frames used is given back after a few of them. Completions wait beside the tasks, by the
// index of their task, so the task slots the render thread walks stay as small as a Task.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/TaskJob.h"

namespace engine {

class RenderTaskQueue {
public:
    // Ignored once the queue is closed. Wakes nobody.
    void post(Task task, TaskCompletion completion = {}, void* argument = nullptr);
    // The same as post(task) for a callable, built straight in its slot.
    template <class F>
    void emplace(F&& task) {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        writeSide_.tasks.emplace_back(std::forward<F>(task));
    }
    void swap();
    // Runs the read side to the end; false when it was empty.
    bool runAll();
    // Discards the write side without running it; later posts are ignored.
    void close();
    std::size_t pendingCount() const;

private:
    struct Completion {
        std::size_t task;  // index of the task it follows
        TaskCompletion completion;
        void* argument;
    };
    // The tasks in posting order; those before `next` have run (a task may swap the sides while
    // its own side runs, so the marks travel with the tasks).
    struct Side {
        std::vector<Task> tasks;
        std::vector<Completion> completions;
        std::size_t next = 0;
        std::size_t nextCompletion = 0;
        std::uint8_t smallRuns = 0;  // runs in a row that used little of the room

        // Takes the next task and its completion out, for the caller to run.
        TaskJob take();
        void clear();
        // Empties a side that has run, giving back room it no longer needs.
        void recycle();
    };

    mutable std::mutex mutex_;
    Side writeSide_;
    Side readSide_;
    bool closed_ = false;
};

}  // namespace engine

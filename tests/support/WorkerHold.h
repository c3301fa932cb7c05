#pragma once
// Holds a background worker on a job of its own until released, so that later jobs queue up
// behind it. The job shares its flags with the holder: it may still look at them after the
// test has returned, and the holder lets it go when destroyed.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace engine::testing {

class WorkerHold {
public:
    template <class Worker>
    explicit WorkerHold(Worker& worker) {
        worker.enqueue([flags = flags_] {
            flags->started = true;
            while (!flags->released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;
    ~WorkerHold() { release(); }

    // Returns once the worker runs the hold: an urgent job queued before that would go first.
    void waitUntilHeld() const {
        while (!flags_->started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void release() { flags_->released = true; }

private:
    struct Flags {
        std::atomic<bool> started{false};
        std::atomic<bool> released{false};
    };
    std::shared_ptr<Flags> flags_ = std::make_shared<Flags>();
};

}  // namespace engine::testing

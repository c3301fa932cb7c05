#include "engine/base/RenderTaskQueue.h"

#include <utility>

namespace engine {

void RenderTaskQueue::post(Task task, TaskCompletion completion, void* argument) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    writeSide_.push_back({std::move(task), std::move(completion), argument});
}

void RenderTaskQueue::swap() {
    std::lock_guard lock(mutex_);
    writeSide_.swap(readSide_);
}

bool RenderTaskQueue::runAll() {
    if (readSide_.empty()) return false;
    while (!readSide_.empty()) {
        TaskJob job = std::move(readSide_.front());
        readSide_.pop_front();
        runTaskJob(job);
    }
    return true;
}

void RenderTaskQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    writeSide_.clear();
}

std::size_t RenderTaskQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return writeSide_.size();
}

}  // namespace engine

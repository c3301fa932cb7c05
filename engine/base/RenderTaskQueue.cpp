#include "engine/base/RenderTaskQueue.h"

namespace engine {

namespace {
// Room a side always keeps, and how many runs in a row under a quarter of a larger room
// give it back.
constexpr std::size_t kKeptJobs = 1024;
constexpr std::uint8_t kShrinkAfterRuns = 5;
}  // namespace

void RenderTaskQueue::post(Task task, TaskCompletion completion, void* argument) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    writeSide_.jobs.emplace_back(std::move(task), std::move(completion), argument);
}

void RenderTaskQueue::swap() {
    std::lock_guard lock(mutex_);
    std::swap(writeSide_, readSide_);
}

bool RenderTaskQueue::runAll() {
    if (readSide_.next == readSide_.jobs.size()) return false;
    // Re-read every step: a task that swaps the sides hands the rest of this side over.
    while (readSide_.next < readSide_.jobs.size()) {
        TaskJob job = std::move(readSide_.jobs[readSide_.next++]);
        runTaskJob(job);
    }
    recycle(readSide_, readSide_.jobs.size());
    return true;
}

void RenderTaskQueue::recycle(Side& side, std::size_t ran) {
    side.jobs.clear();
    side.next = 0;
    const std::size_t room = side.jobs.capacity();
    if (room <= kKeptJobs || ran >= room / 4) {
        side.smallRuns = 0;
        return;
    }
    if (++side.smallRuns < kShrinkAfterRuns) return;
    side.jobs = std::vector<TaskJob>();
    side.jobs.reserve(kKeptJobs);
    side.smallRuns = 0;
}

void RenderTaskQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    writeSide_.jobs.clear();
    writeSide_.next = 0;
}

std::size_t RenderTaskQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return writeSide_.jobs.size() - writeSide_.next;
}

}  // namespace engine

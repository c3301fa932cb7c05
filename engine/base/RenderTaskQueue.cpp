#include "engine/base/RenderTaskQueue.h"

namespace engine {

namespace {
// Room a side always keeps, and how many runs in a row under a quarter of a larger room
// give it back.
constexpr std::size_t kKeptTasks = 1024;
constexpr std::uint8_t kShrinkAfterRuns = 5;
}  // namespace

void RenderTaskQueue::post(Task task, TaskCompletion completion, void* argument) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    if (completion) writeSide_.completions.push_back({writeSide_.tasks.size(), std::move(completion), argument});
    writeSide_.tasks.push_back(std::move(task));
}

void RenderTaskQueue::swap() {
    std::lock_guard lock(mutex_);
    std::swap(writeSide_, readSide_);
}

TaskJob RenderTaskQueue::Side::take() {
    const std::size_t index = next++;
    TaskJob job{std::move(tasks[index]), {}, nullptr};
    if (nextCompletion < completions.size() && completions[nextCompletion].task == index) {
        Completion& c = completions[nextCompletion++];
        job.completion = std::move(c.completion);
        job.argument = c.argument;
    }
    return job;
}

bool RenderTaskQueue::runAll() {
    if (readSide_.next == readSide_.tasks.size()) return false;
    // Re-read every step: a task that swaps the sides hands the rest of this side over.
    while (readSide_.next < readSide_.tasks.size()) {
        TaskJob job = readSide_.take();
        runTaskJob(job);
    }
    readSide_.recycle();
    return true;
}

void RenderTaskQueue::Side::clear() {
    tasks.clear();
    completions.clear();
    next = nextCompletion = 0;
}

void RenderTaskQueue::Side::recycle() {
    const std::size_t ran = tasks.size(), room = tasks.capacity();
    clear();
    if (room <= kKeptTasks || ran >= room / 4) {
        smallRuns = 0;
        return;
    }
    if (++smallRuns < kShrinkAfterRuns) return;
    tasks = std::vector<Task>();
    tasks.reserve(kKeptTasks);
    completions.shrink_to_fit();
    smallRuns = 0;
}

void RenderTaskQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    writeSide_.clear();
}

std::size_t RenderTaskQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return writeSide_.tasks.size() - writeSide_.next;
}

}  // namespace engine

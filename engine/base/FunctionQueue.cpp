/*
 * Keeps posted functions in one mutex-guarded vector and hands them over as a whole batch, so
 * nothing here runs a function while the lock is held.
 */
#include "engine/base/FunctionQueue.h"

#include <iterator>
#include <utility>

namespace engine {

FunctionQueue::FunctionQueue(std::size_t reserve) : reserve_(reserve) { functions_.reserve(reserve); }

void FunctionQueue::post(std::function<void()> function) {
    std::lock_guard lock(mutex_);
    functions_.push_back(std::move(function));
}

FunctionQueue::Batch FunctionQueue::takeAll() {
    Batch batch;
    std::lock_guard lock(mutex_);
    if (functions_.empty()) return batch;
    // The swap leaves the queue without capacity, hence the new reserve.
    batch.swap(functions_);
    functions_.reserve(reserve_);
    return batch;
}

void FunctionQueue::putBackFirst(Batch functions) {
    if (functions.empty()) return;
    std::lock_guard lock(mutex_);
    // With c posted meanwhile, putting back a, b gives a, b, c.
    functions_.insert(functions_.begin(), std::make_move_iterator(functions.begin()),
                      std::make_move_iterator(functions.end()));
}

void FunctionQueue::clear() {
    std::lock_guard lock(mutex_);
    functions_.clear();
}

}  // namespace engine

#include "engine/base/DirectorPurgeSteps.h"

#include <algorithm>

namespace engine {

void DirectorPurgeSteps::add(int order, std::string name, DirectorPurgeStep step) {
    steps_.push_back({order, std::move(name), std::move(step)});
}

void DirectorPurgeSteps::runWith(const DirectorPurgeSteps& other, bool full) const {
    // Copies: a cache made inside a step adds its own to a table, which must not move the steps
    // being run. Steps added during the run wait for the next.
    std::vector<Entry> merged(steps_);
    merged.insert(merged.end(), other.steps_.begin(), other.steps_.end());
    // Stable: at one number, this table's steps first, then the others in the order added.
    std::stable_sort(merged.begin(), merged.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (const Entry& entry : merged)
        if (entry.step) entry.step(full);
}

DirectorPurgeSteps& directorPurgeSteps() {
    static DirectorPurgeSteps steps;
    return steps;
}

void addDirectorPurgeStep(int order, std::string name, DirectorPurgeStep step) {
    directorPurgeSteps().add(order, std::move(name), std::move(step));
}

}  // namespace engine

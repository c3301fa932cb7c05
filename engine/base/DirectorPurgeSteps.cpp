#include "engine/base/DirectorPurgeSteps.h"

#include <algorithm>

namespace engine {

void DirectorPurgeSteps::add(int order, std::string name, DirectorPurgeStep step) {
    steps_.push_back({order, std::move(name), std::move(step)});
}

void DirectorPurgeSteps::runWith(const DirectorPurgeSteps& other, bool full) const {
    std::vector<const Entry*> merged;
    for (const Entry& entry : steps_) merged.push_back(&entry);
    for (const Entry& entry : other.steps_) merged.push_back(&entry);
    // Stable: at one number, this table's steps first, then the others in the order added.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Entry* a, const Entry* b) { return a->order < b->order; });
    for (const Entry* entry : merged)
        if (entry->step) entry->step(full);
}

DirectorPurgeSteps& directorPurgeSteps() {
    static DirectorPurgeSteps steps;
    return steps;
}

void addDirectorPurgeStep(int order, std::string name, DirectorPurgeStep step) {
    directorPurgeSteps().add(order, std::move(name), std::move(step));
}

}  // namespace engine

#pragma once
// The process-wide purge steps of one name, copied out of the table: a step that first asks for
// a cache adds that cache's step, which can move the entries a loop over the table is reading.
#include <string_view>
#include <vector>

#include "engine/base/DirectorPurgeSteps.h"

namespace engine::testing {

inline std::vector<DirectorPurgeSteps::Entry> purgeStepsNamed(std::string_view name) {
    std::vector<DirectorPurgeSteps::Entry> named;
    for (const DirectorPurgeSteps::Entry& entry : directorPurgeSteps().entries())
        if (entry.name == name) named.push_back(entry);
    return named;
}

}  // namespace engine::testing

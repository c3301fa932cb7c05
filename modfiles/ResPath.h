#pragma once
// Paths named inside model and material files: slashes made uniform, "." and ".." folded, and
// anything absolute or climbing above the folder it is read under refused, so a file cannot
// reach outside the resource roots.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The name as a clean relative path, or nothing when it is absolute or climbs above its folder.
std::optional<std::string> CleanRelativePath(std::string_view name);

}  // namespace engine

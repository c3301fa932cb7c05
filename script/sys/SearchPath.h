#pragma once
// The one form of a search path used to compare entries: absolute (relative paths are taken
// from the resource root), '/' separators, no "." or empty segments, ".." resolved, one
// trailing '/'. A leading "//" (a network path) is kept.
#include <string>

namespace engine::Python::sys {

std::string normalizedSearchPath(const std::string& resourceRoot, const std::string& path);

}  // namespace engine::Python::sys

#pragma once
// Path text rules shared by the lookup, the file layer and the pack tools.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Paths of this many characters or more are refused ("exceed MAX_PATH").
inline constexpr std::size_t kMaxPath = 260;

// '/'-rooted, "//"-rooted, or a drive letter followed by ':'.
bool isAbsolutePathText(std::string_view path);

// Stored names may use '\'; everything here reads them as '/'.
std::string toForwardSlashes(std::string_view path);

// Appends '/' to a non-empty text that does not end with one.
std::string withTrailingSlash(std::string_view path);

}  // namespace engine

#pragma once
// "ERROR_RES" lines for image files that cannot be parsed.
#include <string>

namespace engine {

// Logs "ERROR_RES: [resource] [Parsing] message". Messages carrying
// kFormatWrongKey are counted and dropped after the first 40.
void logImageParsingError(const std::string& resource, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

inline constexpr const char* kFormatWrongKey = "<key>format_wrong:</key>";

}  // namespace engine

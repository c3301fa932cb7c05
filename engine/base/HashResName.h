#pragma once
// The 32-bit hash that keys unit names, configuration keys and log-file names.
// Its value is stored in resource files and compared with configuration keys, so it must
// never change: the mixing below is bit-exact.
#include <cstdint>
#include <string_view>

namespace engine {

uint32_t HashResName(const char* text);
// The same hash of a text given with its length (a token borrowed from a larger text).
uint32_t HashResName(std::string_view text);

}  // namespace engine

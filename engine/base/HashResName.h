#pragma once
// The 32-bit hash that keys unit names, configuration keys and log-file names.
// Its value is stored in resource files and compared with configuration keys, so it must
// never change: the mixing below is bit-exact.
#include <cstdint>

namespace engine {

uint32_t HashResName(const char* text);

}  // namespace engine

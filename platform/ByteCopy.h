#pragma once
// Copies and compares whose length may be 0. memcpy and memcmp must not be given a null
// pointer even for no bytes, and an empty container's data() may be one: these skip the call.
#include <cstddef>
#include <cstring>

namespace engine {

inline void copyBytes(void* to, const void* from, std::size_t bytes) {
    if (bytes) std::memcpy(to, from, bytes);
}

inline bool sameBytes(const void* a, const void* b, std::size_t bytes) {
    return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

}  // namespace engine

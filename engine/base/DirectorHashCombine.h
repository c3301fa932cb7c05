#pragma once
// Combines a float into a 32-bit hash seed (the font atlas keys): FNV-1a over the float's
// bytes, with 0.0 and -0.0 alike, mixed into the seed.
#include <cstdint>
#include <cstring>

namespace engine {

inline std::uint32_t hashCombineFloat(std::uint32_t seed, float value) {
    std::uint32_t bits = 0;
    if (value != 0.0f) std::memcpy(&bits, &value, sizeof bits);
    std::uint32_t h = 0x811C9DC5u;
    for (int byte = 0; byte < 4; ++byte) {
        h ^= (bits >> (8 * byte)) & 0xFFu;
        h *= 16777619u;
    }
    return seed ^ (h + 0x9E3779B9u + (seed << 6) + (seed >> 2));
}

}  // namespace engine

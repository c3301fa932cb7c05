#pragma once
// Material ids of draw commands: XXH32 (seed 0) over 32-bit words taken as little-endian bytes.
#include <xxhash.h>

#include <cstddef>
#include <cstdint>

namespace engine {

template <std::size_t N>
std::uint32_t hashMaterialWords(const std::uint32_t (&words)[N]) {
    std::uint8_t bytes[N * 4];
    for (std::size_t i = 0; i < N; ++i)
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
    return XXH32(bytes, sizeof bytes, 0);
}

}  // namespace engine

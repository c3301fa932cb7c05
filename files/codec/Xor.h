#pragma once
// The offset XOR used by loose files, pack entries and cpak blocks:
// each byte is XORed with the low eight bits of its offset.
#include <cstddef>
#include <cstdint>

namespace engine {

inline void xorByOffset(uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) data[i] ^= static_cast<uint8_t>(i);
}

inline void xorByOffsetInto(const uint8_t* in, uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out[i] = in[i] ^ static_cast<uint8_t>(i);
}

}  // namespace engine

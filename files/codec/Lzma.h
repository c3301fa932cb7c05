#pragma once
// Raw LZMA payloads (no header) with the program's fixed properties.
#include <cstddef>
#include <cstdint>

namespace engine {

// lc 3, lp 0, pb 2, dictionary 16 MiB.
inline constexpr uint8_t kLzmaFixedProps[5] = {0x5D, 0x00, 0x00, 0x00, 0x01};

// Decodes into at most `outCount` bytes; on success `outCount` is the decoded size. A stream that
// does not end once `outCount` bytes are out fails.
bool lzmaDecompress(const uint8_t* input, std::size_t size, uint8_t* output, std::size_t& outCount);

}  // namespace engine

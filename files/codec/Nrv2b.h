#pragma once
// UCL NRV2B streams (the library's 8-bit variant).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Level-5 encoding; false when the library fails.
bool nrv2bCompress(const uint8_t* input, std::size_t size, std::vector<uint8_t>& out);
// Decodes into at most `outCount` bytes (the capacity); on success `outCount` is the decoded size.
// A stream that would write past the capacity or read past its input fails.
bool nrv2bDecompress(const uint8_t* input, std::size_t size, uint8_t* output, std::size_t& outCount);

}  // namespace engine

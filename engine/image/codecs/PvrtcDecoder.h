#pragma once
// Software PVRTC (version 1) decoder, 2 and 4 bits per pixel, to RGBA8888.
#include <cstddef>
#include <cstdint>

namespace engine {

// Decodes width x height pixels, tightly packed. False when the data is
// shorter than its blocks (at least 2 x 2 of 8 bytes) or the block grid is not a power of two.
bool pvrtcDecode(const uint8_t* data, size_t dataLen, uint32_t width, uint32_t height, bool twoBpp,
                 uint8_t* rgbaOut);

}  // namespace engine

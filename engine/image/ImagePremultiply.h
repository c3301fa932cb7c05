#pragma once
// Alpha premultiplication of interleaved 8-bit pixels whose last byte is alpha.
#include <cstddef>
#include <cstdint>

namespace engine {

// c = (c * (a + 1)) >> 8 for every colour byte.
void premultiplyPixels(uint8_t* pixels, size_t length, unsigned bytesPerPixel);
// RGBA8888: colours of pixels with alpha below 252 become
// min(255, 255.0 / a * c); alpha 0 gives 0.
void unpremultiplyPixels(uint8_t* rgba, size_t length);

}  // namespace engine

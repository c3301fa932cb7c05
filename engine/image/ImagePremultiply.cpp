/*
 * Converts interleaved 8-bit pixels in place, one way with integer arithmetic and back with a
 * floating-point division, leaving the alpha bytes as they are.
 */
#include "engine/image/ImagePremultiply.h"

#include <algorithm>

namespace engine {

void premultiplyPixels(uint8_t* pixels, size_t length, unsigned bytesPerPixel) {
    for (size_t i = 0; i + bytesPerPixel <= length; i += bytesPerPixel) {
        // Multiplying by a + 1 keeps opaque pixels exact: 200 * 256 >> 8 is 200, while alpha 127
        // gives 200 * 128 >> 8 = 100.
        const unsigned a = pixels[i + bytesPerPixel - 1];
        for (unsigned c = 0; c + 1 < bytesPerPixel; ++c)
            pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * (a + 1)) >> 8);
    }
}

void unpremultiplyPixels(uint8_t* rgba, size_t length) {
    for (size_t i = 0; i + 4 <= length; i += 4) {
        const unsigned a = rgba[i + 3];
        if (a >= 252) continue;
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255.0, 255.0 / a * rgba[i + c]));
    }
}

}  // namespace engine

#pragma once
// Game thread: reading a texture's pixels back from its twin and replacing a sub-rectangle with
// pixels that ride in the frame's command buffer. The read-back blocks on the render thread
// (through its flush queue); the GL calls run there only.
#include <cstddef>
#include <cstdint>

namespace engine {

class Texture2D;

struct TexelColor {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const TexelColor&) const = default;
};

// The pixels of the rectangle (x, y from the top; a negative width or height means the whole
// texture), rows bottom-up as GL returns them. Cached per texture until refreshed or cleared;
// a request for another rectangle reads again. Null on failure (nothing cached).
const std::uint8_t* dumpTexturePixels(Texture2D& texture, bool refresh, int* bytesPerPixel, int x = 0, int y = 0,
                                      int width = -1, int height = -1);
void clearTextureDump(const Texture2D& texture);

// The pixel at (x, y) of the texture's image, y counted from the image's first row. Opaque
// black with "ERROR:getPixel failed!" for coordinates outside the content or a failed dump.
TexelColor getTexturePixel(Texture2D& texture, int x, int y);

// Copies width x height pixels (the texture's format) into the frame's command buffer and
// posts their upload at (x, y). False when the data is shorter than the rectangle, the
// rectangle is empty, or the buffer has no room.
bool updateTextureWithData(Texture2D& texture, const void* data, std::size_t length, int x, int y, int width,
                           int height);

}  // namespace engine

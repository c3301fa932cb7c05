#pragma once
// Render thread: moving pixels between the game thread and a texture twin's GL texture
// without replacing it (cell uploads of texture grids, glyph updates, read-back).
#include <cstdint>
#include <vector>

#include "engine/image/PixelFormat.h"

namespace engine {

class Texture2DProxy;

// glTexSubImage2D of width x height pixels in the twin's own pixel format at (x, y). False when
// the twin has no GL texture or its format has no table entry.
bool uploadTextureSubImage(Texture2DProxy& twin, const void* data, int x, int y, int width, int height);

// glReadPixels of the rectangle (GL rows, bottom-up) through a temporary frame buffer with the
// twin's texture attached. Empty on any failure (logged); never a partly filled buffer.
std::vector<std::uint8_t> readTexturePixels(Texture2DProxy& twin, int x, int y, int width, int height,
                                            const PixelFormatInfo& format);

}  // namespace engine

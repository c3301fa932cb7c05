/*
 * Copies a FreeType glyph bitmap into a tightly packed byte vector, finding the top row from the
 * sign of the pitch and then converting each pixel by its mode.
 */
#include "text/GlyphBitmap.h"

#include <cstdlib>

namespace engine {

std::vector<std::uint8_t> glyphCoverage(const FT_Bitmap& bitmap) {
    const unsigned width = bitmap.width, rows = bitmap.rows;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * rows);
    // A bitmap without a buffer still gives width times rows zero bytes, so the result has the
    // same size either way.
    if (!bitmap.buffer) return out;
    const int pitch = bitmap.pitch;
    // A negative pitch means the buffer starts with the bottom row.
    const std::uint8_t* first = pitch < 0 ? bitmap.buffer + static_cast<std::ptrdiff_t>(-pitch) * (rows - 1) : bitmap.buffer;
    for (unsigned y = 0; y < rows; ++y) {
        const std::uint8_t* row = first + static_cast<std::ptrdiff_t>(pitch) * y;
        std::uint8_t* target = out.data() + static_cast<std::size_t>(y) * width;
        for (unsigned x = 0; x < width; ++x) {
            // In mono, x = 9 reads byte 1 with mask 0x40; with 5 grays, value 2 becomes 510 / 4 =
            // 127.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                target[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1 && bitmap.num_grays != 256)
                target[x] = static_cast<std::uint8_t>(row[x] * 255 / (bitmap.num_grays - 1));
            else
                target[x] = row[x];
        }
    }
    return out;
}

}  // namespace engine

/*
 * Stores pixels as palette indices and composes them by clipped fills and pastes, turning them
 * into colours only in ToRGBA. A bitmap starts with one palette for all its pixels and switches to
 * a palette pointer per pixel once something drawn with another palette is pasted in. Palettes are
 * held by pointer, so they and the colour bytes they refer to must outlive the bitmap.
 */
#include "engine/image/gif/GifBitmap.h"

#include <algorithm>
#include <cstring>

#include "engine/image/gif/GifBlocks.h"
#include "engine/image/gif/GifLzw.h"

namespace karvo_gif {

// Clears first, so a refused size or palette leaves an empty bitmap and not the old picture. On
// success all pixels have index 0.
bool CGifMemBitmap256::Create(int width, int height, const GifPalette* palette) {
    Clear();
    if (!palette || palette->count <= 0 || width <= 0 || height <= 0) return false;
    // One factor is widened before the multiplication, so that large sizes cannot overflow int and
    // slip under the limit.
    if (static_cast<long long>(width) * height > kMaxPixels) return false;
    _pixels.assign(static_cast<size_t>(width) * height, 0);
    _width = width;
    _height = height;
    _palette = palette;
    return true;
}

bool CGifMemBitmap256::CopyFormat(int width, int height, const CGifMemBitmap256& other) {
    if (!Create(width, height, other._palette)) {
        Clear();
        return false;
    }
    _backgroundIndex = other._backgroundIndex;
    // The flag is derived from the other's palette, not copied from its own flag. No pixels are
    // taken over.
    _hasTransparency = other.GetTransparentIndex() != -1;
    return true;
}

bool CGifMemBitmap256::DecodeImage(const GifPalette* palette, const uint8_t* block, long length,
                                   int background) {
    if (!block || length <= 10) return false;
    const long tableBytes = GifLocalTableSize(block);
    const int width = block[5] | block[6] << 8, height = block[7] | block[8] << 8;
    if (!Create(width, height, palette)) return false;
    _backgroundIndex = background;
    _hasTransparency = palette->transparentIndex != -1;
    // Ten descriptor bytes, the local table and one code size byte precede the sub-blocks. With a
    // 12-byte table the code size is at 22 and the data starts at 23. The length is checked before
    // the code size byte is read.
    const long dataStart = 11 + tableBytes;
    if (length <= dataStart) {
        Clear();
        return false;
    }
    const int minCodeSize = block[10 + tableBytes];
    const bool interlaced = block[9] & 0x40;
    CGifInput input(block + dataStart, block + length);
    CGifOutput output(*this, interlaced);
    // When the stream fails part way, the result is false but the pixels decoded so far stay in
    // the bitmap.
    return GifLzwDecode(input, output, minCodeSize);
}

// Also resets delay, disposal and imageDescriptor, so these must be set after Create or
// CopyFormat, not before.
void CGifMemBitmap256::Clear() {
    delay = -1;
    imageDescriptor = nullptr;
    disposal = 0;
    _pixels.clear();
    _pixels.shrink_to_fit();
    _width = _height = 0;
    _backgroundIndex = -1;
    _hasTransparency = false;
    _palette = nullptr;
    _pixelPalettes.clear();
    _pixelPalettes.shrink_to_fit();
}

void CGifMemBitmap256::FillRect(int x, int y, int width, int height, uint8_t index) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    // The sum is made in 64 bits before clipping, so a large x plus width cannot overflow. With x
    // = -2 and width 5, columns 0 to 2 are filled.
    const int x1 = std::min<long long>(_width, static_cast<long long>(x) + width);
    const int y1 = std::min<long long>(_height, static_cast<long long>(y) + height);
    for (int row = y0; row < y1; ++row)
        for (int column = x0; column < x1; ++column) {
            const size_t offset = GetPixelOffset(column, row);
            _pixels[offset] = index;
            if (!_pixelPalettes.empty()) _pixelPalettes[offset] = _palette;
        }
}

void CGifMemBitmap256::Paste(int x, int y, int width, int height, const CGifMemBitmap256& source) {
    if (source._pixels.empty() || _pixels.empty()) return;
    // The pointer per pixel is added before the first foreign pixel is written, so that pixels
    // already here keep their own colours.
    if (_pixelPalettes.empty() && (source._palette != _palette || !source._pixelPalettes.empty()))
        _pixelPalettes.assign(_pixels.size(), _palette);
    // Only the part inside both bitmaps is copied.
    const int columns = std::min(width, source._width), rows = std::min(height, source._height);
    for (int i = 0; i < rows; ++i) {
        const long long row = static_cast<long long>(y) + i;
        if (row < 0 || row >= _height) continue;
        for (int j = 0; j < columns; ++j) {
            const long long column = static_cast<long long>(x) + j;
            if (column < 0 || column >= _width) continue;
            const size_t from = source.GetPixelOffset(j, i);
            const GifPalette* palette = source.paletteAt(from);
            const uint8_t index = source._pixels[from];
            // Transparency is judged by the palette of the source pixel, which may differ from
            // pixel to pixel. A skipped pixel leaves what is below it visible.
            if (source._hasTransparency && index == palette->transparentIndex) continue;
            const size_t to = GetPixelOffset(static_cast<int>(column), static_cast<int>(row));
            _pixels[to] = index;
            if (!_pixelPalettes.empty()) _pixelPalettes[to] = palette;
        }
    }
}

void CGifMemBitmap256::ToRGBA(uint8_t* out, size_t pixelCount, bool& hasTransparent) const {
    const size_t count = std::min(pixelCount, _pixels.size());
    for (size_t i = 0; i < count; ++i, out += 4) {
        const GifPalette* palette = paletteAt(i);
        const int index = _pixels[i];
        // The index is tested against count before the colour table is read, since a stream may
        // hold indices beyond a short table. hasTransparent is set here but never cleared, so the
        // caller must start it at false.
        if ((_hasTransparency && index == palette->transparentIndex) || index >= palette->count) {
            std::memset(out, 0, 4);
            hasTransparent = true;
            continue;
        }
        std::memcpy(out, palette->rgb + index * 3, 3);
        out[3] = 255;
    }
}

}  // namespace karvo_gif

#pragma once
// Palette-indexed bitmaps: one per decoded image block, and the screen-sized
// canvases the frames are composed on. Colours stay indices until the canvas
// is converted; every canvas pixel keeps the palette it came from.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace karvo_gif {

// A colour table in the file data and the transparent index of the frame
// that uses it (-1 for none). Each frame has its own, so a composed pixel
// is transparent only by the rule of the frame that drew it.
struct GifPalette {
    const uint8_t* rgb = nullptr;
    int count = 0;
    int transparentIndex = -1;
};

class CGifMemBitmap256 {
public:
    static constexpr long long kMaxPixels = 52428800;

    int delay = -1;  // hundredths of a second
    const uint8_t* imageDescriptor = nullptr;
    int disposal = 0;

    bool Create(int width, int height, const GifPalette* palette);
    // Clears, then takes the other's palette and indices at the given size.
    bool CopyFormat(int width, int height, const CGifMemBitmap256& other);
    // Decodes an image block (already sized) with the palette it uses.
    bool DecodeImage(const GifPalette* palette, const uint8_t* block, long length, int background);
    void Clear();

    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    const GifPalette* GetPalette() const { return _palette; }
    int GetTransparentIndex() const { return _palette ? _palette->transparentIndex : -1; }
    int GetBackgroundIndex() const { return _backgroundIndex; }
    bool HasTransparency() const { return _hasTransparency; }
    void SetHasTransparency(bool value) { _hasTransparency = value; }
    uint8_t* GetPixels() { return _pixels.data(); }
    size_t GetPixelCount() const { return _pixels.size(); }
    size_t GetPixelOffset(int x, int y) const { return static_cast<size_t>(y) * _width + x; }

    // Both clip to this bitmap; pixels filled take this bitmap's palette.
    void FillRect(int x, int y, int width, int height, uint8_t index);
    void Paste(int x, int y, int width, int height, const CGifMemBitmap256& source);
    // Writes at most pixelCount RGBA pixels; transparent and out-of-palette
    // indices give 0 and set hasTransparent.
    void ToRGBA(uint8_t* out, size_t pixelCount, bool& hasTransparent) const;

private:
    const GifPalette* paletteAt(size_t offset) const {
        return _pixelPalettes.empty() ? _palette : _pixelPalettes[offset];
    }

    std::vector<uint8_t> _pixels;
    int _width = 0, _height = 0;
    int _backgroundIndex = -1;
    bool _hasTransparency = false;
    const GifPalette* _palette = nullptr;
    std::vector<const GifPalette*> _pixelPalettes;  // empty while all use _palette
};

}  // namespace karvo_gif

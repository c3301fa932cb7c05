/*
 * Turns a frame's coded lines into a pixel image. ConvertToImage checks the frame, allocates a
 * zeroed buffer and calls DecodeInto, which hands line after line to decodeLine; that reads the
 * codes and writes through a PixelWriter set up for one of three pixel forms. Pixels that no code
 * writes keep the buffer's zeros and so stay transparent.
 */
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "palimage/ImagesRes.h"

#include <cstdlib>

namespace engine {

namespace {

// Writes one pixel of a code's operand into the row.
struct PixelWriter {
    bool paletteForm;
    bool trueColour;
    int operand;  // bytes per pixel value in the coded line

    void put(uint8_t* out, const uint8_t* value, uint8_t alpha) const {
        if (paletteForm) {
            out[0] = value[0];
            out[1] = alpha;
        } else if (trueColour) {
            out[0] = value[2];
            out[1] = value[1];
            out[2] = value[0];
            out[3] = alpha;
        } else {
            // A little-endian 5-6-5 value: bytes 00 F8 give 0xF800, so red is 31 << 3 = 248 and
            // green and blue are 0.
            const unsigned c = unsigned(value[0]) | unsigned(value[1]) << 8;
            out[0] = uint8_t(((c >> 11) & 0x1F) << 3);
            out[1] = uint8_t(((c >> 5) & 0x3F) << 2);
            out[2] = uint8_t((c & 0x1F) << 3);
            out[3] = alpha;
        }
    }
};

// Decodes one line within its own bytes; the row ends at the width or at an end code.
void decodeLine(const ImageLine& line, uint8_t* row, int width, int pixelBytes, const PixelWriter& writer) {
    const uint8_t* p = line.bytes;
    const uint8_t* end = line.bytes + line.size;
    int x = 0;
    auto emit = [&](const uint8_t* value, uint8_t alpha) {
        // The literal loop below has no width test of its own, so this check keeps it inside the
        // row.
        if (x < width) writer.put(row + size_t(x) * pixelBytes, value, alpha);
        ++x;
    };
    const int op = writer.operand;
    // In palette form with width 8, the bytes C2 83 07 00 skip two pixels, write index 7 with
    // alpha 255 at columns 2 to 4 and end the row. A code whose operand bytes are cut off ends the
    // row too.
    while (x < width && p < end) {
        const uint8_t c = *p++;
        const int n = c & 0x3F;
        if (c == 0) return;
        if (c < 0x20) {
            if (end - p < 1 + op) return;
            const uint8_t alpha = uint8_t(p[0] * 8);
            for (int i = 0; i < n && x < width; ++i) emit(p + 1, alpha);
            p += 1 + op;
        } else if (c < 0x40) {
            if (end - p < op) return;
            emit(p, uint8_t((c & 0x1F) * 8));
            p += op;
        } else if (c < 0x80) {
            if (end - p < int64_t(n) * op) return;
            for (int i = 0; i < n; ++i) emit(p + i * op, 255);
            p += n * op;
        } else if (c < 0xC0) {
            if (end - p < op) return;
            for (int i = 0; i < n && x < width; ++i) emit(p, 255);
            p += op;
        } else {
            x += n;
        }
    }
}

}  // namespace

void CImageFrame::DecodeInto(uint8_t* out, bool paletteForm, bool trueColour) const {
    const PixelWriter writer{paletteForm, trueColour, paletteForm ? 1 : (trueColour ? 3 : 2)};
    const int pixelBytes = paletteForm ? 2 : 4;
    const size_t rowBytes = size_t(width) * pixelBytes;
    for (int r = 0; r < height && size_t(r) < lines.size(); ++r)
        decodeLine(lines[size_t(r)], out + size_t(r) * rowBytes, width, pixelBytes, writer);
}

bool CImageFrame::ConvertToImage(Image& image, const uint8_t* palette, bool trueColour) const {
    // A frame read from a palette-only file has no lines, so the count test turns it away.
    if (width <= 0 || height <= 0 || lines.size() != size_t(height)) return false;
    const int pixelBytes = palette ? 2 : 4;
    const size_t bytes = size_t(width) * size_t(height) * pixelBytes;
    auto* buffer = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!buffer) {
        logError("CImageFrame::ConvertToImage malloc error[%d; %d]", width, height);
        return false;
    }
    DecodeInto(buffer, palette != nullptr, trueColour);
    return image.initWithRawDataNoCopy(buffer, bytes, width, height, pixelBytes * 8);
}

}  // namespace engine

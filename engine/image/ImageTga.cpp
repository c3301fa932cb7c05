// TGA reading: true colour (raw or run-length) and 8-bit grey, rows top-down.
#include <cstring>

#include "engine/image/ByteView.h"
#include "engine/image/Image.h"

namespace engine {

namespace {

// The identifier text and the colour map, both of variable length, sit between this fixed header
// and the pixels.
constexpr size_t kTgaHeaderSize = 18;

// Copies one stored pixel into the output layout: R, G, B(, A) or R5G5B5A1.
void storePixel(const uint8_t* in, unsigned depth, bool alphaBits, uint8_t* out) {
    switch (depth) {
        case 8: out[0] = in[0]; break;
        case 16: {
            // Stored as A1R5G5B5; the engine's 16-bit format keeps alpha in bit 0.
            const unsigned v = in[0] | in[1] << 8;
            // Without declared alpha bits the top bit carries no meaning, so the pixel is made
            // opaque.
            const unsigned a = alphaBits ? v >> 15 : 1;
            // Moves the colours up one bit to free bit 0 for alpha: opaque red 0x7C00 becomes
            // 0xF801, stored as the bytes 01 F8.
            const unsigned packed = (v & 0x7FFF) << 1 | a;
            out[0] = static_cast<uint8_t>(packed);
            out[1] = static_cast<uint8_t>(packed >> 8);
            break;
        }
        // Depths 24 and 32 are stored blue first, so the first and third bytes change places.
        default:
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (depth == 32) out[3] = in[3];
            break;
    }
}

}  // namespace

// Decodes into a local buffer and touches the image only once every pixel has been read, so
// truncated or malformed data fails before the old picture is dropped.
bool Image::initWithTGAData(const uint8_t* data, size_t dataLen, int premultipliedOverride) {
    const ByteView view(data, dataLen);
    if (!view.has(0, kTgaHeaderSize)) return false;
    const unsigned idLength = view.u8(0), colorMapType = view.u8(1), type = view.u8(2);
    const unsigned mapLength = view.u16le(5), mapEntryBits = view.u8(7);
    const unsigned width = view.u16le(12), height = view.u16le(14);
    const unsigned depth = view.u8(16), descriptor = view.u8(17);
    PixelFormat format = PixelFormat::NONE;
    if (type == 2 || type == 10) {
        if (depth == 16) format = PixelFormat::RGB5A1;
        if (depth == 24) format = PixelFormat::RGB888;
        if (depth == 32) format = PixelFormat::RGBA8888;
    } else if (type == 3 && depth == 8) {
        format = PixelFormat::I8;
    }
    if (format == PixelFormat::NONE || colorMapType > 1 || width == 0 || height == 0) return false;

    const unsigned pixelSize = depth / 8;
    const uint64_t pixelCount = static_cast<uint64_t>(width) * height;
    // A true-colour file may still carry a colour map, which is skipped. Entry sizes round up to
    // whole bytes: 256 entries of 15 bits take 512 bytes.
    uint64_t position = kTgaHeaderSize + idLength +
                        (colorMapType ? static_cast<uint64_t>(mapLength) * ((mapEntryBits + 7) / 8) : 0);
    // The size limit is tested in 64 bits before anything is allocated, since the header alone
    // decides how much is asked for.
    if (!view.has(position, 0) || pixelCount * pixelSize > kMaxDataBytes) return false;
    PixelBuffer pixels = allocatePixels(pixelCount * pixelSize);
    if (!pixels) return false;
    const bool alphaBits = (descriptor & 0x0F) != 0;
    // Stored rows run bottom-up unless bit 5 of the descriptor is set.
    const bool topDown = descriptor & 0x20;
    // Maps a pixel's place in the stored order to its place in the top-down output: in a bottom-up
    // picture 4 rows high, stored row 0 lands in row 3.
    auto outAt = [&](uint64_t index) {
        const uint64_t row = index / width, column = index % width;
        const uint64_t y = topDown ? row : height - 1 - row;
        return pixels.get() + (y * width + column) * pixelSize;
    };

    uint64_t index = 0;
    while (index < pixelCount) {
        uint64_t run = 1;
        bool repeat = false;
        if (type == 10) {
            if (!view.has(position, 1)) return false;
            const unsigned packet = view.u8(position++);
            // The low seven bits hold the count less one and the high bit marks a repeat: 0x82
            // means one stored pixel used 3 times.
            run = (packet & 0x7F) + 1;
            repeat = packet & 0x80;
            // Keeps outAt inside the buffer. A run may cross the end of a row, because index
            // counts over the whole picture.
            if (run > pixelCount - index) return false;
        } else {
            // Raw pixels are treated as a single run, so the outer loop passes once.
            run = pixelCount;
        }
        if (!view.has(position, (repeat ? 1 : run) * pixelSize)) return false;
        for (uint64_t i = 0; i < run; ++i) {
            storePixel(data + position, depth, alphaBits, outAt(index++));
            if (!repeat) position += pixelSize;
        }
        // A repeated pixel is stored once, so position moves past it only after the whole run is
        // written.
        if (repeat) position += pixelSize;
    }
    if (!setDimensions(width, height)) return false;
    clearPixels();
    _renderFormat = format;
    setData(std::move(pixels), pixelCount * pixelSize);
    // Any override other than 1 leaves the alpha marked as not premultiplied.
    _hasPremultipliedAlpha = premultipliedOverride == 1;
    return true;
}

}  // namespace engine

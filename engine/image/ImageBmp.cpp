// 24-bit BMP reading and writing.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/image/ByteView.h"
#include "engine/image/Image.h"
#include "platform/ReplaceFile.h"

namespace engine {

namespace {

// The 14-byte file header plus the 40-byte info header; the writer emits them as two separate
// blocks.
constexpr size_t kBmpHeadersSize = 54;

// Rows are padded to a multiple of 4 bytes: width 3 has 9 pixel bytes and a stride of 12, width 4
// has exactly 12. Taking a 64-bit width keeps the product from overflowing.
uint64_t bmpRowStride(uint64_t width) { return (width * 3 + 3) / 4 * 4; }

// Stores the low byte first, one byte at a time, so the result depends on neither the host's byte
// order nor the alignment of p.
void put16(uint8_t* p, unsigned v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

}  // namespace

// Decodes into tightly packed, top-down RGB888 rows. The current pixels are replaced after the
// whole picture has been decoded, so a rejected file does not reach clearPixels.
bool Image::initWithBmpData(const uint8_t* data, size_t dataLen) {
    const ByteView view(data, dataLen);
    // 30 bytes reach to the end of the last header field read here, the 16-bit depth at offset 28.
    if (!view.has(0, 30)) {
        parseError("BMP header is truncated");
        return false;
    }
    const unsigned bitDepth = view.u16le(28);
    if (bitDepth != 24) {
        logResFormatError(_filePath.c_str(), kResParsing, "unsupport bmp bitDepth format:%u", bitDepth);
        return false;
    }
    const uint32_t offset = view.u32le(10);
    const int32_t width = static_cast<int32_t>(view.u32le(18));
    const int32_t rawHeight = static_cast<int32_t>(view.u32le(22));
    // A negative height stores the rows top-down.
    const bool topDown = rawHeight < 0;
    // Widened before the negation, because the smallest 32-bit value has no positive counterpart
    // in 32 bits.
    const uint64_t height = topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
    if (width <= 0 || !setDimensions(static_cast<uint64_t>(width), height)) return false;
    // For a 2x2 picture the stride is 8, so the check below asks for 8 + 6 = 14 bytes from the
    // pixel offset on.
    const uint64_t stride = bmpRowStride(_width);
    // The last row needs only its pixels, not its padding.
    if (!view.has(offset, stride * (_height - 1) + static_cast<uint64_t>(_width) * 3)) {
        parseError("BMP pixels lie outside the data (offset %u, %dx%d)", offset, _width, _height);
        return false;
    }
    const size_t length = static_cast<size_t>(_width) * _height * 3;
    PixelBuffer pixels = allocatePixels(length);
    if (!pixels) return false;
    for (int y = 0; y < _height; ++y) {
        // In a bottom-up file of 10 rows, output row 0 is read from file row 9.
        const uint8_t* row = data + offset + stride * (topDown ? y : _height - 1 - y);
        uint8_t* out = pixels.get() + static_cast<size_t>(y) * _width * 3;
        for (int x = 0; x < _width; ++x) {
            // The file holds blue, green, red; swapping the outer two bytes gives RGB.
            out[x * 3] = row[x * 3 + 2];
            out[x * 3 + 1] = row[x * 3 + 1];
            out[x * 3 + 2] = row[x * 3];
        }
    }
    clearPixels();
    _renderFormat = PixelFormat::RGB888;
    setData(std::move(pixels), length);
    _hasPremultipliedAlpha = false;
    return true;
}

bool Image::saveImageToBmp(const std::string& path) {
    if (!_data || _dataLen == 0) {
        logError("Error: saveImageToBmp: Image has not data yet!");
        return false;
    }
    if (_renderFormat != PixelFormat::RGBA8888 && _renderFormat != PixelFormat::RGB888) return false;
    const unsigned pixelSize = _renderFormat == PixelFormat::RGBA8888 ? 4 : 3;
    const size_t stride = bmpRowStride(_width);
    const size_t pixelBytes = stride * _height;
    // Zero-filled, so the padding at the end of the rows is written as zeros.
    std::vector<uint8_t> pixels(pixelBytes, 0);
    for (int y = 0; y < _height; ++y) {
        const uint8_t* in = _data.get() + static_cast<size_t>(y) * _width * pixelSize;
        // The height is written as a positive number below, which declares bottom-up rows, so the
        // top picture row goes last.
        uint8_t* out = pixels.data() + stride * (_height - 1 - y);
        for (int x = 0; x < _width; ++x) {
            out[x * 3] = in[x * pixelSize + 2];
            out[x * 3 + 1] = in[x * pixelSize + 1];
            out[x * 3 + 2] = in[x * pixelSize];
        }
    }
    // Fields not set below stay zero, among them the compression field at offset 30, where zero
    // means uncompressed rows.
    uint8_t headers[kBmpHeadersSize] = {'B', 'M'};
    put32(headers + 2, static_cast<uint32_t>(kBmpHeadersSize + pixelBytes));
    put32(headers + 10, kBmpHeadersSize);
    put32(headers + 14, 40);
    put32(headers + 18, _width);
    put32(headers + 22, _height);
    put16(headers + 26, 1);
    put16(headers + 28, 24);
    put32(headers + 34, static_cast<uint32_t>(pixelBytes));
    put32(headers + 38, 72);
    put32(headers + 42, 72);
    platform::ReplacementFile out(path);
    if (!out.stream()) return false;
    // The later writes stand to the left of && so that they run whatever came before, while one
    // failure keeps ok false for finish.
    bool ok = std::fwrite(headers, 14, 1, out.stream()) == 1;
    ok = std::fwrite(headers + 14, 40, 1, out.stream()) == 1 && ok;
    ok = std::fwrite(pixels.data(), pixelBytes, 1, out.stream()) == 1 && ok;
    return out.finish(ok);
}

}  // namespace engine

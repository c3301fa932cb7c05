// Halving an image in place for low-resolution loads.
#include "engine/base/Log.h"
#include "engine/image/Image.h"

namespace engine {

namespace {

// Averages field by field so that a carry cannot spill into the neighbouring field: for RGB565
// values 0x001F and 0x0003 the lowest field gives (31 + 3) >> 1 = 17. Odd sums round down.
unsigned averageFields(unsigned a, unsigned b, const unsigned (&shifts)[4], const unsigned (&masks)[4],
                       int fieldCount) {
    unsigned result = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const unsigned fa = a >> shifts[i] & masks[i], fb = b >> shifts[i] & masks[i];
        result |= ((fa + fb) >> 1) << shifts[i];
    }
    return result;
}

void averagePixel(const uint8_t* a, const uint8_t* b, uint8_t* out, PixelFormat format, unsigned pixelSize) {
    // Packed 16-bit pixels cannot be averaged byte by byte, since a field may straddle the two
    // bytes; they are put together low byte first and split again the same way.
    if (format == PixelFormat::RGB565 || format == PixelFormat::RGBA4444) {
        static const unsigned k565Shifts[4] = {0, 5, 11, 0}, k565Masks[4] = {31, 63, 31, 0};
        static const unsigned k4444Shifts[4] = {0, 4, 8, 12}, k4444Masks[4] = {15, 15, 15, 15};
        const unsigned va = a[0] | a[1] << 8, vb = b[0] | b[1] << 8;
        const unsigned v = format == PixelFormat::RGB565 ? averageFields(va, vb, k565Shifts, k565Masks, 3)
                                                         : averageFields(va, vb, k4444Shifts, k4444Masks, 4);
        out[0] = static_cast<uint8_t>(v);
        out[1] = static_cast<uint8_t>(v >> 8);
        return;
    }
    // The bytes are promoted to int before the sum, so 255 + 255 does not wrap.
    for (unsigned c = 0; c < pixelSize; ++c) out[c] = static_cast<uint8_t>((a[c] + b[c]) >> 1);
}

}  // namespace

// The half-size picture is built in a new buffer and swapped in at the end, so each refusal on the
// way leaves the image as it was.
bool Image::convertToLowResImage() {
    if (!_data) {
        logErrorDebug("Do not have data yet! can not convert to low Res.");
        return false;
    }
    unsigned pixelSize = 0;
    switch (_renderFormat) {
        case PixelFormat::RGBA8888: pixelSize = 4; break;
        case PixelFormat::RGB888: pixelSize = 3; break;
        case PixelFormat::RGB565:
        case PixelFormat::RGBA4444: pixelSize = 2; break;
        default:
            logDebug(
                "Engine: Image: convertToLowResImage is only support for RGB888, RGBA8888, "
                "RGBA4444 or RGB565 uncompressed data for now");
            return false;
    }
    // Pixels are read at width x height x pixel size; shorter data would be read past its end.
    if (_dataLen < static_cast<uint64_t>(_width) * _height * pixelSize) {
        logError("ERROR:Can not generate low res data: %zu bytes hold no %dx%d picture", _dataLen, _width, _height);
        return false;
    }
    // The fraction is cut off: a width of 5 becomes 2.
    const int newWidth = static_cast<int>(_width * 0.5f);
    const int newHeight = static_cast<int>(_height * 0.5f);
    // Halving a 1-pixel side would leave an empty picture.
    if (newWidth == 0 || newHeight == 0) {
        logError("ERROR:Can not generate low res data with this size:%d, %d", newWidth, newHeight);
        return false;
    }
    const size_t length = static_cast<size_t>(newWidth) * newHeight * pixelSize;
    PixelBuffer pixels = allocatePixels(length);
    if (!pixels) {
        logError("ERROR:Can not generate low res data with this size:%d, %d", newWidth, newHeight);
        return false;
    }
    const uint8_t* source = _data.get();
    for (int y = 0; y < newHeight; ++y)
        for (int x = 0; x < newWidth; ++x) {
            const size_t m = static_cast<size_t>(2 * y) * _width + 2 * x;
            uint8_t* out = pixels.get() + (static_cast<size_t>(y) * newWidth + x) * pixelSize;
            const uint8_t* pixel = source + m * pixelSize;
            // Only even source rows are read. An output pixel averages source columns 2x - 1 and
            // 2x, so output column 1 mixes columns 1 and 2. Column 0 is copied, because the pixel
            // before it would belong to the previous row or lie before the buffer.
            if (x == 0) {
                for (unsigned c = 0; c < pixelSize; ++c) out[c] = pixel[c];
            } else {
                averagePixel(pixel - pixelSize, pixel, out, _renderFormat, pixelSize);
            }
        }
    const PixelFormat format = _renderFormat;
    // source points into the old pixels, so the loop must be finished before this call. The format
    // travels across it in a local.
    clearPixels();
    _renderFormat = format;
    setData(std::move(pixels), length);
    // The entry takes its address from _data, so it must follow setData.
    _mipmaps[0] = {_data.get(), length};
    _numberOfMipmaps = 1;
    _width = newWidth;
    _height = newHeight;
    return true;
}

}  // namespace engine

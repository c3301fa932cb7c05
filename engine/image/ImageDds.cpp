// DDS files with S3TC blocks.
#include <vector>

#include "engine/image/ByteView.h"
#include "engine/image/Image.h"
#include "engine/image/ImageDevice.h"
#include "engine/image/codecs/Blocks4x4.h"
#include "engine/image/codecs/S3tcAtcDecoder.h"

namespace engine {

namespace {

// The 4-byte magic and the 124-byte DDS header; the blocks of the largest level follow directly.
constexpr size_t kDdsHeaderSize = 128;

struct DdsKind {
    const char* fourCC;
    S3tcKind kind;
    PixelFormat format;
};

constexpr DdsKind kDdsKinds[] = {
    {"DXT1", S3tcKind::DXT1, PixelFormat::S3TC_DXT1},
    {"DXT3", S3tcKind::DXT3, PixelFormat::S3TC_DXT3},
    {"DXT5", S3tcKind::DXT5, PixelFormat::S3TC_DXT5},
};

}  // namespace

// Validates the header and the summed level sizes first, then either keeps the blocks for a device
// that samples S3TC or decodes each level to RGBA8888. Both ways end with the levels lying back to
// back in one buffer.
bool Image::initWithS3TCData(const uint8_t* data, size_t dataLen, bool premultiply,
                             int premultipliedOverride) {
    const ByteView view(data, dataLen);
    if (!view.has(0, kDdsHeaderSize)) {
        parseError("DDS header is truncated");
        return false;
    }
    // An override of 0 leaves the choice to the caller's flag, 1 forces premultiplied, and other
    // values force it off.
    _hasPremultipliedAlpha = premultipliedOverride == 0 ? premultiply : premultipliedOverride == 1;
    const DdsKind* kind = nullptr;
    for (const DdsKind& candidate : kDdsKinds)
        if (view.matches(84, candidate.fourCC)) kind = &candidate;
    if (!kind) {
        parseError("DDS four-character code is not DXT1, DXT3 or DXT5");
        return false;
    }
    // A count of 0 in the header is taken as a single level.
    const uint32_t levelCount = std::max<uint32_t>(1, view.u32le(28));
    if (levelCount > kMaxMipmaps) {
        parseError("DDS level count %u exceeds %d", levelCount, kMaxMipmaps);
        return false;
    }
    // DDS stores the height at offset 12, before the width at 16.
    if (!setDimensions(view.u32le(16), view.u32le(12))) return false;

    const unsigned blockBytes = s3tcBlockBytes(kind->kind);
    const size_t payload = dataLen - kDdsHeaderSize;
    std::vector<size_t> lengths, decodedLengths;
    uint64_t total = 0, decodedTotal = 0;
    // Sides halve down to a minimum of 1. An 8x4 picture with four levels decodes to 128, 32, 8
    // and 4 bytes, 172 in total.
    for (uint32_t i = 0, w = _width, h = _height; i < levelCount; ++i) {
        lengths.push_back(blocks::blocksSize(w, h, blockBytes));
        decodedLengths.push_back(static_cast<size_t>(w) * h * 4);
        total += lengths.back();
        decodedTotal += decodedLengths.back();
        w = std::max(1u, w >> 1);
        h = std::max(1u, h >> 1);
    }
    // Both paths below rely on this check: the level slices and the decoder's input pointer stay
    // within the payload.
    if (total > payload) {
        parseError("DDS levels need %llu bytes, the file holds %zu", static_cast<unsigned long long>(total),
                   payload);
        return false;
    }
    clearPixels();
    if (imageDeviceCaps().supportsS3TC) {
        _renderFormat = kind->format;
        // Bytes after the last level are copied too, but no level covers them.
        if (!copyData(data + kDdsHeaderSize, payload)) return false;
        setPackedLevels(lengths);
        return true;
    }
    PixelBuffer pixels = allocatePixels(decodedTotal);
    if (!pixels) return false;
    const uint8_t* in = data + kDdsHeaderSize;
    uint8_t* out = pixels.get();
    // Must halve the sides exactly as the sizing loop did, or lengths[i] and decodedLengths[i]
    // would no longer fit w and h.
    for (uint32_t i = 0, w = _width, h = _height; i < levelCount; ++i) {
        s3tcDecode(in, lengths[i], kind->kind, w, h, out);
        in += lengths[i];
        out += decodedLengths[i];
        w = std::max(1u, w >> 1);
        h = std::max(1u, h >> 1);
    }
    _renderFormat = PixelFormat::RGBA8888;
    setData(std::move(pixels), decodedTotal);
    setPackedLevels(decodedLengths);
    return true;
}

}  // namespace engine

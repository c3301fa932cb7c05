// PVR containers, versions 2 and 3.
#include <algorithm>
#include <vector>

#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/image/ByteView.h"
#include "engine/image/Image.h"
#include "engine/image/ImageDevice.h"
#include "engine/image/codecs/EtcDecoder.h"
#include "engine/image/codecs/PvrtcDecoder.h"

namespace engine {

namespace {

// Both container versions start with a header of this size; in version 3 the metadata block comes
// between it and the pixels.
constexpr size_t kPvrHeaderSize = 52;
// Compared with the first four bytes read big-endian, so the file must begin with the bytes 50 56
// 52 03 in hex.
constexpr uint32_t kPvr3Version = 0x50565203;

enum class LevelKind { Pixels, Pvrtc2, Pvrtc4, Etc };

struct PvrV2Type {
    unsigned type;
    PixelFormat format;
};

constexpr PvrV2Type kPvrV2Types[] = {
    {0x1A, PixelFormat::BGRA8888}, {0x12, PixelFormat::RGBA8888}, {0x10, PixelFormat::RGBA4444},
    {0x11, PixelFormat::RGB5A1},   {0x13, PixelFormat::RGB565},   {0x15, PixelFormat::RGB888},
    {0x1B, PixelFormat::A8},       {0x16, PixelFormat::I8},       {0x17, PixelFormat::AI88},
    {0x18, PixelFormat::PVRTC2A},  {0x19, PixelFormat::PVRTC4A},
};

struct PvrV3Format {
    uint64_t id;
    PixelFormat format;
};

// Builds a version 3 format id: the channel letters fill the four low bytes and their bit counts
// the four high ones. channels('l', 0, 0, 0, 8, 0, 0, 0) gives 0x000000080000006C. The casts widen
// each value to 64 bits first, as shifts of 32 and more need.
constexpr uint64_t channels(char a, char b, char c, char d, unsigned ba, unsigned bb, unsigned bc,
                            unsigned bd) {
    return static_cast<uint64_t>(static_cast<uint8_t>(a)) |
           static_cast<uint64_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint64_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint64_t>(static_cast<uint8_t>(d)) << 24 | static_cast<uint64_t>(ba) << 32 |
           static_cast<uint64_t>(bb) << 40 | static_cast<uint64_t>(bc) << 48 |
           static_cast<uint64_t>(bd) << 56;
}

constexpr uint64_t kBgra8888 = channels('b', 'g', 'r', 'a', 8, 8, 8, 8);

// Ids are compared as whole 64-bit values. The small numbers have an empty upper half while the
// channel ids have bit counts there, so the two kinds cannot collide.
constexpr PvrV3Format kPvrV3Formats[] = {
    {kBgra8888, PixelFormat::BGRA8888},
    {channels('r', 'g', 'b', 'a', 8, 8, 8, 8), PixelFormat::RGBA8888},
    {channels('r', 'g', 'b', 'a', 4, 4, 4, 4), PixelFormat::RGBA4444},
    {channels('r', 'g', 'b', 'a', 5, 5, 5, 1), PixelFormat::RGB5A1},
    {channels('r', 'g', 'b', 0, 5, 6, 5, 0), PixelFormat::RGB565},
    {channels('r', 'g', 'b', 0, 8, 8, 8, 0), PixelFormat::RGB888},
    {channels('a', 0, 0, 0, 8, 0, 0, 0), PixelFormat::A8},
    {channels('l', 0, 0, 0, 8, 0, 0, 0), PixelFormat::I8},
    {channels('l', 'a', 0, 0, 8, 8, 0, 0), PixelFormat::AI88},
    {0, PixelFormat::PVRTC2},
    {1, PixelFormat::PVRTC2A},
    {2, PixelFormat::PVRTC4},
    {3, PixelFormat::PVRTC4A},
    {6, PixelFormat::ETC},
    {22, PixelFormat::ETC2_RGB},
    {23, PixelFormat::ETC2_RGBA},
    {24, PixelFormat::ETC2_RGB_A1},
    {25, PixelFormat::EAC_R11},
    {26, PixelFormat::EAC_R11_SIGNED},
    {27, PixelFormat::EAC_RG11},
    {28, PixelFormat::EAC_RG11_SIGNED},
};

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, 12 & 11 is 8. Zero is ruled out first.
bool isPowerOfTwo(uint32_t v) { return v && (v & (v - 1)) == 0; }

bool isPvrtc(PixelFormat f) {
    return f == PixelFormat::PVRTC2 || f == PixelFormat::PVRTC2A || f == PixelFormat::PVRTC4 ||
           f == PixelFormat::PVRTC4A;
}

bool isTwoBitPvrtc(PixelFormat f) { return f == PixelFormat::PVRTC2 || f == PixelFormat::PVRTC2A; }

// Depends on the numeric values of PixelFormat: the ETC2 and EAC formats must stay within 52 to 61
// and no other format may take a number there, or level sizes and the choice of decoder go wrong.
bool isEtcFamily(PixelFormat f) {
    return f == PixelFormat::ETC || (static_cast<int>(f) >= 52 && static_cast<int>(f) <= 61);
}

// Bytes of one level. PVRTC and plain pixels count at least 2 x 2 blocks, as
// the PVR tools lay them out; ETC blocks are 8 or 16 bytes per 4 x 4 pixels.
uint64_t levelBytes(PixelFormat stored, uint32_t w, uint32_t h) {
    if (isEtcFamily(stored)) {
        const bool wide = stored == PixelFormat::ETC2_RGBA || stored == PixelFormat::EAC_RG11 ||
                          stored == PixelFormat::EAC_RG11_SIGNED || stored == PixelFormat::ETC2_SRGBA;
        // Partial blocks count as whole: a 5x5 level has 2 x 2 blocks, so 32 bytes, or 64 with the
        // wide 16-byte blocks.
        return ((w + 3) / 4) * static_cast<uint64_t>((h + 3) / 4) * (wide ? 16 : 8);
    }
    uint32_t blockW = 1, blockH = 1, bpp = 0;
    if (isPvrtc(stored)) {
        // Both PVRTC block shapes come to 8 bytes: 8 * 4 * 2 / 8 and 4 * 4 * 4 / 8. With at least
        // two blocks each way, a PVRTC level counts 32 bytes or more.
        blockW = isTwoBitPvrtc(stored) ? 8 : 4;
        blockH = 4;
        bpp = isTwoBitPvrtc(stored) ? 2 : 4;
    } else {
        bpp = findPixelFormatInfo(stored)->bpp;
    }
    const uint64_t blocksX = std::max<uint32_t>(2, w / blockW);
    const uint64_t blocksY = std::max<uint32_t>(2, h / blockH);
    return blocksX * blocksY * (static_cast<uint64_t>(blockW) * blockH * bpp / 8);
}

// Bytes a level must hold: whole blocks for compressed data; for plain pixels their own size,
// since the tools store the smallest levels without the block padding above.
uint64_t neededLevelBytes(PixelFormat stored, uint32_t w, uint32_t h) {
    if (isEtcFamily(stored) || isPvrtc(stored)) return levelBytes(stored, w, h);
    // Rounded up from bits to bytes. A 1x1 RGBA8888 level needs 4 bytes here, while levelBytes
    // counts 2 x 2 pixels and says 16.
    return (static_cast<uint64_t>(w) * h * findPixelFormatInfo(stored)->bpp + 7) / 8;
}

}  // namespace

bool Image::initWithPVRData(const uint8_t* data, size_t dataLen, bool lowRes, int premultipliedOverride) {
    const ByteView view(data, dataLen);
    // The override is passed only to version 2; version 3 files state premultiplication in their
    // own flags.
    if (view.u32be(0) == kPvr3Version) return initWithPVRv3Data(data, dataLen, lowRes);
    return initWithPVRv2Data(data, dataLen, lowRes, premultipliedOverride);
}

// Walks the levels of a PVR payload, keeping the stored data or decoding it in
// software when the device cannot sample it (or a low-resolution copy is asked).
bool Image::readPvrLevels(const uint8_t* payload, size_t payloadLen, PixelFormat stored, uint32_t levelCount,
                          bool walkUntilEnd, bool lowRes) {
    if (payloadLen == 0) {
        parseError("PVR file holds no pixel data");
        return false;
    }
    const ImageDeviceCaps& caps = imageDeviceCaps();
    // At most one of the three decode flags can be true, because the formats they test exclude
    // each other. lowRes forces decoding even on capable hardware, since convertToLowResImage
    // accepts only uncompressed pixels.
    const bool decodePvrtc = isPvrtc(stored) && (!caps.supportsPVRTC || lowRes);
    const bool decodeEtc1 = stored == PixelFormat::ETC && (!caps.supportsETC || lowRes);
    const bool decodeEtc2 =
        isEtcFamily(stored) && stored != PixelFormat::ETC && (!caps.supportsETC2 || lowRes);
    uint32_t glFormat = 0;
    if (decodeEtc2) {
        glFormat = findPixelFormatInfo(stored)->internalFormat;
        if (!etc2CanDecode(glFormat)) {
            logError(
                "Engine Error->this Device not support ETC2, Can not Using software decoder "
                "too!!!!renderFormat:%d",
                3);
            return false;
        }
    }
    const bool unpack = decodePvrtc || decodeEtc1 || decodeEtc2;
    const unsigned decodedPixelSize = decodeEtc1 ? 3 : decodeEtc2 ? etc2DecodedPixelSize(glFormat) : 4;

    std::vector<PixelBuffer> buffers;
    std::vector<size_t> lengths;
    uint64_t offset = 0;
    uint32_t w = _width, h = _height;
    // Version 2 passes no level count and walks until the payload is used up; version 3 stops at
    // its count. offset never passes payloadLen, as each length is capped by what is left.
    for (uint32_t i = 0; walkUntilEnd ? offset < payloadLen : i < levelCount; ++i) {
        // Count and payload size come from the file, so the number of levels is bounded here.
        if (i >= kMaxMipmaps) {
            parseError("PVR holds more than %d levels", kMaxMipmaps);
            return false;
        }
        if (isPvrtc(stored) && !isTwoBitPvrtc(stored) && w != h)
            logError("error: the pvrtc4 file %s must Force Squared !", _filePath.c_str());
        // A level cut short would be uploaded, decoded or halved from bytes that are not there.
        const uint64_t left = payloadLen - offset;
        const uint64_t needed = neededLevelBytes(stored, w, h);
        if (left < needed) {
            parseError("PVR level %u (%ux%u) needs %llu bytes, the data holds %llu", i, w, h,
                       static_cast<unsigned long long>(needed), static_cast<unsigned long long>(left));
            return false;
        }
        // The padding may be absent at the end: 84 bytes of RGBA8888 starting at 4x4 hold levels
        // of 64, 16 and 4 bytes, the last one cut from 16 to the 4 that are left.
        const uint64_t length = std::min<uint64_t>(levelBytes(stored, w, h), left);
        const uint8_t* in = payload + offset;
        if (unpack) {
            const size_t decodedLength = static_cast<size_t>(w) * h * decodedPixelSize;
            PixelBuffer out = allocatePixels(decodedLength);
            // Turns false at the first failed step, and the steps after it are skipped.
            // etc1_decode_image signals success with 0; it gets 3 bytes a pixel and a row stride
            // of w * 3.
            bool ok = out != nullptr;
            if (ok && decodePvrtc) ok = pvrtcDecode(in, length, w, h, isTwoBitPvrtc(stored), out.get());
            if (ok && decodeEtc1) ok = etc1_decode_image(in, length, out.get(), w, h, 3, w * 3) == 0;
            if (ok && decodeEtc2) ok = etc2DecodeImage(in, length, glFormat, w, h, out.get());
            if (!ok) {
                if (decodeEtc2) logError("Engine Error: Pvr ETC2 software decoder failed!!!!");
                parseError("PVR level %u (%ux%u) cannot be decoded from %llu bytes", i, w, h,
                           static_cast<unsigned long long>(length));
                return false;
            }
            buffers.push_back(std::move(out));
            lengths.push_back(decodedLength);
        } else {
            lengths.push_back(length);
        }
        offset += length;
        // Each side halves and stops at 1, so 8x2 goes on as 4x1, 2x1 and 1x1.
        w = std::max(1u, w >> 1);
        h = std::max(1u, h >> 1);
    }
    if (unpack) {
        // Replaces the device format the caller stored, since the levels now hold plain pixels.
        _renderFormat = decodedPixelSize == 3 ? PixelFormat::RGB888 : PixelFormat::RGBA8888;
        setUnpackedLevels(std::move(buffers), lengths);
        return true;
    }
    clearPixels();
    // Takes the walked levels in one piece, padding included; payload bytes past the last counted
    // level are left out.
    if (!copyData(payload, static_cast<size_t>(offset))) return false;
    setPackedLevels(lengths);
    return true;
}

bool Image::initWithPVRv2Data(const uint8_t* data, size_t dataLen, bool lowRes, int premultipliedOverride) {
    const ByteView view(data, dataLen);
    if (!view.has(0, kPvrHeaderSize) || !view.matches(44, "PVR!")) {
        parseError("PVR version 2 header is invalid");
        return false;
    }
    // An override of 0 leaves the choice to the global setting, 1 means premultiplied and any
    // other value means not.
    _hasPremultipliedAlpha = premultipliedOverride == 0
                                 ? Configuration::getInstance()->isPvrV2AlphaPremultiplied()
                                 : premultipliedOverride == 1;
    const uint32_t height = view.u32le(4), width = view.u32le(8);
    const uint32_t flags = view.u32le(16), payloadLen = view.u32le(20);
    if (!imageDeviceCaps().supportsNPOT && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) return false;
    const unsigned type = flags & 0xFF;
    PixelFormat stored = PixelFormat::NONE;
    for (const PvrV2Type& candidate : kPvrV2Types)
        if (candidate.type == type) stored = candidate.format;
    if (stored == PixelFormat::NONE) {
        parseError("PVR pixel type 0x%X is unknown", type);
        return false;
    }
    if (stored == PixelFormat::BGRA8888 && !imageDeviceCaps().supportsBGRA8888) {
        logErrorDebug("engine: Image. BGRA8888 not supported on this device:%s", _filePath.c_str());
        return false;
    }
    const PixelFormat device = getDevicePixelFormat(stored);
    if (!findPixelFormatInfo(device)) return false;
    // readPvrLevels relies on payloadLen bytes being present, so the header's figure is checked
    // against the data first.
    if (!view.has(kPvrHeaderSize, payloadLen)) {
        parseError("PVR data length %u exceeds the file", payloadLen);
        return false;
    }
    if (!setDimensions(width, height)) return false;
    _renderFormat = device;
    // The level count of 0 goes unused because walkUntilEnd is true. stored, not the device
    // format, describes the bytes to be walked.
    return readPvrLevels(data + kPvrHeaderSize, payloadLen, stored, 0, true, lowRes);
}

bool Image::initWithPVRv3Data(const uint8_t* data, size_t dataLen, bool lowRes) {
    const ByteView view(data, dataLen);
    if (!view.has(0, kPvrHeaderSize)) {
        parseError("PVR version 3 header is truncated");
        return false;
    }
    const uint64_t pixelFormat = view.u64le(8);
    const ImageDeviceCaps& caps = imageDeviceCaps();
    PixelFormat stored = PixelFormat::NONE;
    for (const PvrV3Format& candidate : kPvrV3Formats)
        if (candidate.id == pixelFormat) stored = candidate.format;
    if (stored == PixelFormat::NONE || (pixelFormat == kBgra8888 && !caps.supportsBGRA8888)) {
        parseError("PVR pixel format 0x%llX is not supported", static_cast<unsigned long long>(pixelFormat));
        return false;
    }
    const PixelFormat device = getDevicePixelFormat(stored);
    if (!findPixelFormatInfo(device)) return false;
    _hasPremultipliedAlpha = view.u32le(4) & 2;
    const uint32_t height = view.u32le(24), width = view.u32le(28);
    // A count of 0 in the header is treated as one level.
    const uint32_t levelCount = std::max<uint32_t>(1, view.u32le(44));
    // Added in 64 bits, as a metadata size near the 32-bit limit would otherwise wrap the sum.
    // Asking for one byte at this offset also keeps dataLen - payloadOffset above zero.
    const uint64_t payloadOffset = kPvrHeaderSize + static_cast<uint64_t>(view.u32le(48));
    if (!view.has(payloadOffset, 1)) {
        parseError("PVR metadata runs past the end of the file");
        return false;
    }
    if (!setDimensions(width, height)) return false;
    _renderFormat = device;
    return readPvrLevels(data + payloadOffset, dataLen - payloadOffset, stored, levelCount, false, lowRes);
}

}  // namespace engine

// KTX containers: ATC pictures and ETC1/ETC2/EAC pictures.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/image/ImageDevice.h"
#include "engine/image/codecs/EtcDecoder.h"
#include "engine/image/codecs/KtxContainer.h"
#include "engine/image/codecs/S3tcAtcDecoder.h"

namespace engine {

namespace {

// One row pairs a glInternalFormat value from the KTX header with the engine format under which
// the stored blocks are kept.
struct FormatMapping {
    uint32_t glFormat;
    PixelFormat format;
};

// Also the list of what initWithKTXData accepts: a header value without a row leaves the lookup at
// PixelFormat::NONE and the load is refused.
constexpr FormatMapping kKtxFormats[] = {
    {0x8D64, PixelFormat::ETC},
    {0x9270, PixelFormat::EAC_R11},
    {0x9271, PixelFormat::EAC_R11_SIGNED},
    {0x9272, PixelFormat::EAC_RG11},
    {0x9273, PixelFormat::EAC_RG11_SIGNED},
    {0x9274, PixelFormat::ETC2_RGB},
    {0x9275, PixelFormat::ETC2_SRGB},
    {0x9276, PixelFormat::ETC2_RGB_A1},
    {0x9277, PixelFormat::ETC2_SRGB_A1},
    {0x9278, PixelFormat::ETC2_RGBA},
    {0x9279, PixelFormat::ETC2_SRGBA},
};

struct AtcMapping {
    uint32_t glFormat;
    AtcKind kind;
    PixelFormat format;
};

constexpr AtcMapping kAtcFormats[] = {
    {0x8C92, AtcKind::RGB, PixelFormat::ATC_RGB},
    {0x8C93, AtcKind::ExplicitAlpha, PixelFormat::ATC_EXPLICIT_ALPHA},
    {0x87EE, AtcKind::InterpolatedAlpha, PixelFormat::ATC_INTERPOLATED_ALPHA},
};

std::vector<size_t> levelSizes(const std::vector<KtxLevel>& levels) {
    std::vector<size_t> sizes;
    for (const KtxLevel& level : levels) sizes.push_back(level.size);
    return sizes;
}

}  // namespace

// Keeps the level images back to back, without their size words.
bool Image::keepKtxLevels(const uint8_t* data, const std::vector<KtxLevel>& levels) {
    // Example: a 64-byte level at offset 68 and a 16-byte level at offset 136 give a total of 80
    // and land at 0 and 64; the size word at 132 is skipped because only the level ranges are
    // copied. The ranges are taken as readKtxLevels reported them, so that call must have
    // succeeded on the same data.
    uint64_t total = 0;
    for (const KtxLevel& level : levels) total += level.size;
    PixelBuffer pixels = allocatePixels(total);
    if (!pixels) return false;
    uint8_t* out = pixels.get();
    for (const KtxLevel& level : levels) {
        std::copy_n(data + level.offset, level.size, out);
        out += level.size;
    }
    setData(std::move(pixels), total);
    setPackedLevels(levelSizes(levels));
    return true;
}

// Header, format and level table are all accepted before clearPixels runs. After that the stored
// blocks are kept if the device samples ATC; otherwise the levels are decoded to RGBA8888 into one
// shared buffer.
bool Image::initWithATITCData(const uint8_t* data, size_t dataLen) {
    if (!ktxHeaderIsValid(data, dataLen)) {
        parseError("KTX header of the ATITC picture is invalid");
        return false;
    }
    const KtxHeader header = readKtxHeader(data);
    const AtcMapping* mapping = nullptr;
    for (const AtcMapping& candidate : kAtcFormats)
        if (candidate.glFormat == header.glInternalFormat) mapping = &candidate;
    if (!mapping) {
        parseError("ATITC internal format 0x%X is unknown", header.glInternalFormat);
        return false;
    }
    std::vector<KtxLevel> levels;
    std::string error;
    if (!setDimensions(header.width, header.height) ||
        !readKtxLevels(data, dataLen, header, kMaxMipmaps, levels, error)) {
        // error stays empty when setDimensions refuses, since readKtxLevels is then not called;
        // only the level reader's message is passed on here.
        if (!error.empty()) parseError("%s", error.c_str());
        return false;
    }
    clearPixels();
    if (imageDeviceCaps().supportsATITC) {
        _renderFormat = mapping->format;
        return keepKtxLevels(data, levels);
    }
    // The lengths are summed first because the levels share one allocation. A 5x3 picture with
    // three levels gives 5x3, 2x1 and 1x1, so 60, 8 and 4 bytes, 72 in total; the max with 1 keeps
    // a side from shrinking to zero.
    std::vector<size_t> decodedLengths;
    uint64_t decodedTotal = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const uint64_t w = std::max(1, _width >> i), h = std::max(1, _height >> i);
        decodedLengths.push_back(w * h * 4);
        decodedTotal += decodedLengths.back();
    }
    PixelBuffer pixels = allocatePixels(decodedTotal);
    if (!pixels) return false;
    uint8_t* out = pixels.get();
    for (size_t i = 0; i < levels.size(); ++i) {
        const uint32_t w = std::max(1, _width >> i), h = std::max(1, _height >> i);
        // Width and height must follow the same halving as the loop above, or out would drift from
        // decodedLengths. A failure returns before setData, so no partly decoded picture is
        // stored.
        if (!atcDecode(data + levels[i].offset, levels[i].size, mapping->kind, w, h, out)) {
            parseError("ATITC level %zu is shorter than %ux%u", i, w, h);
            return false;
        }
        out += decodedLengths[i];
    }
    _renderFormat = PixelFormat::RGBA8888;
    setData(std::move(pixels), decodedTotal);
    setPackedLevels(decodedLengths);
    return true;
}

bool Image::initWithKTXData(const uint8_t* data, size_t dataLen, int premultipliedOverride) {
    if (!ktxHeaderIsValid(data, dataLen)) {
        logError("EngineError->initWithKTXData: ktxTexture_CreateFromMemory Failed! path:%s",
                 _filePath.c_str());
        return false;
    }
    const KtxHeader header = readKtxHeader(data);
    // A height of 0 marks a 1D texture and a depth above 0 a 3D one; arrays are refused even with
    // one element, and cube maps fail the test for exactly one face.
    const bool is2D = header.height > 0 && header.depth == 0;
    if (!is2D || header.arrayElements > 0 || header.faces != 1 || !header.isCompressed()) {
        logError(
            "EngineError->initWithKTXData: ktx file not support! baseDepth:%u,isArray:%d,"
            "numFaces:%u,isCompressed:%d;filepath:%s",
            std::max(1u, header.depth), header.arrayElements > 0, header.faces, header.isCompressed(),
            _filePath.c_str());
        return false;
    }
    PixelFormat format = PixelFormat::NONE;
    for (const FormatMapping& mapping : kKtxFormats)
        if (mapping.glFormat == header.glInternalFormat) format = mapping.format;
    if (format == PixelFormat::NONE) {
        logError(
            "EngineError->initWithKTXData: ktx file glInternalformat not support! "
            "format:%u;filepath:%s",
            header.glInternalFormat, _filePath.c_str());
        return false;
    }
    _hasPremultipliedAlpha = premultipliedOverride == 0 || premultipliedOverride == 1;
    std::vector<KtxLevel> levels;
    std::string error;
    if (!setDimensions(header.width, header.height) ||
        !readKtxLevels(data, dataLen, header, kMaxMipmaps, levels, error)) {
        if (!error.empty()) parseError("%s", error.c_str());
        logError("EngineError->initWithKTXData: LoadImageDataExtend failed!;filepath:%s", _filePath.c_str());
        return false;
    }
    clearPixels();
    const ImageDeviceCaps& caps = imageDeviceCaps();
    // ETC2 hardware also reads ETC1 blocks, so supportsETC2 is enough for each format in the
    // table, while supportsETC alone helps only plain ETC. The remaining cases fall through to the
    // software decoder.
    if ((format == PixelFormat::ETC && caps.supportsETC) || caps.supportsETC2) {
        _renderFormat = format;
        return keepKtxLevels(data, levels);
    }
    if (!etc2CanDecode(header.glInternalFormat)) {
        log("Engine Warning->initWithKTXData:this Device not support ETC2, Can not Using software "
            "decoder too!!!!renderFormatt:%d",
            static_cast<int>(format));
        return false;
    }
    const unsigned pixelSize = etc2DecodedPixelSize(header.glInternalFormat);
    // Each level gets its own buffer here, unlike in the ATC path, and buffers and lengths must
    // stay in step by index for setUnpackedLevels.
    std::vector<PixelBuffer> buffers;
    std::vector<size_t> lengths;
    for (size_t i = 0; i < levels.size(); ++i) {
        const uint32_t w = std::max(1, _width >> i), h = std::max(1, _height >> i);
        lengths.push_back(static_cast<size_t>(w) * h * pixelSize);
        buffers.push_back(allocatePixels(lengths.back()));
        // The null test comes first, so the decoder is not handed an empty buffer. Levels finished
        // before a failure are dropped with the local vectors.
        if (!buffers.back() || !etc2DecodeImage(data + levels[i].offset, levels[i].size,
                                                header.glInternalFormat, w, h, buffers.back().get())) {
            logError("Engine Error: KTX software decoder failed!!!!");
            return false;
        }
    }
    _renderFormat = pixelSize == 3 ? PixelFormat::RGB888 : PixelFormat::RGBA8888;
    setUnpackedLevels(std::move(buffers), lengths);
    return true;
}

}  // namespace engine

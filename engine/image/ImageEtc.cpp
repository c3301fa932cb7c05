// PKM files with ETC1 and ETC2 blocks.
#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/image/ImageDevice.h"
#include "engine/image/codecs/Blocks4x4.h"
#include "engine/image/codecs/EtcDecoder.h"
#include "engine/image/codecs/EtcHeaders.h"

namespace engine {

namespace {

// Pairs the format number in a PKM header with the engine's pixel format.
struct Etc2Mapping {
    unsigned headerFormat;
    PixelFormat format;
};

constexpr Etc2Mapping kEtc2Formats[] = {
    {1, PixelFormat::ETC2_RGB},        {3, PixelFormat::ETC2_RGBA}, {4, PixelFormat::ETC2_RGB_A1},
    {5, PixelFormat::EAC_R11},         {6, PixelFormat::EAC_RG11},  {7, PixelFormat::EAC_R11_SIGNED},
    {8, PixelFormat::EAC_RG11_SIGNED},
};

// The 16-byte formats hold two 8-byte halves per 4x4 block, colour with alpha or red with green;
// the others need a single half.
unsigned etc2BlockBytes(PixelFormat format) {
    return format == PixelFormat::ETC2_RGBA || format == PixelFormat::EAC_RG11 ||
                   format == PixelFormat::EAC_RG11_SIGNED
               ? 16
               : 8;
}

}  // namespace

// Keeps the ETC1 blocks for a device that samples them, or decodes them to RGB888. The data must
// hold at least kPkmHeaderSize bytes, since the header is read and its size subtracted from
// dataLen.
bool Image::initWithETCData(const uint8_t* data, size_t dataLen, bool lowRes, int premultipliedOverride) {
    const PkmHeader header = readPkmHeader(data);
    if (!setDimensions(header.width, header.height)) return false;
    const size_t blocksLen = dataLen - kPkmHeaderSize;
    // Checked before clearPixels, so data that is too short leaves the current pixels alone. Extra
    // bytes after the blocks are accepted.
    if (blocks::blocksSize(_width, _height, 8) > blocksLen) {
        parseError("ETC1 blocks of %zu bytes are short of %dx%d", blocksLen, _width, _height);
        return false;
    }
    clearPixels();
    // A low-resolution load is decoded even where the device supports ETC1, so it ends with plain
    // pixels rather than blocks.
    if (!imageDeviceCaps().supportsETC || lowRes) {
        // Three bytes per pixel without row padding: a 4x4 picture takes 48 bytes with a stride of
        // 12.
        const size_t length = static_cast<size_t>(_width) * _height * 3;
        PixelBuffer pixels = allocatePixels(length);
        if (!pixels || etc1_decode_image(data + kPkmHeaderSize, blocksLen, pixels.get(), _width, _height, 3,
                                         _width * 3) != 0)
            return false;
        _renderFormat = PixelFormat::RGB888;
        setData(std::move(pixels), length);
    } else {
        _renderFormat = PixelFormat::ETC;
        if (!copyData(data + kPkmHeaderSize, blocksLen)) return false;
    }
    // An override of 0 asks the configuration, 1 means premultiplied, and other values mean it is
    // not.
    _hasPremultipliedAlpha = premultipliedOverride == 0
                                 ? Configuration::getInstance()->isETC1PremultipliedAlpha()
                                 : premultipliedOverride == 1;
    return true;
}

// Follows the same path as ETC1, but the header's format number picks both the block size and the
// render format. The same minimum of kPkmHeaderSize bytes applies.
bool Image::initWithETC2Data(const uint8_t* data, size_t dataLen, int premultipliedOverride) {
    const PkmHeader header = readPkmHeader(data);
    if (!setDimensions(header.width, header.height)) return false;
    PixelFormat format = PixelFormat::NONE;
    // Numbers absent from the table, such as 0 or 2, leave the format at NONE and are refused.
    for (const Etc2Mapping& mapping : kEtc2Formats)
        if (mapping.headerFormat == header.format) format = mapping.format;
    if (format == PixelFormat::NONE) {
        logError("EngineError->initWithETC2Data:format error: %u", header.format);
        return false;
    }
    const size_t blocksLen = dataLen - kPkmHeaderSize;
    // An 8x8 ETC2_RGBA picture has four blocks of 16 bytes, so 64 bytes must follow the header.
    if (blocks::blocksSize(_width, _height, etc2BlockBytes(format)) > blocksLen) {
        parseError("ETC2 blocks of %zu bytes are short of %dx%d", blocksLen, _width, _height);
        return false;
    }
    // Unlike ETC1, an override of 0 means premultiplied here without asking the configuration.
    _hasPremultipliedAlpha = premultipliedOverride == 0 || premultipliedOverride == 1;
    clearPixels();
    if (imageDeviceCaps().supportsETC2) {
        _renderFormat = format;
        return copyData(data + kPkmHeaderSize, blocksLen);
    }
    const uint32_t glFormat = findPixelFormatInfo(format)->internalFormat;
    // Without device support, a format the software decoder cannot handle makes the load fail;
    // clearPixels has already run by then.
    if (!etc2CanDecode(glFormat)) {
        log("Engine Warning->initWithETC2Data:this Device not support ETC2, Can not Using software "
            "decoder too!!!!format:%u",
            header.format);
        return false;
    }
    const unsigned pixelSize = etc2DecodedPixelSize(glFormat);
    const size_t length = static_cast<size_t>(_width) * _height * pixelSize;
    PixelBuffer pixels = allocatePixels(length);
    if (!pixels ||
        !etc2DecodeImage(data + kPkmHeaderSize, blocksLen, glFormat, _width, _height, pixels.get())) {
        logError("Engine Error: ETC2 software decoder failed!!!!");
        return false;
    }
    // The decoder's pixel size decides the render format: 3 bytes give RGB888, otherwise the
    // pixels are RGBA8888.
    _renderFormat = pixelSize == 3 ? PixelFormat::RGB888 : PixelFormat::RGBA8888;
    setData(std::move(pixels), length);
    return true;
}

}  // namespace engine

#pragma once
// Pixel formats shared by images, textures, grids and render targets, with the
// GL parameters of their upload and the CPU conversions done before upload.
#include <cstddef>
#include <cstdint>
#include <map>

namespace engine {

enum class PixelFormat : int {
    NONE = -1,
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
    DEPTH = 21,
    RGBA16F = 22,
    I32F = 23,
    ASTC_4x4 = 24,
    ASTC_5x4,
    ASTC_5x5,
    ASTC_6x5,
    ASTC_6x6,
    ASTC_8x5,
    ASTC_8x6,
    ASTC_8x8,
    ASTC_10x5,
    ASTC_10x6,
    ASTC_10x8,
    ASTC_10x10,
    ASTC_12x10,
    ASTC_12x12 = 37,
    EAC_R11 = 52,
    EAC_R11_SIGNED = 53,
    EAC_RG11 = 54,
    EAC_RG11_SIGNED = 55,
    ETC2_RGB = 56,
    ETC2_SRGB = 57,
    ETC2_RGBA = 58,
    ETC2_SRGBA = 59,
    ETC2_RGB_A1 = 60,
    ETC2_SRGB_A1 = 61,
};

struct PixelFormatInfo {
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    int bpp;
    bool compressed;
    bool alpha;
};

using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

// The process-wide upload table; formats absent from it cannot be uploaded.
const PixelFormatInfoMap& getPixelFormatInfoMap();
// The table row of a format, or null when it has none.
const PixelFormatInfo* findPixelFormatInfo(PixelFormat format);

// Converts uncompressed pixels between formats. outData is either data itself
// (no conversion) or a new malloc buffer the caller frees. Returns the format
// the out data is in.
PixelFormat convertDataToFormat(const uint8_t* data, size_t dataLen, PixelFormat source, PixelFormat target,
                                uint8_t** outData, size_t* outDataLen);

}  // namespace engine

#pragma once
// Decoded (or still compressed) pixels with their size, render format and mip
// levels. Made from a file or a memory buffer on any thread, handed to a
// texture that uploads it and drops its reference.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/PixelFormat.h"

namespace engine {

struct KtxLevel;

struct FreeDeleter {
    void operator()(uint8_t* p) const;
};
using PixelBuffer = std::unique_ptr<uint8_t, FreeDeleter>;
// A malloc buffer of the given size (at least 1 byte), or null (also above Image::kMaxDataBytes).
PixelBuffer allocatePixels(size_t size);

struct MipmapInfo {
    uint8_t* address = nullptr;
    size_t len = 0;
};

class Image {
public:
    // The source image format: which container the pixels came from.
    enum class Format : int {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,           // PKM ETC1 with its alpha mask in the lower half
        ETC_NO_ALPHA = 6,  // PKM ETC1 read from a ".pkmn" path
        S3TC = 7,
        ATITC = 8,
        TGA = 9,
        RAW_DATA = 10,
        BMP = 11,
        ASTC = 12,
        ETC2 = 13,
        KTX = 14,
        UNKNOWN = 15,
    };

    static constexpr int kMaxMipmaps = 16;
    // Decoded sizes above this are refused: a lying header must not make us
    // allocate without bound.
    static constexpr uint64_t kMaxDataBytes = 1ull << 30;
    static constexpr uint32_t kMaxSide = 32768;
    // The longest side a picture may have: kMaxSide, or less when the largest texture the
    // device takes is smaller (no texture could hold a larger picture).
    static uint32_t maxSide();

    // Suppresses the missing-file message (optional texture loads).
    static std::atomic<bool> s_silentOnMissingFile;

    Image();
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // The image's own count, shared with worker and render threads.
    void retain();
    void release();
    int getReferenceCount() const { return _referenceCount.load(); }

    bool initWithImageFile(const std::string& path, bool lowRes = false, bool premultiply = false);
    bool initWithImageFileThreadSafe(const std::string& fullPath, bool lowRes, bool premultiply,
                                     int premultipliedOverride);
    bool initWithImageData(const uint8_t* data, size_t dataLen, bool lowRes = false, bool premultiply = false,
                           int premultipliedOverride = 0);
    bool initWithRawData(const uint8_t* data, size_t dataLen, int width, int height, int bitsPerComponent,
                         bool premultiplied = false);
    // Takes over a malloc buffer (freed by the image even when this fails).
    bool initWithRawDataNoCopy(uint8_t* data, size_t dataLen, int width, int height, int bitsPerComponent,
                               bool premultiplied = false);

    Format detectFormat(const uint8_t* data, size_t dataLen) const;
    static PixelFormat getDevicePixelFormat(PixelFormat format);

    const uint8_t* getData() const { return _data.get(); }
    size_t getDataLen() const { return _dataLen; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool isUnpacked() const { return _unpack; }
    bool hasAlpha() const;
    int getBitPerPixel() const;
    bool isCompressed() const;
    std::string getFilePath() const { return _filePath; }

    bool saveToFile(const std::string& path, bool isToRGB = true, int quality = 75);
    // Why saveToFile(path) just wrote nothing, for its error line.
    std::string saveFailure(const std::string& path) const;
    bool saveImageToPNG(const std::string& path, bool isToRGB);
    bool saveImageToJPG(const std::string& path, int quality);
    bool saveImageToWebp(const std::string& path, int quality);
    bool saveImageToBmp(const std::string& path);
    bool convertToLowResImage();

private:
    bool initWithPngData(const uint8_t* data, size_t dataLen, bool premultiply, int premultipliedOverride);
    bool initWithJpgData(const uint8_t* data, size_t dataLen);
    bool initWithTiffData(const uint8_t* data, size_t dataLen);
    bool initWithWebpData(const uint8_t* data, size_t dataLen);
    bool initWithPVRData(const uint8_t* data, size_t dataLen, bool lowRes, int premultipliedOverride);
    bool initWithPVRv2Data(const uint8_t* data, size_t dataLen, bool lowRes, int premultipliedOverride);
    bool initWithPVRv3Data(const uint8_t* data, size_t dataLen, bool lowRes);
    bool initWithETCData(const uint8_t* data, size_t dataLen, bool lowRes, int premultipliedOverride);
    bool initWithETC2Data(const uint8_t* data, size_t dataLen, int premultipliedOverride);
    bool initWithS3TCData(const uint8_t* data, size_t dataLen, bool premultiply, int premultipliedOverride);
    bool initWithATITCData(const uint8_t* data, size_t dataLen);
    bool initWithKTXData(const uint8_t* data, size_t dataLen, int premultipliedOverride);
    bool initWithBmpData(const uint8_t* data, size_t dataLen);
    bool initWithTGAData(const uint8_t* data, size_t dataLen, int premultipliedOverride);
    bool decodeByFormat(const uint8_t* data, size_t dataLen, bool lowRes, bool premultiply,
                        int premultipliedOverride);

    // Shared by the loaders.
    void clearPixels();
    bool setDimensions(uint64_t width, uint64_t height);
    void setData(PixelBuffer data, size_t dataLen);
    bool copyData(const uint8_t* data, size_t dataLen);
    // Makes the given buffers the levels; the first becomes the data.
    void setUnpackedLevels(std::vector<PixelBuffer> buffers, const std::vector<size_t>& lengths);
    // Slices the data into consecutive levels of the given lengths.
    void setPackedLevels(const std::vector<size_t>& lengths);
    bool readPvrLevels(const uint8_t* payload, size_t payloadLen, PixelFormat stored, uint32_t levelCount,
                       bool walkUntilEnd, bool lowRes);
    bool keepKtxLevels(const uint8_t* data, const std::vector<KtxLevel>& levels);
    void parseError(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    std::atomic<uint16_t> _referenceCount{1};
    PixelBuffer _data;
    size_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    bool _unpack = false;
    Format _fileType = Format::UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    MipmapInfo _mipmaps[kMaxMipmaps];
    int _numberOfMipmaps = 0;
    std::vector<PixelBuffer> _levelBuffers;  // levels after the first, when unpacked
    bool _hasPremultipliedAlpha = true;
    std::string _filePath;
};

}  // namespace engine

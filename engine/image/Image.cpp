/*
 * Turns encoded bytes or raw pixels into a picture held in memory. A file load resolves the path,
 * reads the bytes, inflates a wrapped container, detects the format from its signature and hands
 * over to that format's loader. Loaders share the helpers at the end, which check the size, take
 * ownership of the pixels and fill the mipmap table. That table holds plain pointers into buffers
 * the image owns, so buffers and table have to change together. The object counts its references
 * and deletes itself when the last is released.
 */
#include "engine/image/Image.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/image/ByteView.h"
#include "engine/image/ImageDevice.h"
#include "engine/image/ImageInflate.h"
#include "engine/image/codecs/EtcHeaders.h"
#include "engine/image/codecs/KtxContainer.h"
#include "files/FileUtils.h"
#include "platform/ByteCopy.h"

namespace engine {

// Quiets just the log line for a file without data; the load still returns false.
std::atomic<bool> Image::s_silentOnMissingFile{false};

void FreeDeleter::operator()(uint8_t* p) const { std::free(p); }

PixelBuffer allocatePixels(size_t size) {
    if (size > Image::kMaxDataBytes) return nullptr;
    // malloc(0) may answer null, so an empty request takes one byte and null means failure alone.
    return PixelBuffer(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
}

Image::Image() = default;
Image::~Image() = default;

void Image::retain() {
    // fetch_add answers the count before the addition, so 0 means nobody held a reference any
    // more; this is logged and the count still rises.
    if (_referenceCount.fetch_add(1) == 0)
        logError(
            "Image retain before\xef\xbc\x9a"
            "ref count should be > 0 ");
}

void Image::release() {
    const uint16_t before = _referenceCount.load();
    if (before == 0) {
        logError(
            "Image release before\xef\xbc\x9a"
            "ref count should be > 0 ");
        return;
    }
    // The earlier value 1 is seen by just one caller, the one that gave up the last reference, so
    // the deletion runs once. Nothing may touch the object after this line.
    if (_referenceCount.fetch_sub(1) == 1) delete this;
}

bool Image::initWithImageFile(const std::string& path, bool lowRes, bool premultiply) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(path) : std::string();
    if (fullPath.empty()) {
        logError("ERROR: Image::initWithImageFile: file not found:%s", path.c_str());
        return false;
    }
    return initWithImageFileThreadSafe(fullPath, lowRes, premultiply, 0);
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath, bool lowRes, bool premultiply,
                                        int premultipliedOverride) {
    // Set before the read, since the log and crash messages of the later steps take the name from
    // here.
    _filePath = fullPath;
    FileUtils* files = FileUtils::getInstance();
    const Data data = files ? files->getDataFromFile(fullPath) : Data();
    if (data.isNull()) {
        if (!s_silentOnMissingFile)
            logError("Image::initWithImageFileThreadSafe=[%s] isNull Failed!", fullPath.c_str());
        return false;
    }
    if (!initWithImageData(data.getBytes(), data.getSize(), lowRes, premultiply, premultipliedOverride)) {
        logError("Image::initWithImageFileThreadSafe=[%s] initWithImageData Failed!", fullPath.c_str());
        return false;
    }
    // The text may stand anywhere in the path, and only data already detected as ETC is
    // relabelled; the pixels stay as decoded.
    if (_fileType == Format::ETC && fullPath.find(".pkmn") != std::string::npos)
        _fileType = Format::ETC_NO_ALPHA;
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t dataLen, bool lowRes, bool premultiply,
                              int premultipliedOverride) {
    if (!data || dataLen < 1) return false;
    if (Director::hasInstance()) Director::getInstance()->setCrashInfoLocked("LastImgInit", _filePath);

    // Owns the inflated bytes that data points to from here on, so it must live until the decoding
    // is over. It stays empty when there was nothing to inflate, and the caller's bytes are used.
    std::vector<uint8_t> inflated;
    if (!inflateImageContainer(data, dataLen, inflated, _filePath)) return false;
    if (!inflated.empty()) {
        data = inflated.data();
        dataLen = inflated.size();
    }

    const bool ok = decodeByFormat(data, dataLen, lowRes, premultiply, premultipliedOverride);
    // A failed conversion is logged, but the answer remains that of the decoding.
    if (ok && lowRes && !convertToLowResImage()) logError("ERROR:Convert to LowRes Failed!");
    return ok;
}

bool Image::decodeByFormat(const uint8_t* data, size_t dataLen, bool lowRes, bool premultiply,
                           int premultipliedOverride) {
    _fileType = detectFormat(data, dataLen);
    switch (_fileType) {
        case Format::PNG: return initWithPngData(data, dataLen, premultiply, premultipliedOverride);
        case Format::JPG: return initWithJpgData(data, dataLen);
        case Format::TIFF: return initWithTiffData(data, dataLen);
        case Format::WEBP: return initWithWebpData(data, dataLen);
        case Format::PVR: return initWithPVRData(data, dataLen, lowRes, premultipliedOverride);
        case Format::ETC: return initWithETCData(data, dataLen, lowRes, premultipliedOverride);
        case Format::ETC2: return initWithETC2Data(data, dataLen, premultipliedOverride);
        case Format::S3TC: return initWithS3TCData(data, dataLen, premultiply, premultipliedOverride);
        case Format::ATITC: return initWithATITCData(data, dataLen);
        case Format::KTX: return initWithKTXData(data, dataLen, premultipliedOverride);
        case Format::BMP: return initWithBmpData(data, dataLen);
        default: break;
    }
    // Formats without a case above end here. TGA has no signature at its start to detect, so it is
    // tried last, and _fileType becomes TGA only once its loader accepts the data; until then it
    // keeps the detected value, which the error reports.
    if (!initWithTGAData(data, dataLen, premultipliedOverride)) {
        logResFormatError(_filePath.c_str(), kResParsing, "%s format type:%d", "<key>format_wrong:</key>",
                          static_cast<int>(_fileType));
        return false;
    }
    _fileType = Format::TGA;
    return true;
}

bool Image::initWithRawData(const uint8_t* data, size_t dataLen, int width, int height, int bitsPerComponent,
                            bool premultiplied) {
    if (width <= 0 || height <= 0 || bitsPerComponent <= 0 || !data) return false;
    // The cast makes the whole product 64 bits wide: 20000 x 20000 at 32 bits is 12,800,000,000
    // bits, too many for an int, and gives 1,600,000,000 bytes.
    const uint64_t bytes = static_cast<uint64_t>(width) * height * bitsPerComponent / 8;
    // A buffer shorter than the picture would be read past its end.
    if (bytes > dataLen || bytes > kMaxDataBytes) {
        logError("Image::initWithRawData: %zu bytes given for %dx%d at %d bits", dataLen, width, height,
                 bitsPerComponent);
        return false;
    }
    PixelBuffer copy = allocatePixels(bytes);
    if (!copy) return false;
    copyBytes(copy.get(), data, bytes);
    // Ownership passes with release(): the callee frees the copy if it fails.
    return initWithRawDataNoCopy(copy.release(), bytes, width, height, bitsPerComponent, premultiplied);
}

bool Image::initWithRawDataNoCopy(uint8_t* data, size_t dataLen, int width, int height, int bitsPerComponent,
                                  bool premultiplied) {
    // Takes the buffer over before any check, so each early return frees it too and the caller
    // must not. It has to come from malloc, because the deleter calls free.
    PixelBuffer owned(data);
    if (width <= 0 || height <= 0 || bitsPerComponent <= 0 || !data) return false;
    const uint64_t bytes = static_cast<uint64_t>(width) * height * bitsPerComponent / 8;
    if (bytes > dataLen) {
        logError("Image::initWithRawDataNoCopy: %zu bytes given for %dx%d at %d bits", dataLen, width, height,
                 bitsPerComponent);
        return false;
    }
    // Comes after the checks, so a refused call leaves the present picture in place.
    clearPixels();
    _fileType = Format::RAW_DATA;
    switch (bitsPerComponent) {
        case 8: _renderFormat = PixelFormat::I8; break;
        case 16: _renderFormat = PixelFormat::AI88; break;
        case 24: _renderFormat = PixelFormat::RGB888; break;
        // Any depth other than 8, 16 or 24 is labelled RGBA8888.
        default: _renderFormat = PixelFormat::RGBA8888; break;
    }
    _width = width;
    _height = height;
    // Records the size worked out from the dimensions, not dataLen, so spare bytes at the buffer's
    // end are not counted.
    setData(std::move(owned), bytes);
    _hasPremultipliedAlpha = premultiplied;
    return true;
}

// The first match wins, so the order matters: the full KTX header check stands before the loose
// one on three letters, and the two letters of BMP, the weakest test, come last.
Image::Format Image::detectFormat(const uint8_t* data, size_t dataLen) const {
    if (!data || dataLen < 1) {
        logError("Image::detectFormat error: %s", _filePath.c_str());
        return Format::UNKNOWN;
    }
    const ByteView view(data, dataLen);
    static const uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (dataLen > 8 && std::memcmp(data, kPngSignature, 8) == 0) return Format::PNG;
    if (dataLen > 4 && data[0] == 0xFF && data[1] == 0xD8) return Format::JPG;
    if (dataLen > 128 && view.matches(0, "DDS")) return Format::S3TC;
    // u32be does not check bounds itself, so the length test has to stay in front of it.
    if (dataLen >= 52 && (view.matches(44, "PVR!") || view.u32be(0) == 0x50565203)) return Format::PVR;
    if (etc1PkmIsValid(data, dataLen)) return Format::ETC;
    if (etc2PkmIsValid(data, dataLen)) return Format::ETC2;
    if (dataLen >= 64 && ktxHeaderIsValid(data, dataLen))
        // ATC pictures in a KTX container go to the ATITC loader, which knows them.
        return ktxHeaderIsAtitc(data, dataLen) ? Format::ATITC : Format::KTX;
    if (dataLen > 12 && view.matches(0, "RIFF") && view.matches(8, "WEBP")) return Format::WEBP;
    if (dataLen > 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 0x2A && data[3] == 0) ||
                        (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 0x2A)))
        return Format::TIFF;
    // Reached with these letters only when the KTX header check above did not pass.
    if (dataLen > 64 && view.matches(1, "KTX")) return Format::ATITC;
    if (dataLen > 1 && view.matches(0, "BM")) return Format::BMP;
    return Format::UNKNOWN;
}

// Answers the format to use on this device and converts nothing. PVRTC falls back to RGBA8888,
// which has room for alpha, and ETC to RGB888.
PixelFormat Image::getDevicePixelFormat(PixelFormat format) {
    const ImageDeviceCaps& caps = imageDeviceCaps();
    switch (format) {
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A: return caps.supportsPVRTC ? format : PixelFormat::RGBA8888;
        case PixelFormat::ETC: return caps.supportsETC ? format : PixelFormat::RGB888;
        default: return format;
    }
}

bool Image::hasAlpha() const {
    // A format missing from the table gives null, which reads as no alpha here, and as 0 bits and
    // not compressed in the two methods below.
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    return info && info->alpha;
}

int Image::getBitPerPixel() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    return info ? info->bpp : 0;
}

bool Image::isCompressed() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    return info && info->compressed;
}

void Image::clearPixels() {
    _levelBuffers.clear();
    _data.reset();
    _dataLen = 0;
    _numberOfMipmaps = 0;
    _unpack = false;
    // The entries point into the buffers just freed, so they are emptied with them. Dimensions and
    // format are left alone.
    for (MipmapInfo& level : _mipmaps) level = {};
}

uint32_t Image::maxSide() {
    const int device = imageDeviceCaps().maxTextureSize;
    // A device limit of 0 or less counts as unknown, leaving kMaxSide as the bound.
    return device > 0 ? std::min(kMaxSide, static_cast<uint32_t>(device)) : kMaxSide;
}

bool Image::setDimensions(uint64_t width, uint64_t height) {
    // Compared at 64 bits, before the narrowing to int, so a huge value from a header cannot wrap
    // into range. On failure the old dimensions stay.
    if (width == 0 || height == 0 || width > maxSide() || height > maxSide()) {
        parseError("picture size %llux%llu is out of range", static_cast<unsigned long long>(width),
                   static_cast<unsigned long long>(height));
        return false;
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    return true;
}

void Image::setData(PixelBuffer data, size_t dataLen) {
    _data = std::move(data);
    _dataLen = dataLen;
}

bool Image::copyData(const uint8_t* data, size_t dataLen) {
    // The copy is complete before the old buffer goes, so a failed allocation keeps the present
    // data.
    PixelBuffer copy = allocatePixels(dataLen);
    if (!copy) return false;
    copyBytes(copy.get(), data, dataLen);
    setData(std::move(copy), dataLen);
    return true;
}

// Each level has a buffer of its own. Needs at least one buffer, a length for each, and no more
// levels than _mipmaps has entries.
void Image::setUnpackedLevels(std::vector<PixelBuffer> buffers, const std::vector<size_t>& lengths) {
    clearPixels();
    // Pointers are noted before the buffers move; moving the owner does not move the bytes, so
    // they stay valid.
    for (size_t i = 0; i < buffers.size(); ++i) _mipmaps[i] = {buffers[i].get(), lengths[i]};
    _numberOfMipmaps = static_cast<int>(buffers.size());
    _unpack = true;
    setData(std::move(buffers[0]), lengths[0]);
    for (size_t i = 1; i < buffers.size(); ++i) _levelBuffers.push_back(std::move(buffers[i]));
}

// The levels lie one after the other in _data, which must already be set and hold them all:
// lengths 64, 16 and 4 start at offsets 0, 64 and 80.
void Image::setPackedLevels(const std::vector<size_t>& lengths) {
    size_t offset = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        _mipmaps[i] = {_data.get() + offset, lengths[i]};
        offset += lengths[i];
    }
    _numberOfMipmaps = static_cast<int>(lengths.size());
}

void Image::parseError(const char* format, ...) const {
    char message[512];
    va_list args;
    va_start(args, format);
    // Cuts longer messages to 511 characters and the closing zero.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // The text goes through "%s" so that a percent sign in it is not taken as a format again.
    logResFormatError(_filePath.c_str(), kResParsing, "%s", message);
}

}  // namespace engine

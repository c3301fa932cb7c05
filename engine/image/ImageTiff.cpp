// TIFF reading through libtiff over a memory buffer.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/image/Image.h"

namespace engine {

namespace {

struct MemoryFile {
    const uint8_t* data;
    toff_t size;
    toff_t position;
};

tsize_t readMemory(thandle_t handle, tdata_t out, tsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (size <= 0 || file->position >= file->size) return 0;
    const toff_t count = std::min<toff_t>(static_cast<toff_t>(size), file->size - file->position);
    std::memcpy(out, file->data + file->position, count);
    file->position += count;
    return static_cast<tsize_t>(count);
}

tsize_t writeMemory(thandle_t, tdata_t, tsize_t) { return 0; }

toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = file->position;
    if (whence == SEEK_END) base = file->size;
    // Seeks past the end are kept and answered by empty reads.
    file->position = base + offset;
    return file->position;
}

int closeMemory(thandle_t) { return 0; }
toff_t sizeOfMemory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
int mapMemory(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapMemory(thandle_t, tdata_t, toff_t) {}

// Keeps libtiff's first complaint for the parsing error instead of printing it.
int keepMessage(TIFF*, void* userData, const char*, const char* format, va_list args) {
    auto* message = static_cast<std::string*>(userData);
    if (message->empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        *message = text;
    }
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Colour channels and alpha, with room for a few extra samples the reader skips.
constexpr uint16_t kMaxTiffSamples = 8;

}  // namespace

bool Image::initWithTiffData(const uint8_t* data, size_t dataLen) {
    MemoryFile file{data, dataLen, 0};
    std::string message;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepMessage, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
    // A lying directory must not make libtiff allocate more than a whole picture may take.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxDataBytes));
    TIFF* tif = TIFFClientOpenExt("file.tif", "r", &file, readMemory, writeMemory, seekMemory, closeMemory,
                                  sizeOfMemory, mapMemory, unmapMemory, options);
    TIFFOpenOptionsFree(options);
    if (!tif) {
        parseError("TIFF header is unreadable: %s", message.c_str());
        return false;
    }
    // Layouts the RGBA reader cannot turn into a picture are refused before any strip is read.
    uint16_t samples = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    char reason[1024] = "";
    if (samples == 0 || samples > kMaxTiffSamples || !TIFFRGBAImageOK(tif, reason)) {
        TIFFClose(tif);
        parseError("TIFF sample layout is not supported: %u samples per pixel %s", samples, reason);
        return false;
    }
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    const uint64_t length = static_cast<uint64_t>(width) * height * 4;
    bool ok = setDimensions(width, height) && length <= kMaxDataBytes;
    PixelBuffer pixels = ok ? allocatePixels(length) : nullptr;
    // libtiff gives ABGR words, R first in memory on little-endian machines.
    ok = pixels && TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(pixels.get()),
                                             ORIENTATION_TOPLEFT, 0) == 1;
    TIFFClose(tif);
    if (!ok) {
        parseError("TIFF pixels could not be read: %s", message.c_str());
        return false;
    }
    clearPixels();
    _renderFormat = PixelFormat::RGBA8888;
    setData(std::move(pixels), length);
    _hasPremultipliedAlpha = true;
    return true;
}

}  // namespace engine

// PNG reading and writing through libpng.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "platform/ReplaceFile.h"
#include "engine/image/ImagePremultiply.h"

namespace engine {

namespace {

// State of one read: the same object serves libpng as error pointer and as data source, and
// position does not pass size.
struct PngContext {
    const uint8_t* data;
    size_t size;
    size_t position;
    char error[256];
};

void pngError(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    if (context) std::snprintf(context->error, sizeof context->error, "%s", message);
    // libpng does not allow its error handler to return, so control jumps to the setjmp armed for
    // this png, and the function holding it returns false.
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    // The rest is found by subtraction because position + length could wrap. That needs position
    // to stay at or below size, which this test ensures.
    if (length > context->size - context->position) png_error(png, "read past the end of the data");
    std::memcpy(out, context->data + context->position, length);
    context->position += length;
}

// Owned by the caller of readPng, so pixels and row pointers outlive a jump out of it. Fields
// filled before a failure, such as interlaced and the size, stay readable for the messages
// afterwards.
struct PngPicture {
    uint32_t width = 0, height = 0;
    int colorType = 0;
    bool interlaced = false;
    size_t rowBytes = 0;
    PixelBuffer pixels;
    std::vector<png_bytep> rows;
};

// Everything between setjmp and the last libpng call works on objects that
// live outside this frame, so a long jump skips no destructor.
bool readPng(png_structp png, png_infop info, PngPicture& picture, uint64_t maxBytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, png_get_error_ptr(png), pngReadFromMemory);
    png_read_info(png, info);
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    picture.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    // These requests bring the input to 8 bits a channel: palettes become RGB, small gray depths
    // widen to 8, a tRNS chunk becomes an alpha channel and 16-bit samples lose their low byte.
    // They must precede png_read_update_info, which applies them to the info struct.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    if (picture.interlaced) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Read again because the transformations may change both: a palette picture 100 pixels wide
    // with a tRNS chunk now reports RGB with alpha and rows of 400 bytes.
    picture.colorType = png_get_color_type(png, info);
    picture.rowBytes = png_get_rowbytes(png, info);
    // The product is formed in 64 bits and checked before the pixels are allocated. png_error does
    // not return but goes through pngError back to the setjmp.
    if (picture.width == 0 || picture.height == 0 ||
        static_cast<uint64_t>(picture.rowBytes) * picture.height > maxBytes)
        png_error(png, "picture size out of range");
    picture.pixels = allocatePixels(picture.rowBytes * picture.height);
    if (!picture.pixels) return false;
    picture.rows.resize(picture.height);
    for (uint32_t y = 0; y < picture.height; ++y)
        picture.rows[y] = picture.pixels.get() + y * picture.rowBytes;
    png_read_image(png, picture.rows.data());
    png_read_end(png, nullptr);
    return true;
}

PixelFormat formatOfColorType(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY: return PixelFormat::I8;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return PixelFormat::AI88;
        case PNG_COLOR_TYPE_RGB: return PixelFormat::RGB888;
        case PNG_COLOR_TYPE_RGB_ALPHA: return PixelFormat::RGBA8888;
        default: return PixelFormat::NONE;
    }
}

struct PngWriteContext {
    FILE* file;
    char error[256];
};

bool writePng(png_structp png, png_infop info, PngWriteContext& context, uint32_t width, uint32_t height,
              bool rgb, const std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, context.file);
    png_set_IHDR(png, info, width, height, 8, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_packing(png);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    return true;
}

// libpng allocates an ancillary chunk's stated length before reading it (and only warns when the
// length passes its limit), so a chunk running past the data is refused before libpng sees it.
// Its length and type are enough for libpng to allocate: the data may end right after them.
bool chunksFitData(const uint8_t* data, size_t dataLen) {
    // Starts behind the 8-byte signature. The caller has checked that dataLen is at least 8; less
    // would make the unsigned subtraction wrap.
    size_t pos = 8;
    while (dataLen - pos >= 8) {
        const uint32_t length = uint32_t(data[pos]) << 24 | uint32_t(data[pos + 1]) << 16 |
                                uint32_t(data[pos + 2]) << 8 | data[pos + 3];
        // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. With 20
        // bytes left, a stated length of 8 passes and 9 fails. The first test keeps the second
        // subtraction from wrapping, and passing both keeps pos at or below dataLen.
        if (dataLen - pos < 12 || length > dataLen - pos - 12) return false;
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
        pos += 12 + size_t(length);
    }
    // Fewer than 8 bytes remain, too few for a length and a type; when libpng asks for more than
    // is left, pngReadFromMemory raises the error.
    return true;
}

}  // namespace

bool Image::initWithPngData(const uint8_t* data, size_t dataLen, bool premultiply,
                            int premultipliedOverride) {
    if (dataLen < 8 || png_sig_cmp(data, 0, 8) != 0) {
        parseError("PNG signature mismatch");
        return false;
    }
    if (!chunksFitData(data, dataLen)) {
        parseError("PNG chunk runs past the end of the data");
        return false;
    }
    PngContext context{data, dataLen, 0, ""};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is also null when png is, so one test covers both creations.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngPicture picture;
    const bool ok = readPng(png, info, picture, kMaxDataBytes);
    // Done on success and failure alike; the pixels belong to picture and do not go with the
    // structs.
    png_destroy_read_struct(&png, &info, nullptr);
    if (picture.interlaced) logError("WARNING: should not use Interlace png!:%s", _filePath.c_str());
    if (!ok) {
        // Missing pixels together with an empty message point to a failed allocatePixels, the one
        // exit of readPng that does not pass through pngError.
        if (!picture.pixels && context.error[0] == 0) {
            logError("Image::initWithPngData Failed! len=[%zd]; size=(%u,%u)", dataLen, picture.width,
                     picture.height);
        } else {
            parseError("PNG data is corrupt: %s", context.error);
        }
        return false;
    }
    const PixelFormat format = formatOfColorType(picture.colorType);
    if (format == PixelFormat::NONE || !setDimensions(picture.width, picture.height)) return false;
    clearPixels();
    _renderFormat = format;
    setData(std::move(picture.pixels), picture.rowBytes * picture.height);

    // An override of 1 declares the pixels already premultiplied and only sets the flag. When
    // premultiply asks for the work, RGB888 and I8 have no alpha to apply, yet the flag is set for
    // them too.
    if (premultipliedOverride == 1) {
        _hasPremultipliedAlpha = true;
    } else if (premultiply) {
        if (format == PixelFormat::RGBA8888) premultiplyPixels(_data.get(), _dataLen, 4);
        if (format == PixelFormat::AI88) premultiplyPixels(_data.get(), _dataLen, 2);
        _hasPremultipliedAlpha = true;
    } else {
        _hasPremultipliedAlpha = false;
    }
    return true;
}

bool Image::saveImageToPNG(const std::string& path, bool isToRGB) {
    if ((_renderFormat != PixelFormat::RGBA8888 && _renderFormat != PixelFormat::RGB888) || !_data)
        return false;
    const bool hasAlphaChannel = _renderFormat == PixelFormat::RGBA8888;
    const bool rgb = isToRGB || !hasAlphaChannel;

    // The rows written: the image's own, or a copy without alpha, or an
    // un-premultiplied copy (the image's pixels never change).
    std::vector<uint8_t> copy;
    const uint8_t* pixels = _data.get();
    const size_t pixelCount = static_cast<size_t>(_width) * _height;
    if (hasAlphaChannel && rgb) {
        copy.resize(pixelCount * 3);
        for (size_t i = 0; i < pixelCount; ++i) std::memcpy(&copy[i * 3], pixels + i * 4, 3);
    } else if (hasAlphaChannel && _hasPremultipliedAlpha) {
        copy.assign(pixels, pixels + pixelCount * 4);
        unpremultiplyPixels(copy.data(), copy.size());
    }
    // An empty copy means the rows can point straight into the image, which is the case for RGB888
    // and for RGBA8888 with straight alpha.
    if (!copy.empty()) pixels = copy.data();
    const size_t rowBytes = static_cast<size_t>(_width) * (rgb ? 3 : 4);
    std::vector<png_bytep> rows(_height);
    for (int y = 0; y < _height; ++y) rows[y] = const_cast<png_bytep>(pixels + y * rowBytes);

    platform::ReplacementFile out(path);
    if (!out.stream()) return false;
    PngWriteContext context{out.stream(), ""};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info && writePng(png, info, context, _width, _height, rgb, rows);
    png_destroy_write_struct(&png, &info);
    // finish is told about a failed write as well, and its own answer becomes the result.
    ok = out.finish(ok);
    if (!ok) logError("Image::saveImageToPNG failed: %s %s", path.c_str(), context.error);
    return ok;
}

}  // namespace engine

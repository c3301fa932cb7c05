// JPEG reading and writing through libjpeg.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "platform/ReplaceFile.h"

namespace engine {

namespace {

// The manager must stay the first member: libjpeg hands back a pointer to it, which jpegErrorExit
// casts to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. It must not return, so it stores the
// message and jumps to the setjmp of the running readJpeg or writeJpeg.
void jpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// Drops warnings and trace output; data that libjpeg can recover from still decodes.
void jpegSilence(j_common_ptr, int) {}

struct JpegPicture {
    uint32_t width = 0, height = 0;
    int components = 0;
    PixelBuffer pixels;
};

// Only objects owned by the caller are touched after setjmp.
bool readJpeg(jpeg_decompress_struct& info, JpegError& error, const uint8_t* data, size_t dataLen,
              JpegPicture& picture, uint64_t maxBytes, uint32_t maxSide) {
    // Returns 0 when first called and 1 after an error jump. It precedes jpeg_create_decompress
    // because that call can already raise an error.
    if (setjmp(error.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(dataLen));
    jpeg_read_header(&info, TRUE);
    // A few header bytes can declare a picture that takes seconds and a gigabyte to decode:
    // one no texture could hold is refused before decoding starts.
    if (info.image_width > maxSide || info.image_height > maxSide) {
        std::snprintf(error.message, sizeof error.message, "picture size %ux%u out of range", info.image_width,
                      info.image_height);
        return false;
    }
    // Grayscale files keep one byte per pixel; for the others libjpeg is asked to convert to RGB.
    // This must be set before decompression starts, which fixes output_components.
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    picture.width = info.output_width;
    picture.height = info.output_height;
    picture.components = info.output_components;
    // Computed in 64 bits. Two sides within the limit can still be too much together: 20000x20000
    // RGB needs 1,200,000,000 bytes, above a maxBytes of 1 << 30.
    const uint64_t rowBytes = static_cast<uint64_t>(picture.width) * picture.components;
    if (rowBytes * picture.height > maxBytes || picture.width == 0 || picture.height == 0) {
        std::snprintf(error.message, sizeof error.message, "picture size out of range");
        return false;
    }
    picture.pixels = allocatePixels(rowBytes * picture.height);
    if (!picture.pixels) return false;
    // jpeg_read_scanlines advances output_scanline itself, which moves both the loop and the row
    // pointer.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.pixels.get() + info.output_scanline * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Expects tightly packed RGB rows and an info whose error manager is already set. The caller
// destroys info whether this succeeds or fails.
bool writeJpeg(jpeg_compress_struct& info, JpegError& error, FILE* file, uint32_t width, uint32_t height,
               int quality, const uint8_t* rgb) {
    if (setjmp(error.jump)) return false;
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space, so it comes after that assignment, and resets the quality tables, so
    // it comes before jpeg_set_quality.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality & 0xFF, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = static_cast<size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        // The cast satisfies libjpeg's non-const row type; the compressor just reads the rows.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

bool Image::initWithJpgData(const uint8_t* data, size_t dataLen) {
    // Info, error and picture live here rather than in readJpeg, so they survive an error jump.
    // Zeroing info keeps the destroy call valid even if creation failed before it had a memory
    // manager.
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegSilence;
    JpegPicture picture;
    // After a failure partway through, picture still owns its buffer and frees it on return.
    const bool ok = readJpeg(info, error, data, dataLen, picture, kMaxDataBytes, maxSide());
    jpeg_destroy_decompress(&info);
    if (!ok) {
        parseError("JPEG data is corrupt: %s", error.message);
        return false;
    }
    if (!setDimensions(picture.width, picture.height)) return false;
    // The old pixels go once decoding has succeeded, so corrupt data does not cost the image its
    // current content.
    clearPixels();
    _renderFormat = picture.components == 1 ? PixelFormat::I8 : PixelFormat::RGB888;
    setData(std::move(picture.pixels),
            static_cast<size_t>(picture.width) * picture.height * picture.components);
    _hasPremultipliedAlpha = false;
    return true;
}

bool Image::saveImageToJPG(const std::string& path, int quality) {
    if ((_renderFormat != PixelFormat::RGBA8888 && _renderFormat != PixelFormat::RGB888) || !_data)
        return false;
    std::vector<uint8_t> rgb;
    const uint8_t* rows = _data.get();
    // Copies the first three bytes of each pixel; alpha is dropped without blending, so
    // premultiplied colours are stored as they are.
    if (_renderFormat == PixelFormat::RGBA8888) {
        const size_t pixelCount = static_cast<size_t>(_width) * _height;
        rgb.resize(pixelCount * 3);
        for (size_t i = 0; i < pixelCount; ++i) std::memcpy(&rgb[i * 3], rows + i * 4, 3);
        rows = rgb.data();
    }
    platform::ReplacementFile out(path);
    if (!out.stream()) return false;
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    bool ok = writeJpeg(info, error, out.stream(), _width, _height, quality, rows);
    jpeg_destroy_compress(&info);
    // Passes the encoder's outcome to finish, whose own result then decides. If just finish fails,
    // the error line below carries an empty libjpeg message.
    ok = out.finish(ok);
    if (!ok) logError("Image::saveImageToJPG failed: %s %s", path.c_str(), error.message);
    return ok;
}

}  // namespace engine

// WebP reading and writing through libwebp.
#include <webp/decode.h>
#include <webp/encode.h>

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "platform/ReplaceFile.h"

namespace engine {

namespace {

// libwebp's output callback: 1 goes on and 0 aborts the encoding. An empty chunk needs its own
// test, since fwrite returns 0 for a size of zero.
int writeToFile(const uint8_t* data, size_t size, const WebPPicture* picture) {
    auto* file = static_cast<FILE*>(picture->custom_ptr);
    return size == 0 || std::fwrite(data, size, 1, file) == 1;
}

}  // namespace

// Reads the features first to learn size and alpha, then lets libwebp decode straight into the
// buffer that becomes the image's data, so no second copy is made.
bool Image::initWithWebpData(const uint8_t* data, size_t dataLen) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    if (WebPGetFeatures(data, dataLen, &config.input) != VP8_STATUS_OK) {
        parseError("WebP features are unreadable");
        return false;
    }
    if (!setDimensions(config.input.width, config.input.height)) return false;
    const bool alpha = config.input.has_alpha;
    const unsigned pixelSize = alpha ? 4 : 3;
    const size_t length = static_cast<size_t>(_width) * _height * pixelSize;
    PixelBuffer pixels = allocatePixels(length);
    if (!pixels) return false;
    // MODE_rgbA yields colours already multiplied by alpha, which is why the premultiplied flag is
    // set from alpha below. The two must change together.
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels.get();
    // Rows are packed without padding: a picture 100 pixels wide with alpha has a stride of 400
    // bytes.
    config.output.u.RGBA.stride = _width * static_cast<int>(pixelSize);
    config.output.u.RGBA.size = length;
    const VP8StatusCode status = WebPDecode(data, dataLen, &config);
    // The pixels are external memory to libwebp, so this call does not free them and they stay
    // owned by the local buffer.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        parseError("WebP data is corrupt: status %d", static_cast<int>(status));
        return false;
    }
    clearPixels();
    _renderFormat = alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    setData(std::move(pixels), length);
    _hasPremultipliedAlpha = alpha;
    return true;
}

bool Image::saveImageToWebp(const std::string& path, int quality) {
    if (_renderFormat != PixelFormat::RGBA8888 && _renderFormat != PixelFormat::RGB888) {
        logError("WebP:Error! Only support RGB888 or RGBA8888");
        return false;
    }
    if (!_data) return false;
    WebPConfig config;
    // The second preset overwrites everything the first one set, including its quality of 75. Only
    // the low byte of quality counts, and values from 101 to 255 are refused because libwebp
    // accepts 0 to 100.
    if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, 75) ||
        !WebPConfigPreset(&config, WEBP_PRESET_PHOTO, static_cast<float>(quality & 0xFF)) ||
        !WebPValidateConfig(&config))
        return false;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return false;
    // Opened only after the settings have passed, so a refused quality never gets as far as the
    // output file.
    platform::ReplacementFile out(path);
    if (!out.stream()) {
        logError("WebP:Error! Cannot open output file '%s'", path.c_str());
        return false;
    }
    picture.width = _width;
    picture.height = _height;
    picture.writer = writeToFile;
    picture.custom_ptr = out.stream();
    const bool imported = _renderFormat == PixelFormat::RGBA8888
                              ? WebPPictureImportRGBA(&picture, _data.get(), _width * 4)
                              : WebPPictureImportRGB(&picture, _data.get(), _width * 3);
    bool ok = imported && WebPEncode(&config, &picture);
    // A failed import also ends here, as ok is false without WebPEncode having run.
    if (!ok)
        logError("Error! Cannot encode picture as WebP, Error code: %d",
                 static_cast<int>(picture.error_code));
    WebPPictureFree(&picture);
    // Called after failure as well as success, so the replacement learns the outcome. Its own
    // result decides what the caller gets.
    return out.finish(ok);
}

}  // namespace engine

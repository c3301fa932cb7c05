/*
 * Turns decoded images or raw pixel levels into GL textures and records the sizes, format and
 * alpha state that describe them. Image uploads are converted and padded where needed, then funnel
 * into initWithMipmaps, which validates the levels, makes a new GL name, sets its parameters and
 * uploads. Depth and multisample textures have their own paths, because they start without pixels.
 * The code issues GL calls directly, so it needs the thread that owns the GL context. Its results
 * reach the game-thread handle through copyToTexture.
 */
#include "engine/renderer/Texture2DProxy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine/renderer/Texture2DProxy";

// Does nothing unless debug checks are on. glGetError also clears the error it returns, so a call
// at the start of a method keeps an older error from being blamed on the steps that follow.
void checkGLError(const char* function, int line) {
    if (!isDebugCheckEnabled()) return;
    if (GLenum error = glGetError()) logGLError("OpenGL error 0x%04X in %s %s %d\n", error, kSource, function, line);
}

// One supported family is enough here, whichever compressed format is asked for.
bool deviceSupportsAnyCompression() {
    const Configuration* c = Configuration::getInstance();
    return c->supportsPVRTC() || c->supportsETC() || c->supportsS3TC() || c->supportsASTC() || c->supportsATITC();
}

bool isTooLarge(int width, int height) {
    const int max = Configuration::getInstance()->getMaxTextureSize();
    // A limit of zero or less counts as unknown and lets every size through. A side exactly equal
    // to the limit still fits.
    if (max <= 0 || (width <= max && height <= max)) return false;
    logResError(kSource, "engine::Texture2DProxy::initWithImage", "ERROR_RES", "", kResOther,
                "WARNING: Image (%u x %u) is bigger than the supported %u x %u", width, height, max, max);
    return true;
}

// Rows of the source copied to the start of zeroed rows of the padded size.
PixelBuffer padRows(const std::uint8_t* data, int width, int height, int paddedWidth, int paddedHeight,
                    int bytesPerPixel) {
    // Example: a 3 x 2 image at 3 bytes per pixel padded to 4 x 2 has 12-byte target rows and
    // 9-byte source rows, so the last 3 bytes of each target row stay zero. Source rows are read
    // as tightly packed.
    const std::size_t paddedRow = static_cast<std::size_t>(paddedWidth) * bytesPerPixel;
    const std::size_t sourceRow = static_cast<std::size_t>(width) * bytesPerPixel;
    PixelBuffer padded = allocatePixels(paddedRow * static_cast<std::size_t>(paddedHeight));
    if (!padded) return padded;
    std::memset(padded.get(), 0, paddedRow * static_cast<std::size_t>(paddedHeight));
    for (int row = 0; row < height; ++row)
        std::memcpy(padded.get() + paddedRow * row, data + sourceRow * row, sourceRow);
    return padded;
}

// GL reads width x height pixels from each uncompressed level: a shorter buffer would be read
// past its end. A null level only sizes the texture.
bool levelsHoldTheirPixels(const MipmapInfo* levels, int count, int bitsPerPixel, int width, int height) {
    // Negative sizes become zero before the unsigned arithmetic; cast directly they would turn
    // into huge values.
    std::uint64_t w = width > 0 ? static_cast<std::uint64_t>(width) : 0;
    std::uint64_t h = height > 0 ? static_cast<std::uint64_t>(height) : 0;
    for (int level = 0; level < count; ++level) {
        // Bits are rounded up to whole bytes: 3 x 1 pixels at 4 bits are 12 bits, and (12 + 7) / 8
        // gives 2 bytes. No row padding is counted, which matches the unpack alignment
        // initWithMipmaps selects.
        const std::uint64_t needed = (w * h * static_cast<std::uint64_t>(bitsPerPixel) + 7) / 8;
        if (levels[level].address && levels[level].len < needed) {
            logError("Texture2D: level %d holds %zu bytes where %llu x %llu pixels need %llu", level, levels[level].len,
                     static_cast<unsigned long long>(w), static_cast<unsigned long long>(h),
                     static_cast<unsigned long long>(needed));
            return false;
        }
        // Each level halves the one before and stops at 1 per side, as GL expects: 5 x 1, 2 x 1, 1
        // x 1. The upload loop must step the same way, or the check would cover other sizes than
        // GL reads.
        w = std::max<std::uint64_t>(w / 2, 1);
        h = std::max<std::uint64_t>(h / 2, 1);
    }
    return true;
}

}  // namespace

// Picks the largest GL alignment that divides the row length, so GL skips no bytes between rows.
// At 24 bits, width 4 gives 12 bytes and alignment 4, width 2 gives 6 and 2, width 3 gives 9 and
// 1. With alignment 4, those 9-byte rows would be read as 12 bytes each and the picture would
// shear.
int unpackAlignmentFor(int width, int bitsPerPixel) {
    const long long rowBytes = static_cast<long long>(width) * bitsPerPixel / 8;
    if (rowBytes % 8 == 0) return 8;
    if (rowBytes % 4 == 0) return 4;
    if (rowBytes % 2 != 0) return 1;
    return 2;
}

// Rounds up: 5 gives 8, 8 stays 8, and zero or less gives 1. The cap at 1 << 30 keeps the shift
// from overflowing int, so a larger value gets a result smaller than itself.
int nextPowerOfTwo(int value) {
    int power = 1;
    while (power < value && power < (1 << 30)) power <<= 1;
    return power;
}

Texture2DProxy::~Texture2DProxy() {
    if (name_) GL::deleteTexture(name_);
}

// A new name starts with GL's default filters and wrapping, so callers must set these again. It is
// left bound because the glTexParameteri and upload calls that follow act on the bound texture.
void Texture2DProxy::replaceTexture() {
    if (name_) GL::deleteTexture(name_);
    name_ = 0;
    glGenTextures(1, &name_);
    GL::bindTexture2D(name_);
}

// Takes ownership: the destructor will delete the adopted name. Passing the name already held must
// not delete it, hence the comparison. Sizes and format are left as they were.
void Texture2DProxy::adoptName(GLuint name) {
    if (name_ && name_ != name) GL::deleteTexture(name_);
    name_ = name;
}

// Resets the texture coordinates to the full texture and alpha to not premultiplied. Callers with
// a padded or premultiplied image must therefore write their own values after this has run.
void Texture2DProxy::setPlainSize(int width, int height, PixelFormat format) {
    contentSize_ = {static_cast<float>(width), static_cast<float>(height)};
    pixelsWide_ = width;
    pixelsHigh_ = height;
    pixelFormat_ = format;
    maxS_ = maxT_ = 1.0f;
    premultiplied_ = false;
}

bool Texture2DProxy::initWithMipmaps(const MipmapInfo* levels, int count, PixelFormat format, int width,
                                     int height) {
    checkGLError("engine::Texture2DProxy::initWithMipmaps", __LINE__);
    // This and the following argument checks come before replaceTexture, so a rejected request
    // leaves the previous GL texture in place.
    if (count <= 0 || !levels) {
        lastError_ = kTextureNoLevels;
        return false;
    }
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    if (!info) {
        lastError_ = kTextureFormatUnknown;
        return false;
    }
    if (info->compressed && !deviceSupportsAnyCompression()) {
        lastError_ = kTextureCompressedUnsupported;
        return false;
    }
    if (!info->compressed && !levelsHoldTheirPixels(levels, count, info->bpp, width, height)) {
        lastError_ = kTextureNoLevels;
        return false;
    }
    const bool plainSingleLevel = !info->compressed && count == 1;
    // In a mipmap chain the row length changes with the level, so alignment 1 is used because it
    // fits all of them. A single uncompressed level can use the widest alignment its rows allow.
    glPixelStorei(GL_UNPACK_ALIGNMENT, plainSingleLevel ? unpackAlignmentFor(width, info->bpp) : 1);
    replaceTexture();
    const Configuration* configuration = Configuration::getInstance();
    if (count > 1) {
        // Must be set before updateMinMaxFilterParameters runs, since that picks the mipmap
        // variant of the min filter from it.
        mipmaps_ = true;
        if (configuration->isGL3()) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            // Tells GL where the chain ends. A 256 x 256 texture has 9 levels down to 1 x 1; if
            // only 3 are supplied, the maximum level must be 2, or a mipmap filter would find the
            // texture incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, count - 1);
        } else if (configuration->supportsSGISTextureLod()) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, count - 1);
        }
    }
    updateMinMaxFilterParameters();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (GLenum error = glGetError()) {
        // An invalid framebuffer operation concerns the bound framebuffer rather than this
        // texture, so the upload goes on. Other errors end it here.
        if (error != GL_INVALID_FRAMEBUFFER_OPERATION) {
            logGLError("OpenGL error: 0x%04X (w:%d,h:%d) in %s %s %d\n", error, width, height, kSource,
                       "engine::Texture2DProxy::initWithMipmaps", __LINE__);
            return false;
        }
        if (!Director::hasInstance() || !Director::getInstance()->isInBackground())
            logGLError("Because is 0x%04X is not texture err, we will not failed initWithMipmaps() !!", error);
    }
    int w = width, h = height;
    for (int level = 0; level < count; ++level) {
        // A null address makes glTexImage2D reserve storage of this size without filling it.
        const MipmapInfo& data = levels[level];
        if (info->compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, level, info->internalFormat, w, h, 0,
                                   static_cast<GLsizei>(data.len), data.address);
        else
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(info->internalFormat), w, h, 0, info->format,
                         info->type, data.address);
        uploadedBytes_ = static_cast<int>(data.len);
        if (GLenum error = glGetError()) {
            if (info->compressed)
                logGLError("glError: 0x%04X : Texture2D Error uploading compressed texture level: %u, w:%d,h:%d", error,
                           level, w, h);
            else
                logGLError("glError: 0x%04X: Texture2D Error texImage mipmap level: %u, w:%d,h:%d", error, level, w, h);
        }
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    // Runs after the uploads and describes the level 0 size, not the halved w and h.
    setPlainSize(width, height, format);
    return true;
}

bool Texture2DProxy::initWithData(const void* data, std::size_t length, PixelFormat format, int width, int height,
                                  TextureSize contentSize) {
    // The const_cast is there because MipmapInfo holds a non-const pointer; the upload only reads
    // the data.
    MipmapInfo level{static_cast<std::uint8_t*>(const_cast<void*>(data)), length};
    if (!initWithMipmaps(&level, 1, format, width, height)) return false;
    // The given content size counts only in power-of-two mode; otherwise it stays the full width
    // and height. Content of 100 x 60 in a 128 x 64 texture gives maxS 0.78125 and maxT 0.9375.
    // The size test avoids dividing by zero.
    if (powerOfTwo_ && width > 0 && height > 0) {
        contentSize_ = contentSize;
        maxS_ = contentSize.width / static_cast<float>(width);
        maxT_ = contentSize.height / static_cast<float>(height);
    }
    return true;
}

bool Texture2DProxy::initWithImage(Image* image) {
    // Reads the default format with the plain getter; the take variant would use up a default
    // meant for one request.
    return initWithImage(image, static_cast<PixelFormat>(Texture2D::getDefaultAlphaPixelFormat()), false);
}

bool Texture2DProxy::initWithImage(Image* image, PixelFormat format, bool powerOfTwo) {
    if (!image) {
        lastError_ = kTextureNoImage;
        return false;
    }
    const int width = image->getWidth();
    const int height = image->getHeight();
    // Rejected before any member changes, so the twin keeps its earlier state.
    if (isTooLarge(width, height)) return false;
    powerOfTwo_ = powerOfTwo;
    const PixelFormat own = image->getRenderFormat();
    if (format == PixelFormat::AUTO || format == PixelFormat::NONE) format = own;

    bool ok;
    // Mipmapped and compressed images are uploaded in their own format: the requested format is
    // ignored and nothing is padded, even in power-of-two mode.
    if (image->getNumberOfMipmaps() > 1) {
        ok = initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), own, width, height);
    } else if (image->isCompressed()) {
        ok = initWithData(image->getData(), image->getDataLen(), own, width, height,
                          {static_cast<float>(width), static_cast<float>(height)});
    } else {
        std::uint8_t* converted = nullptr;
        std::size_t convertedLen = 0;
        const PixelFormat uploadFormat =
            convertDataToFormat(image->getData(), image->getDataLen(), own, format, &converted, &convertedLen);
        // The conversion may hand back the image's own buffer. Only a different pointer is owned
        // here, as freeing the image's pixels would leave it with a dangling pointer. The buffer
        // lives until the upload below has finished.
        PixelBuffer ownedConversion(converted != image->getData() ? converted : nullptr);
        int uploadWidth = width, uploadHeight = height;
        PixelBuffer padded;
        const bool paddable = uploadFormat == PixelFormat::RGBA8888 || uploadFormat == PixelFormat::RGB888;
        if (powerOfTwo && paddable) {
            const int paddedWidth = nextPowerOfTwo(width), paddedHeight = nextPowerOfTwo(height);
            if (paddedWidth != width || paddedHeight != height) {
                const int bytesPerPixel = uploadFormat == PixelFormat::RGBA8888 ? 4 : 3;
                padded = padRows(converted, width, height, paddedWidth, paddedHeight, bytesPerPixel);
                // If the padded buffer can't be allocated, the unpadded pixels are uploaded
                // instead, and maxS and maxT then come out as 1.
                if (padded) {
                    uploadWidth = paddedWidth;
                    uploadHeight = paddedHeight;
                    converted = padded.get();
                    convertedLen = static_cast<std::size_t>(paddedWidth) * paddedHeight * bytesPerPixel;
                }
            }
        }
        MipmapInfo level{converted, convertedLen};
        ok = converted && initWithMipmaps(&level, 1, uploadFormat, uploadWidth, uploadHeight);
        // initWithMipmaps has recorded the padded size as content, so the real one is restored
        // here. A 100 x 60 image padded to 128 x 64 gets content 100 x 60 and maxS 100 / 128,
        // while pixelsWide_ stays 128.
        if (ok && powerOfTwo) {
            contentSize_ = {static_cast<float>(width), static_cast<float>(height)};
            maxS_ = static_cast<float>(width) / static_cast<float>(uploadWidth);
            maxT_ = static_cast<float>(height) / static_cast<float>(uploadHeight);
        }
    }
    // Has to follow the upload, because setPlainSize clears the flag.
    if (ok) premultiplied_ = image->hasPremultipliedAlpha();
    return ok;
}

bool Texture2DProxy::initWithDepthTexture(int width, int height, bool withStencil) {
    if (!findPixelFormatInfo(PixelFormat::DEPTH)) {
        lastError_ = kTextureFormatUnknown;
        logError("Engine: WARNING: unsupported pixelformat: %x", static_cast<int>(PixelFormat::DEPTH));
        return false;
    }
    Configuration* configuration = Configuration::getInstance();
    if (!configuration->supportsDepthTexture()) {
        logError("Engine: WARNING: device not support depth texture!");
        return false;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(width, 32));
    replaceTexture();
    // No mipmap filters here: only level 0 is allocated.
    const GLint filter = antialias_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (GLenum error = glGetError())
        logGLError("OpenGL error: 0x%04X (w:%d,h:%d) in %s %s %d\n", error, width, height, kSource,
                   "engine::Texture2DProxy::initWithDepthTexture", __LINE__);
    const GLenum format = withStencil ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT;
    // GL3 contexts take a sized internal format. Elsewhere the internal format repeats the pixel
    // format, since OpenGL ES 2 requires the two to match.
    const GLint internal = configuration->isGL3() ? (withStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24)
                                                   : static_cast<GLint>(format);
    const GLenum type = withStencil ? GL_UNSIGNED_INT_24_8 : GL_UNSIGNED_SHORT;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, type, nullptr);
    uploadedBytes_ = static_cast<int>(static_cast<long long>(height) * width * 4);
    if (GLenum error = glGetError()) {
        logGLError("Texture2D: Error depth texture glError: 0x%04X w:%d,h:%d", error, width, height);
        GL::deleteTexture(name_);
        name_ = 0;
        // Later calls then stop at the supportsDepthTexture check above instead of trying the
        // allocation again.
        configuration->setSupportsDepthTexture(false);
    }
    setPlainSize(width, height, PixelFormat::DEPTH);
    return true;
}

bool Texture2DProxy::initWithMultiSampleTexture(int width, int height) {
    // The entry point is tested as a pointer, which is null where the GL context doesn't provide
    // it.
    if (!glTexImage2DMultisample) return false;
    if (name_) GL::deleteTexture(name_);
    name_ = 0;
    // replaceTexture can't be used: it binds the new name as a 2D texture, and a name's first bind
    // fixes its target for good. No filters or wrapping are set either, as multisample textures
    // don't accept them.
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, name_);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_RGBA, width, height, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    GL::bindTexture2D(0);
    if (GLenum error = glGetError()) {
        logGLError("Texture2D: Error initWithMultiSampleTexture glError: 0x%04X w:%d,h:%d", error, width, height);
        return false;
    }
    uploadedBytes_ = 0;
    setPlainSize(width, height, PixelFormat::NONE);
    return true;
}

void Texture2DProxy::updateMinMaxFilterParameters() {
    GL::bindTexture2DForUpdate(name_);
    // The min filter may use a mipmap variant only when levels exist; without them the texture
    // would be incomplete and not sample properly. The mag filter has no mipmap variants.
    const GLint minFilter = antialias_ ? (mipmaps_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)
                                       : (mipmaps_ ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, antialias_ ? GL_LINEAR : GL_NEAREST);
    checkGLError("engine::Texture2DProxy::updateMinMaxFilterParameters", __LINE__);
}

// The struct is changed in place: a caller that passed kClamp finds GL_CLAMP_TO_EDGE in it
// afterwards.
void Texture2DProxy::setTexParameters(TexParams& params) {
    if (params.minFilter == GL_LINEAR || params.minFilter == GL_LINEAR_MIPMAP_NEAREST) antialias_ = true;
    constexpr GLenum kClamp = 0x2900;
    if (params.wrapS == kClamp) params.wrapS = GL_CLAMP_TO_EDGE;
    if (params.wrapT == kClamp) params.wrapT = GL_CLAMP_TO_EDGE;
    GL::bindTexture2DForUpdate(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrapT));
    checkGLError("engine::Texture2DProxy::setTexParameters", __LINE__);
}

// Asks GL for the current values instead of keeping a copy, so changes made by any path are seen.
// The array order must match the field order of TexParams: min, mag, wrap S, wrap T.
TexParams Texture2DProxy::getTexParameters() {
    GL::bindTexture2DForUpdate(name_);
    GLint values[4] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &values[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &values[1]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &values[2]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &values[3]);
    return {static_cast<GLenum>(values[0]), static_cast<GLenum>(values[1]), static_cast<GLenum>(values[2]),
            static_cast<GLenum>(values[3])};
}

// Calls into the handle, whose takeTwinResult belongs to the game thread, so this must run there
// too. A twin without an owner has nobody to inform.
void Texture2DProxy::copyToTexture(bool premultiplied, bool mipmaps) {
    if (owner_) owner_->takeTwinResult(*this, premultiplied, mipmaps);
}

// Returns a twin whose creation reference passes to the caller, or null when the image or the
// upload fails.
Texture2DProxy* createWhiteTextureProxy() {
    static const std::uint8_t kWhite[4] = {255, 255, 255, 255};
    Image* image = new Image();
    Texture2DProxy* twin = new Texture2DProxy();
    bool ok = image->initWithRawData(kWhite, sizeof kWhite, 1, 1, 32, false) &&
              twin->initWithImage(image, PixelFormat::RGBA8888, false);
    // The image can go right after the upload, since glTexImage2D has copied the pixels by the
    // time it returns.
    image->release();
    if (!ok) {
        twin->release();
        return nullptr;
    }
    TexParams params{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    twin->setTexParameters(params);
    return twin;
}

}  // namespace engine

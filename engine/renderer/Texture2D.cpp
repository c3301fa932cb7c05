/*
 * Holds the game thread's view of a texture, while a twin, the Texture2DProxy, does the GL work in
 * tasks on the render thread. Setters change the fields here and post the same change to the twin.
 * A synchronous load decodes in place, posts the upload and publishes the expected size and format
 * without waiting for it. An asynchronous load decodes on the load worker, uploads on the render
 * thread and brings the real result back in a game-thread task; the texture is kept alive until
 * that task ends. Loads create the twin on demand.
 */
#include "engine/renderer/Texture2D.h"

#include <cstdio>

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/ThreadTasks.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/TextureText.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine/renderer/Texture2D";
constexpr std::uint8_t kEtcWithAlpha = static_cast<std::uint8_t>(Image::Format::ETC);

// Process-wide defaults; loads copy the ones they need when they start, so a later change does not
// affect a load already queued.
int g_defaultAlphaPixelFormat = 0;
int g_premultipliedOverride = 0;
bool g_defaultAntialias = true;
Texture2D::CacheRemover g_cacheRemover = nullptr;

// ETC1 with its alpha half uploads as RGB888 (the shader reads alpha from the lower half).
PixelFormat uploadFormatFor(std::uint8_t sourceFormat, PixelFormat requested) {
    return sourceFormat == kEtcWithAlpha ? PixelFormat::RGB888 : requested;
}

bool isLargerThanDevice(const Image& image, const char* function) {
    const int max = Configuration::getInstance()->getMaxTextureSize();
    // A limit of zero or less counts as unknown, and no image is then refused.
    if (max <= 0 || (image.getWidth() <= max && image.getHeight() <= max)) return false;
    logResError(kSource, function, "ERROR_RES", "", kResOther, "WARNING: Image (%u x %u) is bigger than the supported %u x %u",
                image.getWidth(), image.getHeight(), max, max);
    return true;
}

void postRender(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }
void postGame(std::function<void()> task) { getGameScheduler()->performFunctionInGameThread(std::move(task)); }

// Carries the outcome from the render thread to the game thread by value, so that the game thread
// need not read the twin.
struct UploadResult {
    int width = 0, height = 0;
    TextureSize content;
    PixelFormat format = PixelFormat::AUTO;
    bool premultiplied = false, mipmaps = false, ok = false;
    std::uint8_t sourceFormat = 15;
};

// Render thread: uploads the image into the twin and drops the image's reference.
UploadResult uploadToTwin(Texture2DProxy& twin, Image* image, PixelFormat requested, bool powerOfTwo,
                          bool antialias) {
    const std::uint8_t sourceFormat = static_cast<std::uint8_t>(image->getFileType());
    // The source format and antialias flag are given to the twin before the upload, not after it.
    twin.setSourceImageFormat(sourceFormat);
    twin.setAntialias(antialias);
    const PixelFormat uploadFormat = uploadFormatFor(sourceFormat, requested);
    UploadResult result;
    result.ok = twin.initWithImage(image, uploadFormat, powerOfTwo);
    result.width = twin.getPixelsWide();
    result.height = twin.getPixelsHigh();
    result.content = twin.getContentSize();
    // AUTO resolves inside the upload (to the image's own format): keep what it used.
    result.format = result.ok ? twin.getPixelFormat() : uploadFormat;
    // Everything needed from the image is read before its release at the end, which may destroy
    // it.
    result.premultiplied = image->hasPremultipliedAlpha();
    result.mipmaps = image->getNumberOfMipmaps() > 1;
    result.sourceFormat = sourceFormat;
    if (!result.ok) log("initWithImage3 err=%d,name=%s\n", twin.getLastError(), image->getFilePath().c_str());
    image->release();
    return result;
}

// An empty path gives a 2x2 white image (four texels of four bytes) instead of an error. The
// caller owns the returned reference; null means the load failed.
Image* loadImage(const std::string& path, bool lowRes, bool premultiply, int override) {
    Image* image = new Image();
    static const std::uint8_t kWhite[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255};
    const bool ok = path.empty() ? image->initWithRawData(kWhite, sizeof kWhite, 2, 2, 32, false)
                                 : image->initWithImageFileThreadSafe(path, lowRes, premultiply, override);
    if (ok) return image;
    image->release();
    return nullptr;
}

}  // namespace

const char* textureUsageTypeName(int type) {
    static const char* const kNames[] = {"Unknown",  "CSprite",     "CLabelTTF",    "CLabelBMFont",
                                         "CAdvanceSprite", "CParticleSystem", "CRenderTexture", "FrameBuffer",
                                         "CSprite3D", "CTColor",    "CParticleSystem3D", "Unknown",
                                         "CLabelFreeType", "GIF",   "CScreenShot",  "Custom1", "Custom2"};
    // Types outside the table, negative ones included, also read "Unknown"; type 9, for example,
    // gives "CTColor".
    if (type < 0 || type >= static_cast<int>(sizeof kNames / sizeof kNames[0])) return "Unknown";
    return kNames[type];
}

int Texture2D::getDefaultAlphaPixelFormat() { return g_defaultAlphaPixelFormat; }
void Texture2D::setDefaultAlphaPixelFormat(int format) { g_defaultAlphaPixelFormat = format; }
// Returns the default and resets it to 0 when it is RGB888 or RGB565, so those two serve one taker
// only; other formats stay until they are set again.
int Texture2D::takeDefaultAlphaPixelFormat() {
    const int format = g_defaultAlphaPixelFormat;
    if (format == static_cast<int>(PixelFormat::RGB888) || format == static_cast<int>(PixelFormat::RGB565))
        g_defaultAlphaPixelFormat = 0;
    return format;
}
void Texture2D::setPremultipliedAlphaOverride(int value) { g_premultipliedOverride = value; }
void Texture2D::setDefaultAntialias(bool on) { g_defaultAntialias = on; }
bool Texture2D::isDefaultAntialias() { return g_defaultAntialias; }
void Texture2D::setCacheRemover(CacheRemover remover) { g_cacheRemover = remover; }

// A dump is kept per texture until cleared: it goes with the texture.
Texture2D::~Texture2D() { clearTextureDump(*this); }

const std::uint8_t* Texture2D::dumpPixelData(bool refresh, int* bytesPerPixel, int x, int y, int width, int height) {
    return dumpTexturePixels(*this, refresh, bytesPerPixel, x, y, width, height);
}
TexelColor Texture2D::getPixel(int x, int y) { return getTexturePixel(*this, x, y); }
bool Texture2D::updateWithData(const void* data, std::size_t length, int x, int y, int width, int height) {
    return updateTextureWithData(*this, data, length, x, y, width, height);
}
bool Texture2D::initWithString(const std::string& text, const FontDefinition& definition, bool async) {
    return initTextureWithString(*this, text, definition, async);
}

void Texture2D::onRelease() {
    releaseProxy();
    fence_.post();
}

std::string Texture2D::getDescription() const {
    char text[160];
    std::snprintf(text, sizeof text, "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                  proxy_ ? proxy_->getName() : 0u, static_cast<long>(pixelsWide_), static_cast<long>(pixelsHigh_), maxS_,
                  maxT_);
    return text;
}

// Drops any twin the texture still has and starts with a new one, so GL work posted afterwards
// goes to the new twin. The callers run it only when there is no twin.
bool Texture2D::initProxy() {
    releaseProxy();
    storeResState(kResNotSet);
    proxy_ = newProxy();
    if (!proxy_) return false;
    proxy_->setOwner(this);
    return true;
}

Texture2DProxy* Texture2D::newProxy() { return new Texture2DProxy(); }

void Texture2D::releaseProxy() {
    if (!proxy_) return;
    // The twin is handed over for release on the render thread. Clearing proxy_ afterwards makes
    // later postToTwin calls do nothing.
    proxy_->releaseOnRenderThreadAndClear(proxy_->ownerLink());
    proxy_ = nullptr;
}

// The twin's pointer is taken now, so work queued before releaseProxy still goes to the twin it
// was meant for. Without a twin the work is dropped silently.
void Texture2D::postToTwin(std::function<void(Texture2DProxy&)> work) {
    if (!proxy_) return;
    postRender([twin = proxy_, work = std::move(work)] { work(*twin); });
}

void Texture2D::applyUploadResult(int width, int height, TextureSize content, PixelFormat format, bool premultiplied,
                                  bool mipmaps, std::uint8_t sourceFormat) {
    setInfo(width, height, content, format, premultiplied, mipmaps, sourceFormat);
    // The share of the texture that the content covers: 100 pixels of content in a width of 128
    // give 0.78125. Zero sizes give 1 and avoid a division by zero.
    maxS_ = content.width > 0 && width > 0 ? content.width / static_cast<float>(width) : 1.0f;
    maxT_ = content.height > 0 && height > 0 ? content.height / static_cast<float>(height) : 1.0f;
}

bool Texture2D::initWithImage(Image* image, bool async) {
    return initWithImage(image, static_cast<PixelFormat>(getDefaultAlphaPixelFormat()), async);
}

// Without async, true means that the upload was posted and the fields were filled, not that GL has
// accepted the image. The caller must hold its own reference until this returns, because the
// render thread may drop the one taken here while the image is still being read below.
bool Texture2D::initWithImage(Image* image, PixelFormat format, bool async) {
    if (!proxy_ && !initProxy()) {
        logError("Texture2D::initWithImage initProxy Failed!");
        return false;
    }
    if (!image) {
        lastError_ = kTextureNoImage;
        return false;
    }
    // This reference belongs to the upload: uploadToTwin drops it, and the early exit below has to
    // drop it itself.
    image->retain();
    const std::uint8_t sourceFormat = static_cast<std::uint8_t>(image->getFileType());
    antialias_ = g_defaultAntialias;
    if (async) {
        uploadImageAsync(image, format, {});
        return true;
    }
    if (isLargerThanDevice(*image, "engine::Texture2D::initWithImage")) {
        image->release();
        return false;
    }
    setSourceImageFormat(sourceFormat);
    PixelFormat uploadFormat = uploadFormatFor(sourceFormat, format);
    // AUTO must be resolved here because this path publishes the format without hearing back from
    // the upload.
    if (uploadFormat == PixelFormat::AUTO || uploadFormat == PixelFormat::NONE) uploadFormat = image->getRenderFormat();
    const bool pot = powerOfTwo_;
    postToTwin([image, uploadFormat, pot, antialias = antialias_](Texture2DProxy& twin) {
        uploadToTwin(twin, image, uploadFormat, pot, antialias);
    });
    const int width = image->getWidth(), height = image->getHeight();
    // Predicts the size the upload will have: only uncompressed RGBA8888 or RGB888 images without
    // mipmaps are padded. A 100x60 image then counts as 128x64, with maxS_ 0.78125 and maxT_
    // 0.9375.
    const bool padded = pot && (uploadFormat == PixelFormat::RGBA8888 || uploadFormat == PixelFormat::RGB888) &&
                        !image->isCompressed() && image->getNumberOfMipmaps() <= 1;
    const int uploadWidth = padded ? nextPowerOfTwo(width) : width;
    const int uploadHeight = padded ? nextPowerOfTwo(height) : height;
    applyUploadResult(uploadWidth, uploadHeight, {static_cast<float>(width), static_cast<float>(height)}, uploadFormat,
                      image->hasPremultipliedAlpha(), image->getNumberOfMipmaps() > 1, sourceFormat);
    setResState(kResLoaded);
    return true;
}

// Takes over the caller's reference on the image and drops it on each path. The callback runs in a
// later game-thread task, except when no twin can be made: then it is called before this returns.
void Texture2D::uploadImageAsync(Image* image, PixelFormat format, std::function<void(bool)> done) {
    if (!proxy_ && !initProxy()) {
        image->release();
        if (done) done(false);
        return;
    }
    const std::uint8_t sourceFormat = static_cast<std::uint8_t>(image->getFileType());
    antialias_ = g_defaultAntialias;
    const int width = image->getWidth(), height = image->getHeight();
    // Provisional values from the image, so that the size can be asked for before the upload;
    // applyUploadResult replaces them afterwards.
    contentSize_ = {static_cast<float>(width), static_cast<float>(height)};
    pixelsWide_ = width;
    pixelsHigh_ = height;
    pixelFormat_ = uploadFormatFor(sourceFormat, image->getRenderFormat());
    mipmaps_ = image->getNumberOfMipmaps() > 1;
    sourceImageFormat_ = sourceFormat;
    premultiplied_ = image->hasPremultipliedAlpha();
    storeResState(kResLoading);
    // Keeps the texture alive while tasks hold a bare this. Either path below ends in one
    // release() that balances it.
    lruRetain();
    postRender([this, image, format, pot = powerOfTwo_, antialias = antialias_, done = std::move(done)]() mutable {
        // The twin may have been released since the task was posted. uploadToTwin will not run
        // then, so the image must be released here.
        if (!proxy_) {
            image->release();
            postGame([this, done = std::move(done)] {
                if (done) done(false);
                release();
            });
            return;
        }
        const UploadResult r = uploadToTwin(*proxy_, image, format, pot, antialias);
        postGame([this, r, done = std::move(done)] {
            applyUploadResult(r.width, r.height, r.content, r.format, r.premultiplied, r.mipmaps, r.sourceFormat);
            setResState(r.ok ? kResLoaded : kResFailed);
            if (done) done(r.ok);
            // Comes last because it may drop the final reference, after which no member may be
            // touched.
            release();
        });
    });
}

// Needs path_, which initWithFile sets before loading. The cache remover, when one is installed,
// gets the path and this texture, so that a failed texture can be taken out of its cache.
void Texture2D::failLoad() {
    setResState(kResFailed);
    if (g_cacheRemover) g_cacheRemover(path_, this);
}

// With async, true means only that the load was queued; its outcome appears later in the resource
// state. Without async the result tells whether the file was decoded and accepted for upload.
bool Texture2D::initWithFile(const std::string& path, PixelFormat format, bool lowRes, bool async) {
    path_ = path;
    if (!proxy_ && !initProxy()) {
        logError("Texture2D::initWithFile=[%s] initProxy Failed!", path.c_str());
        return false;
    }
    if (async) {
        loadImageAsync(path, lowRes, format);
        return true;
    }
    return loadImageSync(path, lowRes, format);
}

bool Texture2D::loadImageSync(const std::string& path, bool lowRes, PixelFormat format) {
    Director* director = Director::hasInstance() ? Director::getInstance() : nullptr;
    // Only the outermost load records itself: when an IO task is already being recorded, its flag
    // is left alone, and clearing it here would end that recording early.
    const bool record = director && director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    if (record) director->setRecordingIOTask(true);
    const bool premultiply = Configuration::getInstance()->isImageNeedPremultipliedAlpha();
    Image* image = loadImage(path, lowRes, premultiply, g_premultipliedOverride);
    bool ok = image != nullptr;
    if (!ok) {
        logResError(kSource, "engine::Texture2D::initWithFile", "ERROR_RES", path.c_str(), kResLoading,
                    "Texture2D::initWithFile:initWithImageFileThreadSafe Failed!");
    } else {
        ok = initWithImage(image, format, false);
        if (!ok)
            logResError(kSource, "engine::Texture2D::initWithFile", "ERROR_RES", path.c_str(), kResParsing,
                        "Texture2D::initWithFile: initWithImage Failed!");
        // initWithImage took its own reference for the upload, so this drops only the one from
        // loadImage.
        image->release();
    }
    if (record) {
        director->setRecordingIOTask(false);
        director->appendIOTaskMsg("Tex2D::initWithFile:" + path + "\n");
    }
    if (!ok) {
        failLoad();
        return false;
    }
    setResState(kResLoaded);
    return true;
}

// Goes through three threads: the load worker decodes, the render thread uploads, and the game
// thread stores the result. Nothing but the final game-thread task writes the size and state, so
// readers there never see half a result.
void Texture2D::loadImageAsync(const std::string& path, bool lowRes, PixelFormat format) {
    // Balanced by the single release() at the end of either the success or the failure task.
    lruRetain();
    antialias_ = g_defaultAntialias;
    const bool premultiply = Configuration::getInstance()->isImageNeedPremultipliedAlpha();
    ThreadTasks* worker = ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker);
    // Shared by both early exits, on the worker and on the render thread; it moves to the game
    // thread because failLoad changes the state and may call the cache remover.
    auto onFailure = [this] {
        postGame([this] {
            failLoad();
            release();
        });
    };
    // The settings are copied into the task, so the worker does not read globals or members that
    // the game thread may change meanwhile.
    worker->enqueue([this, path, lowRes, format, premultiply, override = g_premultipliedOverride, pot = powerOfTwo_,
                     antialias = antialias_, onFailure] {
        Image* image = loadImage(path, lowRes, premultiply, override);
        if (!image) {
            onFailure();
            return;
        }
        postRender([this, image, format, pot, antialias, onFailure] {
            if (!proxy_) {
                image->release();
                onFailure();
                return;
            }
            const UploadResult r = uploadToTwin(*proxy_, image, format, pot, antialias);
            postGame([this, r] {
                if (r.ok) {
                    applyUploadResult(r.width, r.height, r.content, r.format, r.premultiplied, r.mipmaps,
                                      r.sourceFormat);
                    setResState(kResLoaded);
                } else {
                    failLoad();
                }
                release();
            });
        });
    });
}

// The task keeps only the data pointer, so the buffer must stay valid until the render thread has
// run it. The fields are set and true is returned without waiting for the upload.
bool Texture2D::initWithData(const void* data, std::size_t length, PixelFormat format, int width, int height,
                             TextureSize contentSize) {
    if (!proxy_ && !initProxy()) {
        logError("Texture2D::initWithData initProxy Failed!");
        return false;
    }
    antialias_ = g_defaultAntialias;
    postToTwin([data, length, format, width, height, antialias = antialias_](Texture2DProxy& twin) {
        twin.setAntialias(antialias);
        MipmapInfo level{static_cast<std::uint8_t*>(const_cast<void*>(data)), length};
        twin.initWithMipmaps(&level, 1, format, width, height);
    });
    applyUploadResult(width, height, {static_cast<float>(width), static_cast<float>(height)}, format, false, false,
                      sourceImageFormat_);
    // The given content size counts only in power-of-two mode, where the data may be larger than
    // the picture in it: 90 of 128 pixels give maxS_ 0.703125. Otherwise the content is the full
    // width and height.
    if (powerOfTwo_) {
        contentSize_ = contentSize;
        maxS_ = width > 0 ? contentSize.width / static_cast<float>(width) : 1.0f;
        maxT_ = height > 0 ? contentSize.height / static_cast<float>(height) : 1.0f;
    }
    setResState(kResLoaded);
    return true;
}

// Records the size and format only: no GL work is posted, and maxS_ and maxT_ stay as they were.
void Texture2D::initWithFormatAndSize(PixelFormat format, int width, int height) {
    contentSize_ = {static_cast<float>(width), static_cast<float>(height)};
    pixelsWide_ = width;
    pixelsHigh_ = height;
    pixelFormat_ = format;
}

// Makes a 1x1 white texture, either by sharing the renderer's white twin or by uploading one white
// texel to its own.
bool Texture2D::initAsDummy(Texture2DProxy* rendererWhite) {
    if (!proxy_ && !initProxy()) return false;
    initWithFormatAndSize(PixelFormat::RGBA8888, 1, 1);
    maxS_ = maxT_ = 1.0f;
    if (rendererWhite) {
        // The twin made above is not needed when sharing, and it must be released before proxy_ is
        // overwritten or it would be lost.
        releaseProxy();
        proxy_ = rendererWhite;
        postRender([this, rendererWhite] {
            // Takes a reference for this texture, on the render thread where twins are also
            // released.
            rendererWhite->retain();
            rendererWhite->setOwner(this);
        });
    } else {
        postToTwin([](Texture2DProxy& twin) {
            static const std::uint8_t kWhite[4] = {255, 255, 255, 255};
            MipmapInfo level{const_cast<std::uint8_t*>(kWhite), sizeof kWhite};
            if (!twin.initWithMipmaps(&level, 1, PixelFormat::RGBA8888, 1, 1)) return;
            TexParams params{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
            twin.setTexParameters(params);
        });
    }
    setResState(kResLoaded);
    return true;
}

void Texture2D::setInfo(int width, int height, TextureSize contentSize, PixelFormat format, bool premultiplied,
                        bool mipmaps, std::uint8_t sourceImageFormat) {
    pixelsWide_ = width;
    pixelsHigh_ = height;
    contentSize_ = contentSize;
    pixelFormat_ = format;
    premultiplied_ = premultiplied;
    mipmaps_ = mipmaps;
    sourceImageFormat_ = sourceImageFormat;
}

// Set on both sides, so that the game thread's answer and the twin's agree once the task has run.
void Texture2D::setSourceImageFormat(std::uint8_t format) {
    sourceImageFormat_ = format;
    postToTwin([format](Texture2DProxy& twin) { twin.setSourceImageFormat(format); });
}

// Copies what the twin holds into the fields and marks the texture loaded. Unlike
// applyUploadResult it leaves maxS_ and maxT_ alone.
void Texture2D::takeTwinResult(const Texture2DProxy& twin, bool premultiplied, bool mipmaps) {
    setInfo(twin.getPixelsWide(), twin.getPixelsHigh(), twin.getContentSize(), twin.getPixelFormat(), premultiplied,
            mipmaps, twin.getSourceImageFormat());
    setResState(kResLoaded);
}

// With mipmaps, a plain minification filter is changed to its mipmap form, as GL_LINEAR to
// GL_LINEAR_MIPMAP_NEAREST, because GL ignores the smaller levels otherwise. A linear filter also
// raises antialias_; a nearest one leaves it unchanged.
void Texture2D::setTexParameters(const TexParams& params) {
    TexParams copy = params;
    if (!mipmaps_) {
        if (copy.minFilter == GL_LINEAR || copy.minFilter == GL_LINEAR_MIPMAP_NEAREST) antialias_ = true;
    } else if (copy.minFilter == GL_LINEAR) {
        copy.minFilter = GL_LINEAR_MIPMAP_NEAREST;
        antialias_ = true;
    } else if (copy.minFilter == GL_NEAREST) {
        copy.minFilter = GL_NEAREST_MIPMAP_NEAREST;
    } else if (copy.minFilter == GL_LINEAR_MIPMAP_NEAREST) {
        antialias_ = true;
    }
    postToTwin([copy](Texture2DProxy& twin) mutable { twin.setTexParameters(copy); });
}

void Texture2D::setAliasTexParameters() {
    // antialias_ already tells what was last asked for, so a repeated call posts no task.
    if (!antialias_) return;
    antialias_ = false;
    postToTwin([](Texture2DProxy& twin) {
        twin.setAntialias(false);
        twin.updateMinMaxFilterParameters();
    });
}

void Texture2D::setAntiAliasTexParameters() {
    if (antialias_) return;
    antialias_ = true;
    postToTwin([](Texture2DProxy& twin) {
        twin.setAntialias(true);
        twin.updateMinMaxFilterParameters();
    });
}

void Texture2D::generateMipmap() {
    // Set at once, so that a setTexParameters call made before the task runs already picks mipmap
    // filters.
    mipmaps_ = true;
    postToTwin([](Texture2DProxy& twin) {
        GL::bindTexture2DForUpdate(twin.getName());
        glGenerateMipmap(GL_TEXTURE_2D);
        glHint(GL_GENERATE_MIPMAP_HINT, GL_FASTEST);
        // The new levels are sampled only with a mipmap filter. The choice follows the twin's own
        // flag, which matches the tasks run so far.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        twin.isAntialias() ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
        // glGetError can stall the driver, so it is asked only when debug checks are on.
        if (isDebugCheckEnabled())
            if (GLenum error = glGetError())
                logGLError("OpenGL error 0x%04X in %s %s %d\n", error, kSource, "engine::Texture2D::generateMipmap",
                           __LINE__);
    });
}

void Texture2D::setTexCompareFunc() {
    postToTwin([](Texture2DProxy& twin) {
        GL::bindTexture2DForUpdate(twin.getName());
        // Sampling then returns the result of a depth comparison instead of the stored depth; with
        // GL_LEQUAL it passes when the reference is not greater than the texel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    });
}

// Converts pixels to design units: 200 pixels at a scale factor of 2 give 100. The stored
// contentSize_ stays in pixels, and a factor of zero or less returns it unscaled.
TextureSize Texture2D::getContentSize() const {
    const float scale = Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
    if (scale <= 0) return contentSize_;
    return {contentSize_.width / scale, contentSize_.height / scale};
}

// AUTO, NONE and formats missing from the table give 0, so callers must not divide by the result
// unchecked.
int Texture2D::getBitsPerPixelForFormat(PixelFormat format) {
    if (format == PixelFormat::AUTO || format == PixelFormat::NONE) return 0;
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    return info ? info->bpp : 0;
}

void Texture2D::setUsageType(int type, bool force) {
    // The first non-zero type sticks, so code that shares a texture cannot relabel it unless it
    // forces the change.
    if (usageType_ == 0 || force) usageType_ = type;
}

}  // namespace engine

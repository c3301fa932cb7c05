/*
 * Renders a string to a bitmap and uploads it as a texture, either at once or as a chain across
 * three threads. Both ways share the rendering step, which hands over a malloc'd buffer that has
 * to be freed after the upload. In the asynchronous chain a worker renders, the render thread
 * uploads and frees, and the game thread records size and state. The texture is retained before
 * the chain starts and released in its last step, whether it worked or not.
 */
#include "engine/renderer/TextureText.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine/renderer/TextureText";
constexpr int kUsageLabel = 2;
constexpr auto kNoSourceFormat = static_cast<std::uint8_t>(Image::Format::UNKNOWN);

// Either may be null; rendering then fails like an unrenderable text.
TextBitmapRenderer* g_gameRenderer = nullptr;
TextBitmapRenderer* g_workerRenderer = nullptr;
bool g_compressToRGBA4444 = true;

// Pixels ready to upload: taken over from the bitmap, converted when the formats differ.
struct TextPixels {
    std::uint8_t* data = nullptr;  // malloc'd
    std::size_t length = 0;
    int width = 0, height = 0;
    PixelFormat format = PixelFormat::RGBA4444;
    bool premultiplied = false;
};

// A device limit of 0 or less counts as unknown and lets any size through.
bool tooLarge(const TextBitmap& bitmap, const char* function) {
    const int max = Configuration::getInstance()->getMaxTextureSize();
    if (max <= 0 || (bitmap.width <= max && bitmap.height <= max)) return false;
    logResError(kSource, function, "ERROR_RES", "", kResOther,
                "WARNING: Text Image (%u x %u) is bigger than the supported %u x %u", bitmap.width, bitmap.height, max,
                max);
    return true;
}

// Renders and converts; false when there is nothing to upload.
bool renderText(TextBitmapRenderer* renderer, const std::string& text, const FontDefinition& definition,
                int alignment, PixelFormat format, const char* function, TextPixels& out) {
    TextBitmap bitmap;
    if (!renderer || !renderer->render(text, definition, alignment, bitmap) || !bitmap.data || bitmap.width <= 0 ||
        bitmap.height <= 0 || tooLarge(bitmap, function))
        return false;
    const bool full = Configuration::getInstance()->supports32bpp();
    // A 100 x 20 bitmap must bring at least 8000 bytes at 32 bits per pixel or 4000 at 16; a
    // shorter one is refused before anything reads past its end.
    const std::size_t needed = static_cast<std::size_t>(bitmap.width) * bitmap.height * (full ? 4 : 2);
    if (bitmap.length < needed) return false;
    out.width = bitmap.width;
    out.height = bitmap.height;
    out.premultiplied = bitmap.premultiplied;
    // The bitmap is already RGBA4444 here, so it is copied as it is and the requested format is
    // ignored.
    if (!full) {
        out.format = PixelFormat::RGBA4444;
        out.length = needed;
        out.data = static_cast<std::uint8_t*>(std::malloc(needed));
        if (!out.data) return false;
        std::memcpy(out.data, bitmap.data.get(), needed);
        return true;
    }
    std::uint8_t* converted = nullptr;
    out.format = convertDataToFormat(bitmap.data.get(), needed, PixelFormat::RGBA8888, format, &converted, &out.length);
    // The conversion may hand back its input. That buffer belongs to bitmap and dies with it on
    // return, while the consumer calls std::free, so it is copied into malloc'd memory.
    if (converted == bitmap.data.get()) {
        converted = static_cast<std::uint8_t*>(std::malloc(needed));
        if (!converted) return false;
        std::memcpy(converted, bitmap.data.get(), needed);
    }
    out.data = converted;
    return out.data != nullptr;
}

// Freed by a render task rather than at once, because the upload may still have to read the bytes
// there.
void freeAfterUpload(std::uint8_t* data) {
    ThreadTaskManager::getInstance()->postRenderTask([data] { std::free(data); });
}

}  // namespace

void setTextBitmapRenderers(TextBitmapRenderer* gameThread, TextBitmapRenderer* worker) {
    g_gameRenderer = gameThread;
    g_workerRenderer = worker;
}

std::map<std::string, std::string>& textureFontNameMap() {
    static std::map<std::string, std::string> names;
    return names;
}

void setIsLabelCompressToRGBA4444(bool compress) { g_compressToRGBA4444 = compress; }
bool isLabelCompressToRGBA4444() { return g_compressToRGBA4444; }

// Vertical goes in the high digit and horizontal in the low: right (2) and top (0) give 0x10 | 0x2
// = 0x12.
int textAlignmentCode(int horizontal, int vertical) {
    static const int kRows[3] = {0x10, 0x30, 0x20};
    if (vertical < 0 || vertical > 2) return -1;
    const int column = horizontal == 0 ? 0x1 : horizontal == 1 ? 0x3 : 0x2;
    return kRows[vertical] | column;
}

bool initTextureWithString(Texture2D& texture, const std::string& text, const FontDefinition& definition,
                           bool async) {
    // The twin must exist before the asynchronous job, which fetches it on the worker.
    if (!texture.getProxy() && !texture.initProxy()) return false;
    const int alignment = textAlignmentCode(definition.horizontalAlignment, definition.verticalAlignment);
    // Refused before the usage type or the load state is touched, so the texture is not marked
    // failed.
    if (text.empty() || alignment < 0) return false;
    const PixelFormat format = g_compressToRGBA4444 ? PixelFormat::RGBA4444
                                                    : static_cast<PixelFormat>(Texture2D::getDefaultAlphaPixelFormat());
    FontDefinition scaled = definition;
    const float scale = Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
    // Truncated to a whole number: 15 at scale 1.5 is 22.5 and becomes 22.
    scaled.fontSize = static_cast<int>(definition.fontSize * scale);
    scaled.dimensionWidth *= scale;
    scaled.dimensionHeight *= scale;
    scaled.strokeSize *= scale;
    scaled.shadowEnabled = false;
    // Replacement goes first, so the renderer resolves the replaced name to a file.
    const auto& names = textureFontNameMap();
    if (const auto it = names.find(scaled.fontName); it != names.end()) scaled.fontName = it->second;
    TextBitmapRenderer* renderer = async ? g_workerRenderer : g_gameRenderer;
    if (renderer) scaled.fontName = renderer->fontPath(scaled.fontName);
    texture.setUsageType(kUsageLabel, true);

    if (!async) {
        LoadRecord record("Tex2D::initWithStr:" + text + "\n");
        TextPixels pixels;
        const bool rendered =
            renderText(renderer, text, scaled, alignment, format, "engine::Texture2D::initWithString", pixels);
        const TextureSize size{static_cast<float>(pixels.width), static_cast<float>(pixels.height)};
        if (!rendered || !texture.initWithData(pixels.data, pixels.length, pixels.format, pixels.width, pixels.height,
                                               size)) {
            // The pointer is null when rendering failed, which std::free accepts.
            std::free(pixels.data);
            texture.setResState(Texture2D::kResFailed);
            return false;
        }
        freeAfterUpload(pixels.data);
        // Size and format go in before the state says loaded, so code that reacts to the state
        // finds them set.
        texture.setInfo(pixels.width, pixels.height, size, pixels.format, pixels.premultiplied, false, kNoSourceFormat);
        texture.setResState(Texture2D::kResLoaded);
        return true;
    }

    texture.lruRetain();  // until the game-thread completion
    Texture2D* target = &texture;
    // Read on the calling thread and captured, so a later change of the default does not reach a
    // job already queued.
    const bool antialias = Texture2D::isDefaultAntialias();
    auto job = [target, text, scaled, format, alignment, antialias, renderer] {
        auto pixels = std::make_shared<TextPixels>();
        if (!renderText(renderer, text, scaled, alignment, format, "engine::Texture2D::initWithString", *pixels)) {
            std::free(pixels->data);
            getGameScheduler()->performFunctionInGameThread([target] {
                target->setResState(Texture2D::kResFailed);
                target->release();
            });
            return;
        }
        Texture2DProxy* twin = target->getProxy();
        // The struct is shared with the completion below, which needs its dimensions after the
        // pixels are freed.
        ThreadTaskManager::getInstance()->postRenderTask([twin, target, pixels, antialias] {
            twin->setAntialias(antialias);
            MipmapInfo level{pixels->data, pixels->length};
            const bool ok = twin->initWithMipmaps(&level, 1, pixels->format, pixels->width, pixels->height);
            if (!ok) logError("ERROR: initWithString: Async initWithData failed!");
            std::free(pixels->data);
            pixels->data = nullptr;
            getGameScheduler()->performFunctionInGameThread([target, pixels, ok] {
                if (ok) {
                    const TextureSize size{static_cast<float>(pixels->width), static_cast<float>(pixels->height)};
                    target->setInfo(pixels->width, pixels->height, size, pixels->format, pixels->premultiplied,
                                    false, kNoSourceFormat);
                }
                target->setResState(ok ? Texture2D::kResLoaded : Texture2D::kResFailed);
                target->release();
            });
        });
    };
    // From here true means only that the job is queued; the outcome shows in the texture's state.
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->enqueue(std::move(job));
    return true;
}

}  // namespace engine

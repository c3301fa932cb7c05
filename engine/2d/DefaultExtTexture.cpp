/*
 * Loads a texture from a path that may stand for two files, one with the default extension and one
 * as the main candidate. Both entry points go through begin(), which resolves the names, answers
 * from the texture cache if it can and otherwise makes an empty texture. The synchronous load
 * decodes and uploads before it returns. The asynchronous one returns the texture at once, decodes
 * in a task and finishes in completeAsync(), with a shared AsyncLoad carrying the state between
 * the steps.
 */
#include "engine/2d/DefaultExtTexture.h"

#include <memory>

#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAsync.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "files/TextureExtension.h"

namespace engine::GlobalFunc {
namespace {

constexpr const char* kSource = "Utils\\GlobalFunc";

// Full paths of the candidates, empty where the file does not exist; the default-extension one
// is tried first.
struct Resolved {
    std::string withDefaultExt;
    std::string main;

    bool none() const { return withDefaultExt.empty() && main.empty(); }
    // Looks under both keys before any decoding, so a cached main file is used even when an
    // uncached default-extension file exists.
    Texture2D* cached() const {
        TextureCache* cache = TextureCache::getInstance();
        for (const std::string* path : {&withDefaultExt, &main})
            if (!path->empty())
                if (Texture2D* texture = cache->getTextureForKey(*path)) return texture;
        return nullptr;
    }
    // Decodes the first candidate that decodes; answers its path, or empty with a null image.
    std::string decode(Image*& image, bool lowRes, bool premultiply) const {
        // A file that exists but does not decode gives way to the next one. The image returned
        // carries one reference, which passes to the caller.
        for (const std::string* path : {&withDefaultExt, &main}) {
            if (path->empty()) continue;
            auto* candidate = new Image();
            if (candidate->initWithImageFileThreadSafe(*path, lowRes, premultiply, 0)) {
                image = candidate;
                return *path;
            }
            candidate->release();
        }
        image = nullptr;
        return {};
    }
};

// Absolute names resolve as they stand, so existence is checked here.
std::string existing(const std::string& name) {
    if (name.empty()) return {};
    std::string full = GetFullPath(name);
    return full.empty() || !FileUtils::getInstance()->isFileExist(full) ? std::string() : full;
}

Resolved resolve(const std::string& path) {
    const TextureCandidates names = textureCandidates(path);
    return {existing(names.withDefaultExt), existing(names.main)};
}

bool isUsingLowRes() { return SpriteFrameCache::getInstance()->isUsingLowRes(); }
bool premultiplies() { return Configuration::getInstance()->isImageNeedPremultipliedAlpha(); }

Texture2D* newTexture() {
    auto* texture = new Texture2D();
    // The texture still has its first reference here, so a failure releases it directly;
    // autorelease comes only after success.
    if (!texture->initProxy()) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

// The steps both loads start with: false with the answer (null, or the cached texture) when
// nothing is to be loaded, else true with the candidates and a new texture.
bool begin(const std::string& path, const char* function, Resolved& candidates, Texture2D*& texture) {
    // Three cases answer false: no file exists (null, logged), a texture is cached (that texture),
    // or a new one cannot be made (null). Callers can therefore return texture as it stands.
    candidates = resolve(path);
    if (candidates.none()) {
        logResError(kSource, function, "ERROR_RES", path.c_str(), kResLoading, "%s: file not found!", function);
        texture = nullptr;
        return false;
    }
    texture = candidates.cached();
    if (texture) return false;
    texture = newTexture();
    return texture != nullptr;
}

// Filled on the calling thread before the task is queued. The decode step then writes image and
// decoded, and the completion reads them, so the steps must not overlap.
struct AsyncLoad {
    std::string requested;
    Texture2D* texture = nullptr;  // retained until the load ends
    Resolved candidates;
    int pixelFormat = 0;
    bool lowRes = false;
    bool premultiply = true;
    Image* image = nullptr;
    std::string decoded;
};

// Clears the keys that did not supply the image. If both files exist and only the main one
// decodes, the default-extension key goes and the main key stays; if none decodes, decoded is
// empty and both go.
void dropOtherCandidate(const AsyncLoad& load) {
    for (const std::string* path : {&load.candidates.withDefaultExt, &load.candidates.main})
        if (!path->empty() && *path != load.decoded) TextureCache::getInstance()->removeTextureForKeyIfHolds(*path, load.texture);
}

void completeAsync(const std::shared_ptr<AsyncLoad>& load) {
    Texture2D* texture = load->texture;
    // No candidate decoded. The texture is marked failed and its keys are dropped, so a later
    // request starts a new load instead of finding this one.
    if (!load->image) {
        texture->setResState(Texture2D::kResFailed);
        TextureCache::getInstance()->removeTextureForKeyIfHolds(load->requested, texture);
        dropOtherCandidate(*load);
        logErrorDebug("Engine: ERROR: LoadTextureWithDefaultExtAsync: failed to load image:%s", load->requested.c_str());
        texture->release();
        return;
    }
    // The pointer leaves the load here, so the callback below, which keeps the load alive, no
    // longer reaches the image.
    Image* image = std::exchange(load->image, nullptr);
    texture->uploadImageAsync(image, static_cast<PixelFormat>(load->pixelFormat), [load](bool ok) {
        Texture2D* texture = load->texture;
        if (ok) {
            texture->setPath(load->decoded);
        } else {
            logResError(kSource, "LoadTextureWithDefaultExtAsyncUpload", "ERROR_RES", "", kResOther,
                        "LoadTextureWithDefaultExtAsync: Couldn't create texture err=%d,name:%s!",
                        texture->getLastError(), load->decoded.c_str());
            texture->setResState(Texture2D::kResFailed);
            // dropOtherCandidate() spares the decoded key, so a failed upload has to remove that
            // one itself.
            TextureCache::getInstance()->removeTextureForKeyIfHolds(load->decoded, texture);
        }
        dropOtherCandidate(*load);
        // Gives back the load's reference. It comes last because the texture may be gone
        // afterwards.
        texture->release();
    });
}

}  // namespace

Texture2D* LoadTextureWithDefaultExt(const std::string& path) {
    Resolved candidates;
    Texture2D* texture = nullptr;
    if (!begin(path, "LoadTextureWithDefaultExt", candidates, texture)) return texture;
    const int pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    Director* director = Director::getInstance();
    // If an I/O recording is already running, this load leaves it alone, so the outer one is not
    // ended early.
    const bool record = director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    if (record) director->setRecordingIOTask(true);
    Image* image = nullptr;
    const std::string key = candidates.decode(image, isUsingLowRes(), premultiplies());
    // Only a texture that was decoded and uploaded enters the cache. A failed one is still
    // returned, marked kResFailed, so a non-null result does not prove success.
    if (image && texture->initWithImage(image, static_cast<PixelFormat>(pixelFormat), false)) {
        texture->setPath(key);
        texture->setResState(Texture2D::kResLoaded);
        TextureCache::getInstance()->addUserTexture(texture, key);
    } else {
        texture->setResState(Texture2D::kResFailed);
    }
    if (image) image->release();
    if (record) {
        director->setRecordingIOTask(false);
        // The key is empty when nothing decoded, and the message then ends after the colon.
        director->appendIOTaskMsg("LoadTextureWithDefaultExt:" + key + "\n");
    }
    return texture;
}

// The pixel format counts for the request that starts the load; one answered from the cache gets
// the texture as it is.
Texture2D* LoadTextureWithDefaultExtAsync(const std::string& path, int pixelFormat) {
    Resolved candidates;
    Texture2D* texture = nullptr;
    if (!begin(path, "LoadTextureWithDefaultExtAsync", candidates, texture)) return texture;
    // The new texture is autoreleased, so without this reference it could be gone before the
    // decode ends.
    texture->lruRetain();  // the load's reference
    texture->setResState(Texture2D::kResLoading);
    TextureCache* cache = TextureCache::getInstance();
    // Registered before decoding and under each existing path, so a second request in the meantime
    // shares this texture instead of loading again. Which file will decode is not yet known.
    for (const std::string* key : {&candidates.withDefaultExt, &candidates.main})
        if (!key->empty()) cache->addUserTexture(texture, *key);
    auto load = std::make_shared<AsyncLoad>();
    load->requested = path;
    load->texture = texture;
    load->candidates = std::move(candidates);
    load->pixelFormat = pixelFormat;
    // Both settings are read now, on the calling thread, so that the decode task does not touch
    // the singletons and a later change does not affect this load.
    load->lowRes = isUsingLowRes();
    load->premultiply = premultiplies();
    auto decode = [load] { load->decoded = load->candidates.decode(load->image, load->lowRes, load->premultiply); };
    // Each lambda holds the shared load, which therefore lives until the last step is done.
    enqueueTextureDecode(std::move(decode), [load] { completeAsync(load); }, false);
    return texture;
}

}  // namespace engine::GlobalFunc

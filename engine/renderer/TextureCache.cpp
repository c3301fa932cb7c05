/*
 * Maps keys to shared textures and runs the loads that fill them. A load first resolves its path
 * to a full path, looks in the map, and on a miss stores a new texture before its pixels exist, so
 * a second request meanwhile finds the same one. Synchronous loads finish inside addImageEX;
 * addImageAsyncTextureSync sends a request through a worker decode and back to
 * completeAsyncRequest. Each non-null entry owns one reference, which the remove methods give back
 * after erasing the entry. When eviction is on, insert also reports the texture to
 * TextureCacheLru.
 */
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCacheLru.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kSource = "CCTextureCache";
constexpr int kPurgeTextures = 16;
// Sizes the totals in dumpTextureMemInfo, which accepts usage types 0 to 16 and skips others.
constexpr int kUsageTypeCount = 17;

// Set by getInstance and cleared by the purge step or the destructor. Late callbacks test it for
// null before they touch the cache.
TextureCache* g_cache = nullptr;

std::string fullPathOf(const std::string& path) { return FileUtils::getInstance()->fullPathForFilename(path); }

// A failed load removes its entry only while the entry is still the failing texture: an entry
// that holds another texture (newer, loading, or failed on its own) is left alone.
void removeFailedTexture(const std::string& key, const Texture2D* texture) {
    // A load can fail after the purge, when there is no cache left to correct.
    if (g_cache) g_cache->removeTextureForKeyIfHolds(key, texture);
}

}  // namespace

// State of one addImageAsyncTextureSync load. The game thread fills it before queueing, the decode
// step writes only image and loadSuccess, and finishAsyncRequest deletes it.
struct TextureCache::AsyncRequest {
    std::string fullPath;
    TextureCallback callback;
    Image* image = nullptr;
    bool loadSuccess = false;
    Texture2D* target = nullptr;  // retained by the request
    int pixelFormat = 0;
    bool lowRes = false;
    bool premultiply = true;
};

TextureCache* TextureCache::getInstance() {
    if (g_cache) return g_cache;
    g_cache = new TextureCache();
    TextureCache* cache = g_cache;
    // The step compares the cache it was registered for with the current one, so it does nothing
    // once that cache has been replaced. The global is cleared before the textures go, so code
    // that runs during their release finds no current cache.
    addDirectorPurgeStep(kPurgeTextures, "texture cache", [cache](bool) {
        if (g_cache != cache) return;
        g_cache = nullptr;
        cache->removeAllTextures();
        cache->release();
    });
    return g_cache;
}

TextureCache::TextureCache() {
    Texture2D::setCacheRemover(&removeFailedTexture);
    // A cache made again after the director's purge keeps eviction on.
    if (TextureCacheLru* lru = TextureCacheLru::get()) lru->attach(*this);
}

TextureCache::~TextureCache() {
    // Covers a cache destroyed by a route other than the purge step, which has already cleared the
    // global.
    if (g_cache == this) g_cache = nullptr;
    removeAllTextures();
}

std::string TextureCache::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof text, "<TextureCache | Number of textures = %d>", static_cast<int>(textures_.size()));
    return text;
}

// The key as passed is tried first, so user keys that are not files, such as the white texture's,
// are found without a path lookup. Returns end() when neither form matches.
std::unordered_map<std::string, Texture2D*>::iterator TextureCache::findEntry(const std::string& key) {
    auto found = textures_.find(key);
    if (found != textures_.end()) return found;
    const std::string full = fullPathOf(key);
    return full.empty() ? textures_.end() : textures_.find(full);
}

// Takes no reference and releases no texture it overwrites. The caller must supply the entry's
// reference and must first have removed a live texture stored under the key.
void TextureCache::insert(const std::string& key, Texture2D* texture) {
    textures_[key] = texture;
    if (TextureCacheLru* lru = TextureCacheLru::get()) lru->track(texture, key);
}

Texture2D* TextureCache::addImage(const std::string& path, bool async) {
    return addImageEX(path, Texture2D::getDefaultAlphaPixelFormat(), false, false, async);
}

// Returns the cached texture when it suits the request, otherwise replaces it. The result is
// borrowed: the caller must retain it to keep it beyond the autorelease pool and the cache entry.
Texture2D* TextureCache::addImageEX(const std::string& path, int pixelFormat, bool powerOfTwo, bool lowRes,
                                    bool async) {
    const std::string key = fullPathOf(path);
    if (key.empty()) {
        logResError(kSource, "engine::TextureCache::addImageEX", "ERROR_RES", path.c_str(), kResLoading,
                    "addImageEX texture file not exist!");
        return nullptr;
    }
    auto found = textures_.find(key);
    if (found != textures_.end() && found->second) {
        Texture2D* cached = found->second;
        // An async caller accepts a texture in any load state, but a synchronous one needs the
        // pixels now. A synchronous request that meets a texture still loading therefore drops
        // that entry and loads a new texture. Pixel format and lowRes are not compared, so a
        // cached texture may differ from the request in both.
        const bool usable = async || cached->getResState() == Texture2D::kResLoaded;
        if (usable && (!powerOfTwo || cached->isPowerOfTwo())) return cached;
        textures_.erase(found);
        cached->release();  // holders of the old texture keep it
    }
    auto* texture = new Texture2D();
    // The creation reference goes to the pool, so the early return after a failed load needs no
    // release here.
    texture->autorelease();
    texture->setPowerOfTwo(powerOfTwo);
    texture->lruRetain();  // the entry's reference
    // The entry must exist before the load starts, because a failure removes it by key and
    // texture.
    insert(key, texture);
    // A failing load takes its entry out itself (through the cache remover).
    if (!texture->initWithFile(key, static_cast<PixelFormat>(pixelFormat), lowRes, async)) {
        logResError(kSource, "engine::TextureCache::addImageEX", "ERROR_RES", key.c_str(), kResLoading,
                    "Couldn't create texture for file in TextureCache!");
        return nullptr;
    }
    return texture;
}

// The key is used exactly as given, without becoming a full path. An existing entry wins and the
// image is then ignored.
Texture2D* TextureCache::addImageFromImage(Image* image, const std::string& key, int pixelFormat) {
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second;
    if (pixelFormat == -1) pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    auto* texture = new Texture2D();
    texture->initWithImage(image, static_cast<PixelFormat>(pixelFormat), isAsyncEnabled());
    insert(key, texture);  // the entry keeps the creation reference
    return texture;
}

// When the key is taken, the texture already stored is returned and the one passed in is neither
// stored nor retained. Callers that care must use the return value.
Texture2D* TextureCache::addUserTexture(Texture2D* texture, const std::string& key) {
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second;
    if (!texture) {
        logError("Engine: Couldn't add userTexture in TextureCache for key:%s", key.c_str());
        return nullptr;
    }
    insert(key, texture);
    // The entry takes its own reference; the caller's stays with the caller.
    texture->lruRetain();
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    // The cast is needed only because findEntry returns a mutable iterator. Nothing is changed
    // here.
    auto* self = const_cast<TextureCache*>(this);
    auto found = self->findEntry(key);
    return found == textures_.end() ? nullptr : found->second;
}

// Scans the whole map, so the cost grows with the number of entries. Returns an empty string when
// the texture is not cached.
std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    for (const auto& [key, cached] : textures_)
        if (cached == texture) return key;
    return {};
}

Texture2D* TextureCache::getWhite2x2Texture() {
    if (Texture2D* white = getTextureForKey(kWhiteTextureKey)) return white;
    auto* texture = new Texture2D();
    texture->autorelease();
    texture->initWithFile("", PixelFormat::AUTO, false, isAsyncEnabled());  // an empty path: 2 x 2 opaque white
    addUserTexture(texture, kWhiteTextureKey);
    return texture;
}

Texture2D* TextureCache::getDummyTexture() {
    if (Texture2D* dummy = getTextureForKey(kDummyTextureKey)) return dummy;
    auto* texture = new Texture2D();
    // On failure the pool frees the texture. Nothing has been stored yet, so the next call tries
    // again.
    texture->autorelease();
    // The renderer's white twin lives on the render thread, so the dummy makes its own.
    if (!texture->initAsDummy(nullptr)) return nullptr;
    addUserTexture(texture, kDummyTextureKey);
    return texture;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto found = findEntry(key);
    if (found == textures_.end()) return;
    Texture2D* texture = found->second;
    // The key may be a reference to the entry's own string, as when removeTextureForKeyIfHolds
    // calls this, so it must not be read after the erase. Releasing last means a texture that dies
    // here is no longer in the map.
    textures_.erase(found);
    if (texture) texture->release();
}

void TextureCache::removeTextureForKeyIfHolds(const std::string& key, const Texture2D* texture) {
    auto found = findEntry(key);
    if (found != textures_.end() && found->second == texture) removeTextureForKey(found->first);
}

// A count of 1 means that only the entry holds the texture. One just made by addImageEX also has a
// pending pool reference, so its count is at least 2 and it survives until the pool drains.
void TextureCache::removeUnusedTextures() {
    for (auto entry = textures_.begin(); entry != textures_.end();) {
        Texture2D* texture = entry->second;
        if (texture && texture->getReferenceCount() == 1) {
            entry = textures_.erase(entry);
            texture->release();
        } else {
            ++entry;
        }
    }
}

void TextureCache::removeAllTextures() {
    std::unordered_map<std::string, Texture2D*> textures;
    // Swapping first leaves the member map empty while textures are released, so a call back into
    // the cache cannot disturb this loop.
    textures.swap(textures_);
    for (auto& [key, texture] : textures)
        if (texture) texture->release();
}

// Fills the existing texture object again, so holders see the new pixels without fetching it
// again. If the file cannot be decoded, the texture is left as it was.
void TextureCache::reloadTextureForKey(const std::string& key) {
    Texture2D* texture = getTextureForKey(key);
    if (!texture) return;
    Director* director = Director::getInstance();
    // Recording starts only if no outer operation is already recording, and only the call that
    // started it ends it.
    const bool record = director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    if (record) director->setRecordingIOTask(true);
    auto* image = new Image();
    if (image->initWithImageFile(key, false, true)) texture->initWithImage(image, texture->getPixelFormat(), false);
    image->release();
    if (record) {
        director->setRecordingIOTask(false);
        director->appendIOTaskMsg("TexCache:reloadTexForKey:" + key + "\n");
    }
}

// Works like reloadTextureForKey but decodes on the load worker. The job's reference keeps the
// texture alive even if its entry is removed meanwhile.
void TextureCache::reloadTextureForKeyAsync(const std::string& key) {
    Texture2D* texture = getTextureForKey(key);
    if (!texture) return;
    texture->lruRetain();  // the job's reference
    const std::string path = fullPathOf(key);
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->enqueue([texture, path] {
        auto* image = new Image();
        if (!image->initWithImageFileThreadSafe(path, false, true, 0)) {
            image->release();
            // The image belongs to this job and can go here, but the texture's reference is given
            // back on the game thread.
            getGameScheduler()->performFunctionInGameThread([texture] { texture->release(); });
            return;
        }
        FileUtils::getInstance()->performFunctionInMainThread([texture, image, path] {
            Director* director = Director::getInstance();
            const bool record = director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
            if (record) director->setRecordingIOTask(true);
            texture->initWithImage(image, texture->getPixelFormat(), false);
            image->release();
            texture->release();
            if (record) {
                director->setRecordingIOTask(false);
                director->appendIOTaskMsg("async: TexCache:reloadTexForKeyAsync:" + path + "\n");
            }
        });
    });
}

// Must cover both queues: reloadTextureForKeyAsync uses the load worker. Functions its jobs post
// to the main thread are a separate step.
void TextureCache::waitForAsyncLoads() {
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    manager->waitForEmpty(ThreadTaskManager::kImageWorker);
    manager->waitForEmpty(ThreadTaskManager::kLoadWorker);
}

// ---- asynchronous loads ----

void TextureCache::addImageAsync(const std::string& path, TextureAsyncCallback callback) {
    // The engine:: prefix is required; the member's name would otherwise hide the free function.
    engine::addImageAsync(*this, path, std::move(callback), asyncPriority_);
}

void TextureCache::addImageAsyncPy(const std::string& path, std::shared_ptr<AsyncScriptCallback> callable,
                                   int argument, bool lowRes) {
    engine::addImageAsyncPy(*this, path, std::move(callable), argument, lowRes, asyncPriority_);
}

// A cached texture, whatever its load state, is passed to the callback before this returns.
// Otherwise the returned texture has no pixels yet and the callback comes from finishAsyncRequest,
// on success and failure alike.
Texture2D* TextureCache::addImageAsyncTextureSync(const std::string& path, bool lowRes, TextureCallback callback) {
    const std::string fullPath = fullPathOf(path);
    if (fullPath.empty()) {
        logResError(kSource, "engine::TextureCache::addImageAsyncTextureSync", "ERROR_RES", path.c_str(), kResLoading,
                    "addImageAsyncTextureSync texture file not exist!");
        return nullptr;
    }
    auto found = textures_.find(fullPath);
    if (found != textures_.end() && found->second) {
        Texture2D::takeDefaultAlphaPixelFormat();
        if (callback) callback(found->second);
        return found->second;
    }
    auto* texture = new Texture2D();
    if (!texture->initProxy()) {
        texture->release();
        return nullptr;
    }
    auto* request = new AsyncRequest{fullPath, std::move(callback)};
    request->target = texture;
    texture->lruRetain();  // the request's reference
    request->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    request->lowRes = lowRes;
    request->premultiply = true;
    insert(fullPath, texture);
    texture->lruRetain();  // the entry's reference
    // Three references now have owners: the creation one goes to the pool, one belongs to the
    // entry and one to the request. Removing the entry during the decode therefore cannot free the
    // target.
    texture->autorelease();
    // The decode borrows the request; the completion owns it. A dropped decode completes as a failure.
    auto decode = [request] {
        request->image = new Image();
        request->loadSuccess =
            request->image->initWithImageFileThreadSafe(request->fullPath, request->lowRes, request->premultiply, 0);
    };
    auto complete = [request] {
        // With no cache left, the load is finished as failed even if the decode succeeded, which
        // still runs the callback and frees the request. A cache made after a purge can also
        // complete an older request.
        if (g_cache) {
            g_cache->completeAsyncRequest(request);
            return;
        }
        finishAsyncRequest(request, false);
    };
    enqueueTextureDecode(std::move(decode), std::move(complete), asyncPriority_ > 0);
    return texture;
}

void TextureCache::completeAsyncRequest(AsyncRequest* request) {
    Texture2D* target = request->target;
    // The decode result is tested first, so a missing or broken image never reaches initWithImage.
    const bool loaded = request->loadSuccess &&
                        target->initWithImage(request->image, static_cast<PixelFormat>(request->pixelFormat), false);
    if (loaded) {
        // The entry was removed or replaced during the decode. The target keeps its pixels and
        // still goes to the callback, since others may hold it.
        if (getTextureForKey(request->fullPath) != target)
            logDebug("addImageAsyncCallBack: texture already in cache = %s", request->fullPath.c_str());
    } else {
        logResError(kSource, "engine::TextureCache::addImageAsyncCallBack", "ERROR_RES", request->fullPath.c_str(),
                    kResLoading, "addImageAsyncCallBack: texture should loadSuccess!");
        removeTextureForKeyIfHolds(request->fullPath, target);
    }
    finishAsyncRequest(request, loaded);
}

// The order matters. The failed state is set before the callback can read it, the target is
// released only after the callback has used it, and the request goes last because it owns the
// callback. The image is null when the decode never ran.
void TextureCache::finishAsyncRequest(AsyncRequest* request, bool loaded) {
    Texture2D* target = request->target;
    if (!loaded) target->setResState(Texture2D::kResFailed);  // a failed or abandoned load ends failed
    if (request->image) request->image->release();
    if (request->callback) request->callback(target);
    target->release();
    delete request;
}

// ---- dumps ----

void TextureCache::dumpTextureMemInfo() const {
    long kilobytes[kUsageTypeCount] = {};
    for (const auto& [key, texture] : textures_) {
        if (!texture) continue;
        const int type = texture->getUsageType();
        if (type < 0 || type >= kUsageTypeCount) continue;
        // Each texture is rounded down to whole KB before it is added: 100 x 100 at 32 bits is
        // 40000 bytes and counts as 39 KB, while 2 x 2 counts as 0. The cast comes first so that
        // the product is computed in long.
        const long bytes = static_cast<long>(texture->getPixelsWide()) * texture->getPixelsHigh() *
                           Texture2D::getBitsPerPixelForFormat(texture->getPixelFormat()) / 8;
        kilobytes[type] += bytes / 1024;
    }
    long total = 0;
    char line[128];
    for (int type = 0; type < kUsageTypeCount; ++type) {
        std::snprintf(line, sizeof line, "dumpMemInfo:TextureType:%s used:%d KB (%.2f MB)", textureUsageTypeName(type),
                      static_cast<int>(kilobytes[type]), kilobytes[type] / 1024.0);
        log("%s", line);
        total += kilobytes[type];
    }
    std::snprintf(line, sizeof line, "dumpMemInfo:total Texture Memory:%d KB (%.2f MB)", static_cast<int>(total),
                  total / 1024.0);
    log("%s", line);
}

void TextureCache::printCachedTextures() const {
    // Sorted keys give a stable order, which the hash map does not.
    std::vector<std::string> keys;
    for (const auto& entry : textures_) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
        const Texture2D* t = textures_.at(key);
        if (!t) continue;
        const int bpp = Texture2D::getBitsPerPixelForFormat(t->getPixelFormat());
        // Bits times 0.125 gives bytes, then two divisions give MB: 512 x 512 at 32 bits prints
        // 1.0. Working in double keeps the fraction.
        log("TC:ref%d; mem:%fM, bpp:%d, w:%d, h:%d; %s; ", t->getReferenceCount(),
            t->getPixelsHigh() * double(t->getPixelsWide()) * bpp * 0.125 / 1024 / 1024, bpp, t->getPixelsWide(),
            t->getPixelsHigh(), key.c_str());
    }
    log("TC:cached %d textures", static_cast<int>(keys.size()));
}

}  // namespace engine

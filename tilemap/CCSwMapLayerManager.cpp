/*
 * Holds one reference to each tile texture under its image name and routes texture loads back to
 * the map that asked. The first load retries and in the end reports the tile as arrived; the
 * visibility pass asks once and leaves a failed tile to a later synchronous load. Every completion
 * goes through mapForKey, so nothing is held or shown when the key no longer names a tile of the
 * current map. Requests start at mayAsk, which keeps a failed image from being asked for again
 * while the map stays current.
 */
#include "tilemap/CCSwMapLayerManager.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine {
namespace {

constexpr const char* kSource = "tilemap/CCSwMapLayerManager";

constexpr int kTileAsyncPriority = 10;

bool endsWith(const std::string& text, const char* suffix) {
    const std::size_t n = std::char_traits<char>::length(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The default pixel format and the async priority for one tile request, restored after it.
class TileTextureSettings {
public:
    // Saves the shared settings first, so the destructor can put them back on every way out of the
    // scope.
    explicit TileTextureSettings(const std::string& imageName)
        : format_(Texture2D::getDefaultAlphaPixelFormat()), priority_(TextureCache::getInstance()->getAsyncPriority()) {
        const int format = CCSwMapLayerManager::pixelFormatForImage(imageName);
        if (format >= 0) Texture2D::setDefaultAlphaPixelFormat(format);
        TextureCache::getInstance()->setAsyncPriority(kTileAsyncPriority);
    }
    ~TileTextureSettings() {
        Texture2D::setDefaultAlphaPixelFormat(format_);
        TextureCache::getInstance()->setAsyncPriority(priority_);
    }

private:
    int format_, priority_;
};

std::string imagePath(const std::string& imageName) {
    return CCSwMapSceneManager::getInstance()->getMapImgPath() + imageName;
}

}  // namespace

CCSwMapLayerManager* CCSwMapLayerManager::getInstance() {
    // Never deleted, so the this pointer captured by the load callbacks below stays valid.
    static CCSwMapLayerManager* instance = new CCSwMapLayerManager();
    return instance;
}

// The comparison is case-sensitive: a name ending in .PNG gets -1 and keeps the default format.
int CCSwMapLayerManager::pixelFormatForImage(const std::string& imageName) {
    if (endsWith(imageName, ".jpg") || endsWith(imageName, ".jpeg")) return 4;  // RGB565
    if (endsWith(imageName, ".png")) return CCSwMapSceneManager::getInstance()->getMapPixelFormat() == 8 ? 8 : 2;
    return -1;
}

void CCSwMapLayerManager::reset() {
    setCurrentMap(nullptr);
    // Without a director the textures stay held, since hasInstance is asked instead of creating
    // one here.
    if (Director::hasInstance()) releaseAllTextures();
}

void CCSwMapLayerManager::releaseAllTextures() {
    for (auto& [name, texture] : textures_) texture->release();
    textures_.clear();
}

Texture2D* CCSwMapLayerManager::getTexture(const std::string& imageName) const {
    auto found = textures_.find(imageName);
    return found == textures_.end() ? nullptr : found->second;
}

void CCSwMapLayerManager::releaseTexture(const std::string& imageName) {
    auto found = textures_.find(imageName);
    if (found == textures_.end()) return;
    found->second->release();
    textures_.erase(found);
}

void CCSwMapLayerManager::hold(const std::string& imageName, Texture2D* texture) {
    // A second retain for a held name would have no matching release, because releaseTexture drops
    // just one.
    if (textures_.count(imageName)) return;
    texture->retain();
    textures_.emplace(imageName, texture);
}

bool CCSwMapLayerManager::mayAsk(const std::string& imageName) {
    if (failed_.count(imageName)) return false;
    // A missing file is asked for this once, so that the texture cache's line names it.
    FileUtils* files = FileUtils::getInstance();
    // The name is marked failed yet this call still returns true, so the current request goes out
    // and the next one is refused.
    if (files && files->fullPathForFilename(imagePath(imageName)).empty()) failed_.insert(imageName);
    return true;
}

Texture2D* CCSwMapLayerManager::loadTextureNow(const std::string& imageName) {
    if (Texture2D* held = getTexture(imageName)) return held;
    if (!mayAsk(imageName)) return nullptr;
    Texture2D* texture = nullptr;
    {
        // The inner scope restores the format and priority before the result is handled.
        TileTextureSettings settings(imageName);
        texture = TextureCache::getInstance()->addImage(imagePath(imageName));
    }
    if (!texture) {
        failed_.insert(imageName);  // the texture cache has said why
        return nullptr;
    }
    hold(imageName, texture);
    return texture;
}

CCSwMap* CCSwMapLayerManager::mapForKey(std::uint32_t key, std::string* imageName, int* layer) const {
    if (!currentMap_) return nullptr;
    std::string name = currentMap_->getTileNameForKey(key, layer);
    // An empty name means the key matches no tile of the current map, for instance after a map
    // change during the load.
    if (name.empty()) return nullptr;
    if (imageName) *imageName = std::move(name);
    return currentMap_;
}

void CCSwMapLayerManager::loadTextureForMap(const std::string& imageName, std::uint32_t key) {
    if (mayAsk(imageName)) requestForMap(imageName, key, 0);
}

void CCSwMapLayerManager::requestForMap(const std::string& imageName, std::uint32_t key, int retries) {
    TileTextureSettings settings(imageName);
    // The callback carries the retry number, so the state of a retry lives in the request and not
    // in the manager.
    TextureCache::getInstance()->addImageAsync(imagePath(imageName), [this, imageName, key, retries](Texture2D* t) {
        onMapTextureLoaded(imageName, key, retries, t);
    });
}

void CCSwMapLayerManager::onMapTextureLoaded(const std::string& imageName, std::uint32_t key, int retries,
                                             Texture2D* texture) {
    if (texture) {
        texture->setAntiAliasTexParameters();
        // With no matching map the texture is not retained here and stays with the texture cache.
        if (CCSwMap* map = mapForKey(key, nullptr, nullptr)) {
            hold(imageName, texture);
            map->onTileReady(imageName, nullptr);
        }
        return;
    }
    TextureCache::getInstance()->removeUnusedTextures();
    CCSwMap* map = mapForKey(key, nullptr, nullptr);
    if (!map) return;
    // Retries run 0, 1, 2, 3, so with a limit of 3 an image is requested four times before the
    // tile is given up. They bypass mayAsk, which may already have marked a missing file as
    // failed.
    if (retries < kFirstLoadRetries) {
        requestForMap(imageName, key, retries + 1);
        return;
    }
    // Given up: the tile counts as arrived so the first load can finish.
    failed_.insert(imageName);
    logResError(kSource, __func__, "ERROR_RES", imagePath(imageName).c_str(), kResLoading,
                "map tile failed to load after %d retries", kFirstLoadRetries);
    map->onTileReady(imageName, nullptr);
}

void CCSwMapLayerManager::loadTextureForLayer(const std::string& imageName, std::uint32_t key) {
    if (getTexture(imageName) || !mayAsk(imageName)) return;
    TileTextureSettings settings(imageName);
    TextureCache::getInstance()->addImageAsync(imagePath(imageName), [this, imageName, key](Texture2D* t) {
        onLayerTextureLoaded(imageName, key, t);
    });
}

void CCSwMapLayerManager::onLayerTextureLoaded(const std::string& imageName, std::uint32_t key, Texture2D* texture) {
    if (!texture) {
        // The image is not marked failed here, so loadTextureNow may still try it once.
        TextureCache::getInstance()->removeUnusedTextures();
        return;
    }
    texture->setAntiAliasTexParameters();
    int layer = 0;
    CCSwMap* map = mapForKey(key, nullptr, &layer);
    if (!map) return;
    // Held for a background tile too, so that the layer's own update finds it without loading
    // again.
    hold(imageName, texture);
    if (layer != CCSwMap::kFrontLayer) return;  // a background tile waits for its layer's update
    CCSwMapMap* front = map->getFrontLayer();
    if (MapTile* tile = front->findTile(imageName)) {
        if (tile->target)
            tile->state = MapTile::kShown;
        else
            front->requestTile(imageName, tile);
    }
    // Recomputes what is in view, as the map may have moved while the texture was loading.
    front->updateTiles(map->getPosition());
}

}  // namespace engine

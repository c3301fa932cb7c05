// The mask textures of colour tables: found in the texture cache, or decoded (synchronously,
// or on worker 0 for the sprites of an asynchronous load) and added to it.
#include <initializer_list>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/TColorLoadRecord.h"
#include "engine/renderer/TColorManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kSourceFile = "ZQTColorManager";
constexpr int kUsageTColor = 9;
constexpr PixelFormat kMaskFormat = PixelFormat::RGBA4444;

TColorManager::ExtensionProvider g_extensionProvider = nullptr;

// Gives the last dot and what follows it, or an empty string when the last element has no dot:
// "a/b.png" gives ".png", while "a.b/c" gives nothing because its dot lies before the slash.
std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

// The path with the extension of its last element replaced ("." added when missing).
std::string changeExtension(const std::string& path, const std::string& extension) {
    const std::string old = extensionOf(path);
    // The extension is accepted with or without its dot: "a/b.jpg" with "png" or ".png" gives
    // "a/b.png". An empty extension just strips the old one.
    const std::string dotted = !extension.empty() && extension[0] != '.' ? "." + extension : extension;
    return path.substr(0, path.size() - old.size()) + dotted;
}

// Uses the thread-safe loader because decodeMaskImages calls it off the game thread. The caller
// owns the returned image's reference.
Image* decode(const std::string& fullPath, bool premultiply) {
    auto* image = new Image();
    if (image->initWithImageFileThreadSafe(fullPath, false, premultiply, 0)) return image;
    image->release();
    return nullptr;
}

// The first of the names that loads, or null.
Image* loadFirstOf(std::initializer_list<std::string> names) {
    // The order of the names is the order of preference. Each try gets a fresh image, and a failed
    // one is released before the next, so the caller receives at most one reference to drop.
    for (const std::string& name : names) {
        auto* image = new Image();
        if (image->initWithImageFile(name, false, true)) return image;
        image->release();
    }
    return nullptr;
}

// An RGBA4444 texture of the image, added to the cache under the key; null when it fails.
Texture2D* cacheMaskTexture(Image* image, const std::string& key) {
    auto* texture = new Texture2D();
    // The synchronous form takes its own reference on the image for the posted upload, so callers
    // may release theirs as soon as this function returns.
    if (!texture->initWithImage(image, kMaskFormat, false)) {
        texture->release();
        return nullptr;
    }
    // The creating reference goes to the autorelease pool, so callers get a pointer they must not
    // release.
    texture->autorelease();
    TextureCache::getInstance()->addUserTexture(texture, key);
    // Without force, the type is set only while the texture still has type 0.
    texture->setUsageType(kUsageTColor, false);
    return texture;
}

}  // namespace

// Covers a load that ends before its upload: uploadMaskImages nulls each pointer it has released,
// so only images still held are dropped here.
TColorLoadRecord::~TColorLoadRecord() {
    for (auto& [path, image] : images) {
        if (image) image->release();
    }
}

void TColorManager::setDefaultTextureExtensionProvider(ExtensionProvider provider) { g_extensionProvider = provider; }

std::string TColorManager::getDefaultTextureExtension() {
    return g_extensionProvider ? g_extensionProvider() : std::string(".png");
}

// Needs spritesOfConfig_ to be filled for the record's path already; otherwise nothing is
// collected. Sprites without a mask, with a mask already cached under its name, or whose file has
// no full path are left out. The null images are slots for decodeMaskImages to fill.
void TColorManager::collectMaskImages(TColorLoadRecord& record) const {
    const auto sprites = spritesOfConfig_.find(record.path);
    if (sprites == spritesOfConfig_.end()) return;
    TextureCache* cache = TextureCache::getInstance();
    FileUtils* files = FileUtils::getInstance();
    for (const std::string& name : sprites->second) {
        const TColor* tcolor = getTColor(name);
        if (!tcolor || tcolor->getMaskName().empty() || cache->getTextureForKey(tcolor->getMaskName())) continue;
        const std::string fullPath = files ? files->fullPathForFilename(tcolor->getMaskName()) : std::string();
        if (!fullPath.empty()) record.images.emplace(fullPath, nullptr);
    }
}

// Touches only the record and none of the manager's maps, which belong to the game thread. An
// image that fails to decode stays null and is skipped at upload.
void TColorManager::decodeMaskImages(TColorLoadRecord& record) const {
    for (auto& [path, image] : record.images) {
        image = decode(path, record.premultiply);
        // A failed "a/b.jpg" is tried again as "a/b.png". The entry keeps its first path, so the
        // texture is later cached under "a/b.jpg" whichever file was decoded.
        if (!image && extensionOf(path) != ".png") image = decode(changeExtension(path, ".png"), record.premultiply);
    }
}

void TColorManager::uploadMaskImages(TColorLoadRecord& record) const {
    TextureCache* cache = TextureCache::getInstance();
    for (auto& [path, image] : record.images) {
        if (!image) continue;
        // Looked up again because the texture may have entered the cache while the worker was
        // decoding.
        if (!cache->getTextureForKey(path)) {
            LoadRecord line("TColorMgr::afterTexAsyncLoad:" + path + "\n");
            cacheMaskTexture(image, path);
        }
        image->release();
        // Without this the record's destructor would release the image a second time.
        image = nullptr;
    }
}

Texture2D* TColorManager::TColor::getTexture() {
    if (maskName_.empty()) return nullptr;
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* cached = cache->getTextureForKey(maskName_)) return cached;
    LoadRecord line("TColor::getTexture():" + maskName_ + "\n");
    const std::string extension = getDefaultTextureExtension();
    Image* image = nullptr;
    // With ".png" as default the mask is loaded under its own name. With another default, say
    // ".jpg", "m.png" is tried as "m.jpg" first and then as "m.png"; a name that already has the
    // default extension gets one try.
    if (extension == ".png")
        image = loadFirstOf({maskName_});
    else if (extensionOf(maskName_) != extension)
        image = loadFirstOf({changeExtension(maskName_, extension), maskName_});
    else
        image = loadFirstOf({changeExtension(maskName_, extension)});
    if (!image) {
        logResError(kSourceFile, "engine::TColorManager::TColor::getTexture", "ERROR_RES", maskName_.c_str(),
                    kResLoading, "TColorManager::TColor::getTexture() file not found!");
        return nullptr;
    }
    // Cached under the mask name, not the name of the file that loaded, so that the lookup above
    // finds it next time.
    Texture2D* texture = cacheMaskTexture(image, maskName_);
    image->release();
    return texture;
}

// Makes a new texture on each call and neither looks in the cache nor adds to it. The pointer
// comes back before the file has been read, so a failed load shows up later in the texture's state
// and not as null.
Texture2D* TColorManager::TColor::getTextureAsync() {
    if (maskName_.empty()) return nullptr;
    auto* texture = new Texture2D();
    texture->autorelease();
    if (!texture->initWithFile(changeExtension(maskName_, getDefaultTextureExtension()), kMaskFormat, false, true))
        return nullptr;
    texture->setUsageType(kUsageTColor, false);
    return texture;
}

}  // namespace engine

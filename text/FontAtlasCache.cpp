/*
 * Looks up font atlases by a string key and builds one only when its key is not yet in the map.
 * Each getter packs what tells its atlases apart into that key, under a prefix for the kind of
 * font, and passes a callback that makes the font on a miss. The map and the caller hold separate
 * references, and releaseFontAtlas uses the count to learn when only those two remain.
 */
#include "text/FontAtlasCache.h"

#include <functional>

#include "engine/renderer/Texture2D.h"
#include "text/FontAtlas.h"
#include "text/FontCharMap.h"
#include "text/FontFNT.h"
#include "text/FontFreeType.h"

namespace engine {

namespace {

// Each entry holds one reference of its own.
std::map<std::string, FontAtlas*>& atlases() {
    static std::map<std::string, FontAtlas*> map;
    return map;
}

FontAtlas* find(const std::string& key, const std::function<Font*()>& makeFont) {
    auto& map = atlases();
    if (const auto it = map.find(key); it != map.end()) {
        it->second->retain();
        return it->second;
    }
    // A font or atlas that cannot be made is not stored, so the next request for the key tries
    // again.
    Font* font = makeFont();
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    font->release();
    if (!atlas) return nullptr;
    // The map takes over the reference that came with the new atlas; the retain below is the
    // caller's.
    map[key] = atlas;
    atlas->retain();
    return atlas;
}

}  // namespace

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config) {
    const bool df = config.distanceFieldEnabled;
    return find("ttf|" + config.fontFilePath + (df ? "|df" : ""),
                [&]() -> Font* { return FontFreeType::create(config.fontFilePath, df); });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& file, Vec2 offset) {
    return find("fnt|" + file + "|" + std::to_string(offset.x) + "|" + std::to_string(offset.y),
                [&]() -> Font* { return FontFNT::create(file, offset); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
    return find("plist|" + plistFile, [&]() -> Font* { return FontCharMap::create(plistFile); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar) {
    // Tested here because the key needs getID, before FontCharMap::create could refuse a null.
    if (!texture) return nullptr;
    return find("texture|" + std::to_string(texture->getID()) + "|" + std::to_string(itemWidth) + "|" +
                    std::to_string(itemHeight) + "|" + std::to_string(startChar),
                [&]() -> Font* { return FontCharMap::create(texture, itemWidth, itemHeight, startChar); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& file, int itemWidth, int itemHeight,
                                               int startChar) {
    return find("image|" + file + "|" + std::to_string(itemWidth) + "|" + std::to_string(itemHeight) + "|" +
                    std::to_string(startChar),
                [&]() -> Font* { return FontCharMap::create(file, itemWidth, itemHeight, startChar); });
}

void FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (!atlas) return;
    auto& map = atlases();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second != atlas) continue;
        // The caller's reference and the cache's: the last holder is gone.
        if (atlas->getReferenceCount() == 2) {
            map.erase(it);
            atlas->release();
        }
        break;
    }
    // Gives back the caller's reference. With two holders the count is 3, so the first release
    // leaves 2 and the entry stays; the second finds 2 and drops both. After a purge no entry
    // matches and only this line acts.
    atlas->release();
}

void FontAtlasCache::purgeCachedData() {
    auto& map = atlases();
    for (auto& [key, atlas] : map) atlas->release();
    map.clear();
}

std::size_t FontAtlasCache::size() { return atlases().size(); }

}  // namespace engine

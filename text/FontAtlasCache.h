#pragma once
// Shares font atlases between labels: one per TrueType file (and distance-field choice), per
// bitmap-font file and image offset, and per character map. Every get hands the caller one
// reference, given back with releaseFontAtlas; an atlas nobody holds any more leaves the
// cache. The director's purge destroys the cache. Game thread.
#include <map>
#include <string>

#include "engine/kit/Math.h"

namespace engine {

class FontAtlas;
class Texture2D;

// The TrueType font configuration of a label, copied by value.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    int glyphs = 0;  // dynamic
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    float outlineSize = 0;
    bool italics = false, bold = false, underline = false, strikethrough = false;
};

class FontAtlasCache {
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    static FontAtlas* getFontAtlasFNT(const std::string& file, Vec2 imageOffset);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
    static FontAtlas* getFontAtlasCharMap(const std::string& file, int itemWidth, int itemHeight, int startChar);
    // Null is ignored.
    static void releaseFontAtlas(FontAtlas* atlas);
    static void purgeCachedData();
    static std::size_t size();
};

}  // namespace engine

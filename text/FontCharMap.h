#pragma once
// A character map: one image of equal cells, read row by row from its top-left cell, the
// first cell showing the start character and each next cell the next code. Made from an image
// file, a texture, or a plist ("textureFilename", "itemWidth", "itemHeight", "firstChar").
// Definitions are stored under size 12. Game thread.
#include <string>

#include "text/Font.h"

namespace engine {

class Texture2D;

class FontCharMap : public Font {
public:
    static constexpr int kDefinitionSize = 12;

    // Null for a texture or file that does not load, or cells of no size.
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
    static FontCharMap* create(const std::string& file, int itemWidth, int itemHeight, int startChar);
    static FontCharMap* create(const std::string& plistFile);
    ~FontCharMap() override;

    FontAtlas* createFontAtlas() override;
    int getFontMaxHeight() const override { return itemHeight_; }

private:
    FontCharMap() = default;

    Texture2D* texture_ = nullptr;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
};

}  // namespace engine

/*
 * Lays out a string as a row of textured quads, one for each byte, with every quad showing one
 * cell of a character map. Set-up reads the cell size and first character from a property list or
 * takes them directly, then hands the text to setString, which grows the atlas, rebuilds the quads
 * and sets the content size. Positions are in points while texture coordinates are worked out in
 * pixels, so the content scale factor links the two. A colour change rewrites only the colours of
 * the existing quads.
 */
#include "engine/2d/LabelAtlas.h"

#include <cstdio>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "files/PlistValue.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile) {
    return makeNode<LabelAtlas>([&](LabelAtlas* label) { return label->initWithString(text, charMapFile); });
}

LabelAtlas* LabelAtlas::createEmpty() { return createNode<LabelAtlas>(); }

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(charMapFile);
    // The texture is looked up beside the list: "maps/digits.plist" gives the folder "maps/", and
    // a path without a slash gives an empty folder.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash) + "/";
    const ValueMap map = files->getValueMapFromFile(path);
    const Value* textureFile = map.find("textureFilename");
    const Value* width = map.find("itemWidth");
    const Value* height = map.find("itemHeight");
    const Value* first = map.find("firstChar");
    // The three pointers are dereferenced below, so a missing key has to end the set-up here.
    // "firstChar" is optional and falls back to 0.
    for (const char* key : {"textureFilename", "itemWidth", "itemHeight"})
        if (!map.find(key)) {
            logError("%s, key '%s': found no such key, expected textureFilename, itemWidth and itemHeight",
                     path.empty() ? charMapFile.c_str() : path.c_str(), key);
            return false;
        }
    // Cell sizes in the list are divided by the scale factor to get points: 32 at a factor of 2
    // becomes 16. updateAtlasValues multiplies by the factor again for its texture coordinates.
    const float scale = Director::getInstance()->getContentScaleFactor();
    Texture2D* texture = TextureCache::getInstance()->addImage(folder + textureFile->asString());
    if (!texture) return false;
    return initWithString(text, texture, static_cast<int>(width->asFloat() / scale),
                          static_cast<int>(height->asFloat() / scale), first ? first->asInt() : 0);
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                int startChar) {
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(text.size()))) return false;
    // Must be set before setString, whose rebuild subtracts it from every character.
    mapStartChar_ = startChar;
    setString(text);
    return true;
}

std::string LabelAtlas::getDescription() const {
    return "<LabelAtlas | Tag = " + std::to_string(getTag()) + ", Label = '" + string_ + "'>";
}

void LabelAtlas::setString(const std::string& text) {
    if (!atlas_) return;
    const int length = static_cast<int>(text.size());
    // Growing comes before the rebuild, because updateAtlasValues gives up when the text is longer
    // than the atlas capacity.
    if (length > atlas_->getTotalQuads()) atlas_->resizeCapacity(length);
    string_ = text;
    updateAtlasValues();
    // The length counts bytes, so five characters of one byte in 16 by 24 cells give 80 by 24,
    // while a multi-byte UTF-8 character takes several cells.
    setContentSize(Size(float(length * itemWidth_), float(itemHeight_)));
    quadsToDraw_ = length;
}

void LabelAtlas::updateAtlasValues() {
    // Zero items per row would make the division and remainder below divide by zero.
    if (itemsPerRow_ == 0 || !atlas_) return;
    Texture2D* texture = atlas_->getTexture();
    const float scale = ignoreContentScaleFactor_ ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float cellW = float(itemWidth_) * scale, cellH = float(itemHeight_) * scale;
    const float W = float(texture->getPixelsWide()), H = float(texture->getPixelsHigh());
    const int length = static_cast<int>(string_.size());
    if (length > atlas_->getCapacity()) return;
    std::uint8_t opacity = displayedOpacity_;
    Color3B colour = displayedColor_;
    V3F_C4B_T2F_Quad* quads = atlas_->getQuads();
    for (int i = 0; i < length; ++i) {
        // The offset wraps to 0..255. With first character '0' (48) and four cells a row, '5' (53)
        // gives 5, so column 1 and row 1; a space (32) wraps to 240, row 60, which a map with
        // fewer rows rejects below.
        const auto a = static_cast<std::uint8_t>(static_cast<unsigned char>(string_[i]) - mapStartChar_);
        const int column = a % itemsPerRow_, row = a / itemsPerRow_;
        V3F_C4B_T2F_Quad& q = quads[i];
        if (row >= itemsPerColumn_) {
            // A cell past the map's rows would sample outside the texture.
            q = V3F_C4B_T2F_Quad{};
            continue;
        }
        // Texture coordinates are fractions of the texture: column 1 of 32-pixel cells in a
        // 128-pixel width spans 0.25 to 0.5. Row 0 lies at coordinate 0, so the quad's upper
        // corners take the smaller value.
        const float left = column * cellW / W, right = left + cellW / W;
        const float top = row * cellH / H, bottom = top + cellH / H;
        const float x0 = float(i * itemWidth_), x1 = float((i + 1) * itemWidth_), y1 = float(itemHeight_);
        q.tl = {x0, y1, 0, colour.r, colour.g, colour.b, opacity, left, top};
        q.tr = {x1, y1, 0, colour.r, colour.g, colour.b, opacity, right, top};
        q.bl = {x0, 0, 0, colour.r, colour.g, colour.b, opacity, left, bottom};
        q.br = {x1, 0, 0, colour.r, colour.g, colour.b, opacity, right, bottom};
    }
    if (length > 0) {
        atlas_->setDirty(true);
        if (atlas_->getTotalQuads() < length) atlas_->increaseTotalQuadsWith(length - atlas_->getTotalQuads());
    }
}

void LabelAtlas::updateColor() {
    if (!atlas_) return;
    Color4B colour(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    // Premultiplies the colour by the opacity: 200 at opacity 128 becomes 200 * 128 / 255 = 100
    // after truncation.
    if (opacityModifyRGB_) {
        colour.r = static_cast<std::uint8_t>(colour.r * displayedOpacity_ / 255);
        colour.g = static_cast<std::uint8_t>(colour.g * displayedOpacity_ / 255);
        colour.b = static_cast<std::uint8_t>(colour.b * displayedOpacity_ / 255);
    }
    V3F_C4B_T2F_Quad* quads = atlas_->getQuads();
    const int length = std::min(static_cast<int>(string_.size()), atlas_->getCapacity());
    for (int i = 0; i < length; ++i) {
        // Edits a copy and hands it back through updateQuad, so positions and texture coordinates
        // stay as updateAtlasValues left them.
        V3F_C4B_T2F_Quad q = quads[i];
        for (V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) v->r = colour.r, v->g = colour.g, v->b = colour.b, v->a = colour.a;
        atlas_->updateQuad(q, i);
    }
}

}  // namespace engine

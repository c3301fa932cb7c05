/*
 * Turns an image of equal cells into a font whose atlas needs no glyph rendering. The plist
 * overload reads its settings and passes them to the file overload, which loads the image and
 * passes it to the texture overload, where the font is made. createFontAtlas then computes one
 * definition per whole cell and puts the texture on page 0.
 */
#include "text/FontCharMap.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "files/PlistValue.h"
#include "text/FontAtlas.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine/2d/CCFontCharMap";

}  // namespace

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startChar) {
    // Refusing sizes of zero or less here keeps the divisions in createFontAtlas valid.
    if (!texture || itemWidth <= 0 || itemHeight <= 0) return nullptr;
    auto* font = new FontCharMap();
    // The font holds its own reference to the texture, which the destructor gives back.
    texture->retain();
    font->texture_ = texture;
    font->itemWidth_ = itemWidth;
    font->itemHeight_ = itemHeight;
    font->startChar_ = startChar;
    return font;
}

FontCharMap* FontCharMap::create(const std::string& file, int itemWidth, int itemHeight, int startChar) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        logResError(kSource, "engine::FontCharMap::create", "ERROR_RES", file.c_str(), kResLoading,
                    "char map image not found!");
        return nullptr;
    }
    return create(texture, itemWidth, itemHeight, startChar);
}

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistFile);
    // A file that is not found yields an empty map, so it ends in the same error as a missing key.
    const ValueMap dict = fullPath.empty() ? ValueMap() : files->getValueMapFromFile(fullPath);
    const Value* image = dict.find("textureFilename");
    const Value* width = dict.find("itemWidth");
    const Value* height = dict.find("itemHeight");
    const Value* first = dict.find("firstChar");
    if (!image || !width || !height || !first) {
        logResError(kSource, "engine::FontCharMap::create", "ERROR_RES", plistFile.c_str(), kResParsing,
                    "char map plist error!");
        return nullptr;
    }
    const float c = fontContentScale();
    const std::string texturePath = files->fullPathFromRelativeFile(image->asString(), fullPath);
    // The plist gives the start character as a number or as the character itself.
    const int startChar = first->getType() == Value::Type::String && !first->asString().empty() &&
                                  (first->asString()[0] < '0' || first->asString()[0] > '9')
                              ? static_cast<unsigned char>(first->asString()[0])
                              : first->asInt();
    // Cell sizes are divided by the content scale and cut to whole units: 32 at scale 2 becomes
    // 16. A size that falls to 0 makes create return null.
    return create(texturePath, static_cast<int>(static_cast<float>(width->asInt()) / c),
                  static_cast<int>(static_cast<float>(height->asInt()) / c), startChar);
}

FontCharMap::~FontCharMap() {
    if (texture_) texture_->release();
}

FontAtlas* FontCharMap::createFontAtlas() {
    auto* atlas = new FontAtlas(this);
    const TextureSize size = texture_->getContentSize();
    // Only whole cells count: a width of 100 with cells of 32 gives 3 per row, and the last 4
    // units are unused.
    const int perRow = static_cast<int>(size.width) / itemWidth_;
    const int rows = static_cast<int>(size.height) / itemHeight_;
    atlas->setLineHeight(static_cast<float>(itemHeight_));
    FontLetterDefinition d;
    d.width = static_cast<float>(itemWidth_);
    d.height = static_cast<float>(itemHeight_);
    d.xAdvance = itemWidth_;
    d.valid = true;
    // The code runs on across rows. With start 48, cells of 16 and 10 per row, code 58 lands in
    // row 1, column 0, so U is 0 and V is 16.
    int code = startChar_;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < perRow && code <= 0xFFFF; ++column, ++code) {
            d.U = static_cast<float>(column * itemWidth_);
            d.V = static_cast<float>(row * itemHeight_);
            atlas->addLetterDefinition(FontLetterKey(static_cast<std::uint16_t>(code), kDefinitionSize, 0), d);
        }
    atlas->addTexture(texture_, 0);
    return atlas;
}

}  // namespace engine

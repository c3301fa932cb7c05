#pragma once
// One font face opened with FreeType from the font file's bytes, with the glyph atlas it renders
// into: every code unit of a text becomes a letter whose glyph block is shared by every label
// showing that unit at that size and type. Units the face lacks come from the system-font
// rasteriser and, failing that, become blank letters. FreeTypeCache keeps one atlas per font
// name. Game thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include "engine/base/Ref.h"
#include "text/BuddyTextureAtlas.h"

namespace engine {

struct TextBitmap;

struct FreeTypeLetterFrame final : BuddyFramePool {
    char32_t code = 0;
    float fontSize = 0;
    float outlineSize = 0;
    int type = 1;  // 1 plain glyph, 2 stroked outline
    int advanceX = 0, advanceY = 0;
    int bearingX = 0, bearingY = 0;
    std::vector<std::uint8_t> bitmap;  // width x height coverage, rows top first
    int width = 0, height = 0;
    int source = 0;  // 0 FreeType, 1 the system-font rasteriser, 2 neither (blank)

    // Glyph identity: sizes count in 1/64 pixel (FreeType's own unit), the outline size only
    // for outlines.
    struct Key {
        char32_t code;
        int type;
        std::int32_t size64;
        std::int32_t outline64;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::size_t h = k.code | (std::size_t(k.type) << 21);
            h = h * 1000003u ^ std::size_t(k.size64);
            return h * 1000003u ^ std::size_t(k.outline64);
        }
    };
    Key key() const;

    int getWidth() const override { return width; }
    int getHeight() const override { return height; }
    const std::uint8_t* getBitmap() const override { return bitmap.empty() ? nullptr : bitmap.data(); }
    // Advances, bearings and source stay.
    void reset() override;
};

std::int32_t toSize64(float size);

using GlyphAtlas = BuddyTextureAtlas<FreeTypeLetterFrame>;
using GlyphNode = BuddyFrame<FreeTypeLetterFrame>;

// One letter of a text: its retained glyph block, where its bitmap's bottom-left corner goes
// and its pen position.
struct FreeTypeLetter {
    explicit FreeTypeLetter(GlyphNode* glyph) : node(glyph) {
        if (node) node->retain();
    }
    ~FreeTypeLetter() {
        if (node) node->release();
    }
    FreeTypeLetter(const FreeTypeLetter&) = delete;
    FreeTypeLetter& operator=(const FreeTypeLetter&) = delete;

    GlyphNode* node;
    float positionX = 0, positionY = 0;
    float penX = 0, penY = 0;
};
using LetterMap = std::map<int, std::unique_ptr<FreeTypeLetter>>;

class FreeTypeAtlas : public Ref {
public:
    FreeTypeAtlas();
    ~FreeTypeAtlas() override;

    bool init(const std::uint8_t* bytes, std::size_t size);
    void setFontSize(float size);
    void setOutlineSize(float size);
    float getFontSize() const { return fontSize_; }
    float getOutlineSize() const { return outlineSize_; }
    // One letter per code unit with a visible advance (type 1 plain, 2 outline), in the given
    // atlas or, for null, the face's own. False when the atlas is full (the letters made so far
    // stay) or there is nothing to make.
    bool createLetters(const std::u32string& text, LetterMap& letters, int type, GlyphAtlas* atlas = nullptr);
    bool computeKerning(const std::u32string& text, std::map<int, int>& kerning) const;
    bool hasAllGlyphs(const std::u32string& text, char32_t& missing) const;
    bool createCharacter(FreeTypeLetterFrame& record);
    bool createCharacterOutline(FreeTypeLetterFrame& record);
    void createBlankCharacter(FreeTypeLetterFrame& record, int side) const;
    bool convertToFreeTypeBitMap(const TextBitmap& image, FreeTypeLetterFrame& record) const;

    // The largest letter source of the last createLetters.
    int getLastCreateState() const { return lastCreateState_; }
    FT_Face getFace() const { return face_; }
    GlyphAtlas* getGlyphAtlas() const { return glyphAtlas_.get(); }

private:
    bool createSystemFontCharacter(FreeTypeLetterFrame& record);
    GlyphNode* placeGlyph(GlyphAtlas& atlas, FreeTypeLetterFrame& record);

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    FT_Stroker stroker_ = nullptr;
    FT_Encoding encoding_ = FT_ENCODING_UNICODE;
    float fontSize_ = 0;
    float outlineSize_ = 0;
    std::vector<std::uint8_t> fontBytes_;
    std::unique_ptr<GlyphAtlas> glyphAtlas_;
    int lastCreateState_ = 0;
};

class FreeTypeCache : public Ref {
public:
    static FreeTypeCache* getInstance();
    static void destroyInstance();
    static bool hasInstance();
    ~FreeTypeCache() override;

    // The atlas of that exact name, loading the font file the first time; null (nothing
    // cached) when the file is missing or is no font.
    FreeTypeAtlas* getFreeTypeAtlas(const std::string& fontName);

private:
    std::map<std::string, FreeTypeAtlas*> atlases_;
};

}  // namespace engine

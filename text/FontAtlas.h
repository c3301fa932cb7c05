#pragma once
// The glyph pages of one font for engine labels: 1024 x 1024 A8 textures. One TrueType atlas
// serves every size and outline width of its font (a glyph is keyed by code point, size and
// outline size); a label takes all its letters from one page, outlines are glyph images of
// their own on the same page, and pages beyond the GPU's texture-unit count are refused.
// Bitmap fonts and character maps fill theirs through addLetterDefinition and addTexture.
//
// The game thread keeps one CPU copy of the current page: new glyphs are blitted there and
// only the changed rows travel to the render thread, as a data block checked by its first word.
// Shared and counted by FontAtlasCache. Game thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "text/FontFreeType.h"

namespace engine {

class Font;
class Texture2D;

// Sizes keep 16 bits; outline sizes count in 1/64 pixel so that equal keys hash alike.
struct FontLetterKey {
    char32_t code = 0;
    std::uint16_t size = 0;
    std::int32_t outline64 = 0;

    FontLetterKey() = default;
    FontLetterKey(char32_t codePoint, int fontSize, float outline);
    float outline() const { return static_cast<float>(outline64) / 64.0f; }
    bool operator==(const FontLetterKey&) const = default;
};

struct FontLetterKeyHash {
    std::size_t operator()(const FontLetterKey& key) const;
};

struct FontOutlineGlyph {
    float x = 0, y = 0, width = 0, height = 0;  // points
    GlyphImage bitmap;                          // freed once uploaded
};

struct FontLetterDefinition {
    float U = 0, V = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;  // points
    bool valid = false;
    int xAdvance = 0;
    GlyphImage bitmap;  // freed once uploaded
    GlyphRect rect;
    std::optional<FontOutlineGlyph> outline;
};

class FontAtlas : public Ref {
public:
    static constexpr int kPageSide = 1024;
    static constexpr int kPageUsageType = 12;

    explicit FontAtlas(Font* font);
    ~FontAtlas() override;

    // Makes the glyphs of the text's code points of that size and outline and sets pageIndex to
    // the page holding all of them. False for fonts that are not TrueType.
    bool prepareLetterDefinitions(const std::u16string& text, int& pageIndex, int size, float outlineSize);
    // False for an unknown key; else the definition on the page (an invalid one when the page
    // has none) and its valid flag.
    bool getLetterDefinitionForChar(char32_t code, FontLetterDefinition& out, int pageIndex, int size,
                                    float outlineSize);
    // The stored valid definition of the key on the page, or null; stable until the atlas is
    // reset. The layout's lookup, which copies nothing.
    const FontLetterDefinition* findLetterDefinition(char32_t code, int pageIndex, int size, float outlineSize) const;
    void addLetterDefinition(const FontLetterKey& key, const FontLetterDefinition& definition, int pageIndex = 0);
    void addTexture(Texture2D* texture, int pageIndex);
    // Null for a page the atlas does not have.
    Texture2D* getTexture(int pageIndex) const;
    const std::unordered_map<int, Texture2D*>& getTextures() const { return textures_; }
    // TrueType: up to the current page; other fonts: up to their highest page texture.
    int getPageCount() const;
    int getCurrentPage() const { return currentPage_; }

    float getLineHeight() const { return lineHeight_; }
    void setLineHeight(float height) { lineHeight_ = height; }
    Font* getFont() const { return font_; }
    FontFreeType* getFreeTypeFont() const { return freeType_; }
    std::size_t definitionCount() const;

    void scaleFontLetterDefinition(float factor);
    void purgeTexturesAtlas();
    void reset();
    void reinit();
    void releaseTextures();

    void addNewTexture(const std::uint8_t* data, int pageIndex);
    void updateTextureContent(const std::uint8_t* data, int x, int y, int width, int height, int pageIndex);

private:
    struct NewGlyph {
        FontLetterKey key;
        FontLetterDefinition definition;
    };
    void renderCharacters(const std::u32string& codes, const FontLetterKey& like, std::vector<NewGlyph>& out);
    bool layOut(std::vector<NewGlyph>& glyphs);
    void storeAndBlit(std::vector<NewGlyph>& glyphs);
    bool pageHolds(const std::u16string& text, int page, int size, float outline) const;
    void freeBitmaps();

    std::unordered_map<int, Texture2D*> textures_;
    std::unordered_map<FontLetterKey, std::map<std::uint8_t, FontLetterDefinition>, FontLetterKeyHash> letters_;
    float lineHeight_ = 0;
    Font* font_ = nullptr;
    FontFreeType* freeType_ = nullptr;
    int currentPage_ = 0;
    std::vector<std::uint8_t> pageData_;
    float penX_ = 0, penY_ = 0;
    int letterPadding_ = 0;
    int letterEdgeExtend_ = 2;
    int rowHeight_ = 0;
};

}  // namespace engine

#pragma once
// A TrueType face for label glyph atlases, opened from the font file's bytes. Beside the kit's
// glyph queries it has the three operations the atlas needs: a pixel size that can change per
// label, an outline size that makes a round-capped stroker, and the stroked outer border of a
// glyph as its own bitmap. With distance fields on, glyphs come from FreeType's SDF renderer
// with a spread of 3 pixels, inside the atlas's 6-pixel padding. Game thread.
#include <cstdint>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include "text/Font.h"

namespace engine {

struct GlyphRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// 8-bit coverage, rows top first, width x height bytes.
struct GlyphImage {
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    bool empty() const { return width < 1 || height < 1; }
};

class FontFreeType : public Font {
public:
    static constexpr int kDistanceFieldSpread = 3;

    // Null (reported) when the file is missing or no font.
    static FontFreeType* create(const std::string& path, bool distanceField);
    // False, with the error line, for a file that is not there.
    static bool fileExists(const std::string& path);
    ~FontFreeType() override;

    FontAtlas* createFontAtlas() override;
    std::vector<int> getHorizontalKerning(const std::u16string& text) const override;
    int getFontMaxHeight() const override { return lineHeight_; }
    int getFontAscender() const { return ascender_; }
    bool isDistanceFieldEnabled() const { return distanceField_; }
    bool isUnicode() const { return unicode_; }
    float getOutlineSize() const { return outlineSize_; }
    int getPixelSize() const { return pixelSize_; }
    const std::string& getPath() const { return path_; }

    // Nothing when unchanged.
    void setSize(int pixelSize);
    // > 0 makes the stroker (round caps and joins), <= 0 removes it.
    void setOutlineSize(float outline);

    // The glyph of a code point with its rectangle (bearing x, -bearing y, width, height) and advance;
    // an empty image for a glyph without pixels (rectangle and advance 0 when it cannot load).
    GlyphImage getGlyphBitmap(char32_t code, GlyphRect& rect, int& xAdvance) const;
    // The glyph's stroked outer border; empty without stroker.
    GlyphImage getGlyphOutline(char32_t code) const;
    // Copies the image into a 1024-byte-wide page at (x, y).
    static void renderCharAt(std::uint8_t* page, int x, int y, const GlyphImage& image);

private:
    FontFreeType() = default;
    bool open(const std::string& path, bool distanceField);
    void readMetrics();

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    FT_Stroker stroker_ = nullptr;
    std::vector<std::uint8_t> bytes_;
    std::string path_;
    bool distanceField_ = false;
    bool unicode_ = true;
    int pixelSize_ = 0;
    float outlineSize_ = 0;
    int lineHeight_ = 0;
    int ascender_ = 0;
};

}  // namespace engine

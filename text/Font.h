#pragma once
// The font behind a label's glyph atlas (the engine kit's font layer, our own): a TrueType face
// (FontFreeType), a text ".fnt" bitmap font (FontFNT) or a character map (FontCharMap). Each
// makes the FontAtlas that holds its glyphs and may answer kernings for a UTF-16 text.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class FontAtlas;

// The director's content scale factor (1 without a director): glyph pixels per point.
float fontContentScale();

class Font : public Ref {
public:
    // A new atlas (one reference for the caller), or null.
    virtual FontAtlas* createFontAtlas() = 0;
    // One kerning per unit (the kerning before it), or empty when the font has none.
    virtual std::vector<int> getHorizontalKerning(const std::u16string& text) const { return {}; }
    virtual int getFontMaxHeight() const { return 0; }
};

}  // namespace engine

/*
 * Opens a font from its file's bytes and turns code points into 8-bit glyph images, plain,
 * distance-field or stroked, with their metrics and kerning. A FreeType library, one face and an
 * optional stroker belong to the font object, and the glyph queries load into the face's single
 * glyph slot, so results are copied out before the next load. Size and outline are state of the
 * font: they must be set before the glyphs that should use them are asked for. Distances from
 * FreeType come in 1/64 pixel and leave here as whole pixels.
 */
#include "text/FontFreeType.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include FT_GLYPH_H
#include FT_MODULE_H

#include "engine/2d/SceneServices.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "text/FontAtlas.h"
#include "text/GlyphBitmap.h"
#include "text/TextUnicode.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine/2d/CCFontFreeType";

// Fonts are asked for by scripts: the line names the script line that asked.
void reportFileError(const char* function, const std::string& path, int stage, const char* message) {
    logResError(kSource, function, "ERROR_RES", path.c_str(), stage, "%s, py stack:\n: %s", message,
                currentScriptStack().c_str());
}

// The size check makes renderCharAt's row copies stay inside pixels: an image either holds width x
// height bytes or is wholly empty.
GlyphImage imageOf(const FT_Bitmap& bitmap) {
    GlyphImage image;
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    if (image.empty()) return {};
    image.pixels = glyphCoverage(bitmap);
    if (image.pixels.size() != std::size_t(image.width) * std::size_t(image.height)) return {};
    return image;
}

}  // namespace

FontFreeType* FontFreeType::create(const std::string& path, bool distanceField) {
    auto* font = new FontFreeType();
    if (!font->open(path, distanceField)) {
        font->release();
        return nullptr;
    }
    return font;
}

bool FontFreeType::fileExists(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    if (files && files->isFileExist(path)) return true;
    reportFileError("engine::FontFreeType::fileExists", path, kResLoading, "font file not found!");
    return false;
}

// The face belongs to the library, so the library goes last. bytes_ is a member and is destroyed
// after this body, once the face that reads it is closed.
FontFreeType::~FontFreeType() {
    if (stroker_) FT_Stroker_Done(stroker_);
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
}

bool FontFreeType::open(const std::string& path, bool distanceField) {
    constexpr const char* kFunction = "engine::FontFreeType::open";
    FileUtils* files = FileUtils::getInstance();
    const Data data = files ? files->getDataFromFile(path) : Data();
    if (data.isNull()) {
        reportFileError(kFunction, path, kResLoading, "font file not found!");
        return false;
    }
    // FreeType reads a memory face from the caller's buffer without copying it, so bytes_ must not
    // change while face_ is open.
    bytes_.assign(data.getBytes(), data.getBytes() + data.getSize());
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return false;
    }
    if (FT_New_Memory_Face(library_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &face_) != 0) {
        face_ = nullptr;
        reportFileError(kFunction, path, kResParsing, "new face error!");
        return false;
    }
    // Only Unicode faces map units to glyphs; others keep their first charmap.
    unicode_ = FT_Select_Charmap(face_, FT_ENCODING_UNICODE) == 0;
    // The property belongs to this font's own library, so other fonts keep their spread.
    if (distanceField) {
        FT_Int spread = kDistanceFieldSpread;
        FT_Property_Set(library_, "sdf", "spread", &spread);
    }
    path_ = path;
    distanceField_ = distanceField;
    // pixelSize_ starts at 0, so this call is not skipped as unchanged, and a new font has line
    // height and ascender before a label picks a size.
    setSize(12);
    return true;
}

void FontFreeType::readMetrics() {
    const FT_Size_Metrics& m = face_->size->metrics;
    lineHeight_ = static_cast<int>(m.height >> 6);
    ascender_ = static_cast<int>(m.ascender >> 6);
}

void FontFreeType::setSize(int pixelSize) {
    if (pixelSize == pixelSize_ || !face_) return;
    pixelSize_ = pixelSize;
    // At 72 dpi a point is a pixel: size 12 with a content scale of 2 gives 1536, which is 24
    // pixels.
    const auto size = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0f * fontContentScale()));
    if (FT_Set_Char_Size(face_, size, size, 72, 72) == 0) readMetrics();
}

void FontFreeType::setOutlineSize(float outline) {
    // The second test compares the wanted state with the real one, so a stroker that could not be
    // made earlier is tried again for the same size.
    if (outline == outlineSize_ && (outline > 0) == (stroker_ != nullptr)) return;
    outlineSize_ = outline;
    if (stroker_) FT_Stroker_Done(stroker_), stroker_ = nullptr;
    if (outline <= 0 || FT_Stroker_New(library_, &stroker_) != 0) {
        stroker_ = nullptr;
        return;
    }
    FT_Stroker_Set(stroker_, static_cast<FT_Fixed>(outline * fontContentScale() * 64), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
}

GlyphImage FontFreeType::getGlyphBitmap(char32_t code, GlyphRect& rect, int& xAdvance) const {
    rect = {};
    xAdvance = 0;
    if (!face_) return {};
    const FT_UInt index = FT_Get_Char_Index(face_, code);
    // The distance-field path loads without rendering, because the SDF renderer then works on the
    // slot itself. A code the face lacks has index 0 and loads the face's missing-glyph shape.
    const FT_Int32 flags = distanceField_ ? FT_LOAD_DEFAULT : FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    if (FT_Load_Glyph(face_, index, flags) != 0) return {};
    FT_GlyphSlot slot = face_->glyph;
    if (distanceField_ && FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) != 0) return {};
    const FT_Glyph_Metrics& m = slot->metrics;
    // These are the glyph's metrics, not the bitmap's size: a distance-field bitmap also carries
    // the spread around the shape. A bearing of 640 above the baseline becomes y = -10.
    rect.x = static_cast<float>(m.horiBearingX >> 6);
    rect.y = static_cast<float>(-(m.horiBearingY >> 6));
    rect.width = static_cast<float>(m.width >> 6);
    rect.height = static_cast<float>(m.height >> 6);
    xAdvance = static_cast<int>(slot->advance.x >> 6);
    return imageOf(slot->bitmap);
}

GlyphImage FontFreeType::getGlyphOutline(char32_t code) const {
    if (!face_ || !stroker_) return {};
    const FT_UInt index = FT_Get_Char_Index(face_, code);
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP) != 0) return {};
    if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {};
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face_->glyph, &glyph) != 0) return {};
    GlyphImage image;
    // Both calls replace glyph and free the one before when they succeed, and leave it alone when
    // they fail, so the single FT_Done_Glyph below fits either outcome.
    if (FT_Glyph_StrokeBorder(&glyph, stroker_, 0, 1) == 0 &&
        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0)
        image = imageOf(reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap);
    FT_Done_Glyph(glyph);
    return image;
}

std::vector<int> FontFreeType::getHorizontalKerning(const std::u16string& text) const {
    if (!face_ || !FT_HAS_KERNING(face_) || text.empty()) return {};
    // By unit: a code point's kerning with the one before it is at its first unit.
    std::vector<int> kernings(text.size(), 0);
    FT_UInt previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint point = codePointAt(text, i);
        const FT_UInt current = FT_Get_Char_Index(face_, point.code);
        FT_Vector kerning{0, 0};
        // Index 0 stands for no glyph, so the first point and the neighbours of a missing one get
        // no kerning. The shift rounds down: -70 becomes -2.
        if (previous && current && FT_Get_Kerning(face_, previous, current, FT_KERNING_DEFAULT, &kerning) == 0)
            kernings[i] = static_cast<int>(kerning.x >> 6);
        previous = current;
        i += std::size_t(point.units);
    }
    return kernings;
}

// Rows are kPageSide bytes apart in the page and width bytes apart in the image. There is no
// clipping: the caller must pick x and y so that the whole image fits.
void FontFreeType::renderCharAt(std::uint8_t* page, int x, int y, const GlyphImage& image) {
    for (int row = 0; row < image.height; ++row)
        std::memcpy(page + std::size_t(y + row) * FontAtlas::kPageSide + std::size_t(x),
                    image.pixels.data() + std::size_t(row) * std::size_t(image.width), std::size_t(image.width));
}

FontAtlas* FontFreeType::createFontAtlas() { return new FontAtlas(this); }

}  // namespace engine

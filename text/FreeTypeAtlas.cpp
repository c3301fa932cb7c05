/*
 * Renders the units of a text into blocks of a shared glyph atlas and hands back letters that hold
 * on to those blocks. createLetters looks a glyph up by its key first and rasterises it on a miss:
 * plain glyphs from the face or else the system font, outlines through the stroker, with a blank
 * square as the last resort. The face's size and the stroker are set beforehand by setFontSize and
 * setOutlineSize, and the same values go into the key, so they must be current when letters are
 * made. FreeTypeCache owns the opened atlases by font name.
 */
#include "text/FreeTypeAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include FT_GLYPH_H

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "text/GlyphBitmap.h"
#include "text/SystemFontText.h"
#include "text/TextUnicode.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine/renderer/ZQFreetypeAtlas";
// Side of a blank letter when the face gives no line height.
constexpr int kBlankSide = 8;
FreeTypeCache* g_cache = nullptr;

float contentScale() { return Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f; }

void report(const char* function, const char* tag, const char* resource, int stage, const char* message) {
    logResError(kSource, function, tag, resource, stage, "%s", message);
}
void reportStroke(const char* message) {
    report("engine::FreeTypeAtlas::createCharacterOutline", "ERROR_FT_LABEL", "stroke", kResCreating, message);
}

}  // namespace

// Rounding to whole 1/64 pixels lets float sizes be compared exactly: 12.5 gives 800, while 12 and
// 12.001 both give 768 and share their glyphs.
std::int32_t toSize64(float size) { return static_cast<std::int32_t>(std::lround(size * 64.0f)); }

// A plain glyph looks the same under any outline size, so its key holds 0 there and labels with
// different outlines share it.
FreeTypeLetterFrame::Key FreeTypeLetterFrame::key() const {
    return {code, type, toSize64(fontSize), type == 2 ? toSize64(outlineSize) : 0};
}

void FreeTypeLetterFrame::reset() {
    code = 0;
    fontSize = outlineSize = 0;
    width = height = 0;
    type = 1;
    bitmap.clear();
}

// ---- FreeTypeAtlas ----

FreeTypeAtlas::FreeTypeAtlas() = default;

// The stroker and the face were made from the library and must be gone before it is closed.
FreeTypeAtlas::~FreeTypeAtlas() {
    glyphAtlas_.reset();  // before the face its glyphs came from
    if (stroker_) FT_Stroker_Done(stroker_);
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
}

bool FreeTypeAtlas::init(const std::uint8_t* bytes, std::size_t size) {
    constexpr const char* kFunction = "engine::FreeTypeAtlas::init";
    // Assigning a vector from its own storage is not allowed, so a call with the atlas's own
    // buffer leaves it as it is. The copy is needed because FreeType keeps reading the bytes for
    // as long as the face is open.
    if (bytes != fontBytes_.data() || size != fontBytes_.size()) fontBytes_.assign(bytes, bytes + size);
    if (!library_ && FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        report(kFunction, "ERROR_FT_LABEL", "", kResCreating, "initFreeType error!");
    }
    // A library that failed to start also ends up here, so that case logs both messages and
    // returns false.
    if (!library_ || FT_New_Memory_Face(library_, fontBytes_.data(), static_cast<FT_Long>(fontBytes_.size()), 0,
                                        &face_) != 0) {
        face_ = nullptr;
        report(kFunction, "ERROR_FT_LABEL", "", kResCreating, "new face error!");
        return false;
    }
    // A face without a Unicode charmap, such as a symbol font, falls back to its first charmap
    // with a named encoding. The codes of a text are then looked up as that charmap's codes.
    if (FT_Select_Charmap(face_, encoding_) != 0) {
        FT_Encoding fallback = FT_ENCODING_NONE;
        for (int i = 0; i < face_->num_charmaps && fallback == FT_ENCODING_NONE; ++i)
            fallback = face_->charmaps[i]->encoding;
        if (fallback == FT_ENCODING_NONE) {
            report(kFunction, "ERROR_FT_LABEL", "", kResCreating, "no encoding!");
            return false;
        }
        encoding_ = fallback;
        if (FT_Select_Charmap(face_, encoding_) != 0) {
            report(kFunction, "ERROR_FT_LABEL", "", kResCreating, "select Encoding error!");
            return false;
        }
    }
    // Made after the face and charmap are in place, so a first init that fails leaves no atlas,
    // and createLetters then refuses unless the caller passes one.
    if (!glyphAtlas_) {
        glyphAtlas_ = std::make_unique<GlyphAtlas>(2048, 16, 1);
        glyphAtlas_->createTexture(PixelFormat::I8);
        glyphAtlas_->buildTree();
    }
    return true;
}

// Call this after init, since without a face the size is just noted. The content scale goes to the
// face but not into fontSize_, which stays in the label's units: 12.5 at a scale of 2 sets the
// face to 1600, or 25 pixels, and keeps 12.5 for the glyph keys.
void FreeTypeAtlas::setFontSize(float size) {
    if (std::fabs(size - fontSize_) > 1e-6f && face_) {
        const auto c = static_cast<FT_F26Dot6>(size * 64 * contentScale());
        if (FT_Set_Char_Size(face_, c, c, 72, 72) != 0)
            report("engine::FreeTypeAtlas::setFontSize", "ERROR_FT_LABEL", "", kResCreating, "setFontSize error!");
    }
    fontSize_ = size;
}

// A size of about zero removes the stroker, after which createCharacterOutline returns false.
// Otherwise one stroker is reused and just gets a new radius in 1/64 pixel: 1.5 at a scale of 1
// becomes 96.
void FreeTypeAtlas::setOutlineSize(float size) {
    if (std::fabs(size) < 1e-6f) {
        if (stroker_) FT_Stroker_Done(stroker_);
        stroker_ = nullptr;
        outlineSize_ = 0;
        return;
    }
    if (std::fabs(size - outlineSize_) <= 1e-6f && stroker_) return;
    if (!stroker_ && (!library_ || FT_Stroker_New(library_, &stroker_) != 0)) stroker_ = nullptr;
    if (stroker_)
        FT_Stroker_Set(stroker_, static_cast<FT_Fixed>(size * 64 * contentScale()), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    outlineSize_ = size;
}

bool FreeTypeAtlas::createCharacter(FreeTypeLetterFrame& record) {
    if (!library_ || !face_) return false;
    const FT_UInt index = FT_Get_Char_Index(face_, record.code);
    const FT_Int32 vertical = FT_HAS_VERTICAL(face_) ? FT_LOAD_VERTICAL_LAYOUT : 0;
    // Index 0 is excluded because FreeType would load the face's missing-glyph box for it and the
    // system font would never get its turn.
    if (index != 0 && FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT | vertical) == 0) {
        const FT_GlyphSlot slot = face_->glyph;
        // Read from the metrics rather than from slot->advance, which holds the vertical advance
        // when the glyph is loaded with the vertical layout flag.
        record.bearingX = static_cast<int>(slot->metrics.horiBearingX >> 6);
        record.bearingY = static_cast<int>(slot->metrics.horiBearingY >> 6);
        record.advanceX = static_cast<int>(slot->metrics.horiAdvance >> 6);
        record.advanceY = static_cast<int>(slot->metrics.vertAdvance >> 6);
        record.width = static_cast<int>(slot->bitmap.width);
        record.height = static_cast<int>(slot->bitmap.rows);
        // A space has no pixels: its bitmap stays empty, but it still succeeds and brings its
        // advance.
        if (record.width > 0 && record.height > 0) record.bitmap = glyphCoverage(slot->bitmap);
        return true;
    }
    record.source = 1;
    if (createSystemFontCharacter(record)) {
        // convertToFreeTypeBitMap stands the image on the baseline, so it is lowered here by half
        // the face's descent. With an image 20 high and a descender of -256, the descent is 4 and
        // bearingY becomes 18.
        const int descent = face_->size ? static_cast<int>((-face_->size->metrics.descender) >> 6) : 0;
        record.bearingY = static_cast<int>(record.bearingY - descent * 0.5f);
        return true;
    }
    record.source = 2;
    if (FT_Load_Char(face_, record.code, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT) != 0) {
        const std::string code = std::to_string(record.code);
        report("engine::FreeTypeAtlas::createCharacter", "ERROR_FT_LABEL", code.c_str(), kResCreating,
               "Create char failed!");
        return false;
    }
    return true;
}

bool FreeTypeAtlas::createSystemFontCharacter(FreeTypeLetterFrame& record) {
    FontDefinition definition;
    // The size loses its fraction before scaling: 12.5 at a scale of 2 asks for 24, not 25.
    definition.fontSize = static_cast<int>(static_cast<int>(fontSize_) * contentScale());
    TextBitmap image;
    const std::string text = utf32ToUtf8(std::u32string(1, record.code));
    return Device::getTextureDataForText(text, definition, 0x33, image) && image.data &&
           convertToFreeTypeBitMap(image, record);
}

// Keeps just the alpha of the rasterised text as glyph coverage. The checks come before the first
// write, so a refused image leaves the record as it was.
bool FreeTypeAtlas::convertToFreeTypeBitMap(const TextBitmap& image, FreeTypeLetterFrame& record) const {
    const int maximum = Configuration::getInstance()->getMaxTextureSize();
    if (image.width > maximum || image.height > maximum) {
        report("engine::FreeTypeAtlas::convertToFreeTypeBitMap", "ERROR_CREATE", "", kResOther,
               "string texture size out of range!");
        return false;
    }
    const bool full = Configuration::getInstance()->supports32bpp();
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    // A 10 x 20 image needs 800 bytes at four bytes a pixel, or 400 at two.
    if (image.length < pixels * (full ? 4 : 2)) return false;
    record.bitmap.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        if (full) {
            record.bitmap[i] = image.data[4 * i + 3];
        } else {
            std::uint16_t value;
            std::memcpy(&value, image.data.get() + 2 * i, 2);
            // Times 17 stretches 0..15 over 0..255 exactly: 8 gives 136 and 15 gives 255.
            record.bitmap[i] = static_cast<std::uint8_t>((value & 0x0F) * 17);  // the 4-bit alpha
        }
    }
    // The system image has no glyph metrics, so it is treated as a box: its left edge at the pen,
    // its bottom on the baseline, and the next letter right after it.
    record.bearingX = 0;
    record.bearingY = image.height;
    record.advanceX = image.width;
    record.advanceY = image.height;
    record.width = image.width;
    record.height = image.height;
    return true;
}

bool FreeTypeAtlas::createCharacterOutline(FreeTypeLetterFrame& record) {
    if (!library_ || !face_ || !stroker_) return false;
    const FT_Int32 vertical = FT_HAS_VERTICAL(face_) ? FT_LOAD_VERTICAL_LAYOUT : 0;
    if (FT_Load_Char(face_, record.code, FT_LOAD_NO_BITMAP | vertical) != 0) {
        reportStroke("load char error!");
        return false;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face_->glyph, &glyph) != 0) {
        reportStroke("load glyph error!");
        return false;
    }
    // With the last argument 1, a successful call frees the old glyph and puts the stroked one in
    // its place. After a failure the old glyph is still ours, hence the FT_Done_Glyph on each
    // error path from here on.
    if (FT_Glyph_Stroke(&glyph, stroker_, 1) != 0) {
        reportStroke("create  stroke error!");
        FT_Done_Glyph(glyph);
        return false;
    }
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        reportStroke("glyph to bitmap error!");
        FT_Done_Glyph(glyph);
        return false;
    }
    const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    // Stroking makes the shape larger, so the bearings come from the rendered bitmap, while the
    // advances stay those of the unstroked glyph in the face's slot.
    record.bearingX = bitmapGlyph->left;
    record.bearingY = bitmapGlyph->top;
    record.advanceX = static_cast<int>(face_->glyph->metrics.horiAdvance >> 6);
    record.advanceY = static_cast<int>(face_->glyph->metrics.vertAdvance >> 6);
    record.width = static_cast<int>(bitmapGlyph->bitmap.width);
    record.height = static_cast<int>(bitmapGlyph->bitmap.rows);
    if (record.width > 0 && record.height > 0) record.bitmap = glyphCoverage(bitmapGlyph->bitmap);
    FT_Done_Glyph(glyph);
    return true;
}

void FreeTypeAtlas::createBlankCharacter(FreeTypeLetterFrame& record, int side) const {
    if (face_ && face_->size) {
        const FT_Size_Metrics& m = face_->size->metrics;
        record.bearingX = static_cast<int>(m.ascender >> 6);
        record.bearingY = static_cast<int>(m.descender >> 6);
        record.advanceX = record.advanceY = static_cast<int>(m.max_advance >> 6);
        // The blank is a square as high as a line, or side when the face reports no height: a
        // height of 1280 gives 20 x 20 and a bitmap of 400 zeros.
        record.width = record.height = m.height > 0 ? static_cast<int>(m.height >> 6) : side;
    } else {
        record.bearingX = record.bearingY = 0;
        record.advanceX = record.advanceY = record.width = record.height = side;
    }
    record.bitmap.assign(static_cast<std::size_t>(record.width) * record.height, 0);
}

// Stops at the first unit without a glyph and leaves missing untouched when it returns true.
// Without a face the first unit counts as missing; an empty text passes.
bool FreeTypeAtlas::hasAllGlyphs(const std::u32string& text, char32_t& missing) const {
    for (char32_t c : text) {
        if (!face_ || FT_Get_Char_Index(face_, c) == 0) {
            missing = c;
            return false;
        }
    }
    return true;
}

GlyphNode* FreeTypeAtlas::placeGlyph(GlyphAtlas& atlas, FreeTypeLetterFrame& record) {
    GlyphNode* node = atlas.allocBuddyFrame(record);
    // A glyph without pixels has a null bitmap and nothing to copy into its block.
    if (node && record.getBitmap()) atlas.updateBuddyFrame(node);
    return node;
}

bool FreeTypeAtlas::createLetters(const std::u32string& text, LetterMap& letters, int type, GlyphAtlas* atlas) {
    GlyphAtlas* target = atlas ? atlas : glyphAtlas_.get();
    if (!target || text.empty()) return false;
    if (type == 2) {
        char32_t missing = 0;
        // Outlines need the face's own shapes, which the system font cannot supply. One missing
        // unit therefore drops the outline of the whole text, and the result is still true, with
        // letters unchanged.
        if (!hasAllGlyphs(text, missing)) {
            log("Warning: (LabelFreeType) text contain invalid char: /unicode 0x%04X, can not create outline effect!",
                unsigned(missing));
            return true;
        }
    }
    lastCreateState_ = 0;
    const bool startedEmpty = letters.empty();
    // Letters already in the map are kept, so a text can be completed by a second call. The lookup
    // is skipped when the map started empty, as the indices of one run do not repeat.
    auto add = [&](int index, GlyphNode* node) {
        if (startedEmpty || !letters.count(index)) letters[index] = std::make_unique<FreeTypeLetter>(node);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int index = static_cast<int>(i);
        FreeTypeLetterFrame record;
        record.code = text[i];
        record.fontSize = fontSize_;
        record.outlineSize = outlineSize_;
        record.type = type;
        if (target->root()) {
            if (GlyphNode* found = target->findFrame(record.key())) {
                // A shared glyph still counts with the source it was made from, so the state also
                // reports a fallback that happened for an earlier text.
                lastCreateState_ = std::max(lastCreateState_, found->record().source);
                add(index, found);
                continue;
            }
        }
        const bool made = type == 1 ? createCharacter(record) : createCharacterOutline(record);
        if (made) {
            if (type == 1) lastCreateState_ = std::max(lastCreateState_, record.source);
            // A unit that does not move the pen gets no letter and no atlas space. Its index is
            // simply absent: if the middle one of three units is skipped, the map holds 0 and 2.
            if (record.advanceX <= 0) continue;
        } else {
            if (type == 1) lastCreateState_ = 2;
            record.source = 2;
            // The blank goes into the atlas under the failed glyph's key, so the next text with
            // that unit finds it and does not rasterise again.
            createBlankCharacter(record, kBlankSide);
        }
        GlyphNode* node = placeGlyph(*target, record);
        if (!node) return false;
        add(index, node);
    }
    return true;
}

// The kerning between units i and i + 1 is stored at i, the left one, so three units give entries
// 0 and 1. An entry already in the map is kept, because emplace does not overwrite. The values are
// in pixels at the face's current size.
bool FreeTypeAtlas::computeKerning(const std::u32string& text, std::map<int, int>& kerning) const {
    if (text.empty() || !face_ || !FT_HAS_KERNING(face_)) return false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        FT_Vector delta;
        const FT_UInt left = FT_Get_Char_Index(face_, text[i]), right = FT_Get_Char_Index(face_, text[i + 1]);
        if (FT_Get_Kerning(face_, left, right, FT_KERNING_DEFAULT, &delta) == 0)
            kerning.emplace(static_cast<int>(i), static_cast<int>(delta.x >> 6));
    }
    return true;
}

// ---- FreeTypeCache ----

FreeTypeCache* FreeTypeCache::getInstance() {
    if (!g_cache) g_cache = new FreeTypeCache();
    return g_cache;
}

bool FreeTypeCache::hasInstance() { return g_cache != nullptr; }

void FreeTypeCache::destroyInstance() {
    FreeTypeCache* cache = g_cache;
    // Cleared before the delete, so hasInstance is already false while the atlases are released. A
    // later getInstance starts a new, empty cache.
    g_cache = nullptr;
    delete cache;
}

FreeTypeCache::~FreeTypeCache() {
    for (auto& [name, atlas] : atlases_) atlas->release();
}

// The cache holds the reference the atlas was created with and gives it up in its destructor, so a
// caller that keeps the pointer longer must retain it. Names are compared as written: two
// spellings of one path open the font twice. A failure is not remembered, so the next call tries
// the file again.
FreeTypeAtlas* FreeTypeCache::getFreeTypeAtlas(const std::string& fontName) {
    if (const auto it = atlases_.find(fontName); it != atlases_.end()) return it->second;
    constexpr const char* kFunction = "engine::FreeTypeCache::getFreeTypeAtlas";
    FileUtils* files = FileUtils::getInstance();
    const Data data = files ? files->getDataFromFile(fontName) : Data();
    if (data.isNull()) {
        report(kFunction, "ERROR_FT_LABEL", fontName.c_str(), kResLoading, "file not found!");
        return nullptr;
    }
    auto* atlas = new FreeTypeAtlas();
    // init copies the bytes, so data may go at the end of this call.
    if (!atlas->init(data.getBytes(), data.getSize())) {
        report(kFunction, "ERROR_FT_LABEL", fontName.c_str(), kResParsing, "init error!");
        atlas->release();
        return nullptr;
    }
    atlases_[fontName] = atlas;
    return atlas;
}

}  // namespace engine

/*
 * Turns text into pixels with FreeType, finding font files through fontconfig. A name and text go
 * through resolveFontName to a face and flags, setFont opens the file, and drawText lays out the
 * lines and fills one coverage byte per pixel, which renderTextToImageData converts into white
 * pixels with alpha. getSizeWithText takes the same route but stops at measuring. The game thread
 * and the text jobs each have a BitmapDC of their own; its font, size and coverage carry over
 * between calls, so a whole sequence from setFont to the result runs under the lock.
 */
#include "text/SystemFontText.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include <fontconfig/fontconfig.h>

#include "engine/2d/SceneServices.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "text/GlyphBitmap.h"
#include "text/TextUnicode.h"

namespace engine {

namespace {

constexpr const char* kHeiTi = "黑体";
constexpr const char* kSTXiHei = "华文细黑";
// Atomic because the setter and a text job may run on different threads.
std::atomic<bool> g_chineseUseFontSTXIHEI{false};

// fontconfig's best file for a pattern such as "DejaVu Sans" or ":lang=zh-cn"; cached.
std::string matchFontFile(const std::string& pattern) {
    // The map has no lock of its own, so callers on different threads must be kept apart by
    // theirs. An empty result is stored too, and a failed pattern is not looked up again.
    static std::map<std::string, std::string> cache;
    if (const auto it = cache.find(pattern); it != cache.end()) return it->second;
    std::string file;
    if (FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()))) {
        // FcFontMatch expects both substitutions to have been made on the query.
        FcConfigSubstitute(nullptr, query, FcMatchPattern);
        FcDefaultSubstitute(query);
        FcResult result;
        if (FcPattern* match = FcFontMatch(nullptr, query, &result)) {
            FcChar8* path = nullptr;
            // The path belongs to the match, so it is copied before the pattern is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(query);
    }
    cache[pattern] = file;
    return file;
}

const std::string& latinSansFile() {
    static const std::string file = matchFontFile("DejaVu Sans");
    return file;
}
const std::string& cjkFile() {
    static const std::string file = matchFontFile("WenQuanYi Zen Hei");
    return file;
}

std::string faceFile(const std::string& face) {
    // resolveFontName falls back on "Tahoma", which ends here at the default sans font.
    if (face.empty() || face == "Helvetica" || face == "Tahoma") return latinSansFile();
    if (face == kHeiTi || face == kSTXiHei) return cjkFile();
    // fontconfig answers with the closest font it has, so an unknown name can still give a file.
    return matchFontFile(face);
}

// An extension is what tells a font file from a face name.
bool hasExtension(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    return files && !files->getFileExtension(name).empty();
}

std::string afterLastSlash(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

// Looks for UTF-8 continuation bytes, which follow the lead byte of each character outside ASCII:
// "é" is C3 A9, and A9 is found.
bool textHasNonAscii(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 && b <= 0xBF;
    });
}

std::mutex& BitmapDC::sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

BitmapDC::BitmapDC() {
    // With a null library openFace returns null for each path, and the drawing code skips its
    // glyphs.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

BitmapDC::~BitmapDC() {
    // The faces go first: FT_Done_FreeType frees the faces left in the library, and closing them
    // afterwards would touch freed memory.
    for (auto& [path, face] : faces_) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
}

// Face names pass through unchanged; only names with an extension are looked up as files.
// getSizeWithText takes an empty result as "not found".
std::string BitmapDC::getFontPath(const std::string& name) {
    if (!hasExtension(name)) return name;
    FileUtils* files = FileUtils::getInstance();
    return files ? files->fullPathForFilename(name) : std::string();
}

// Picks the face name and returns the flags setFont needs. With the STXiHei switch on, text
// outside ASCII takes that face before the file test, so it wins even over the name of a font
// file.
int BitmapDC::resolveFontName(std::string& face, const std::string& name, const std::string& text) {
    face = name;
    if (g_chineseUseFontSTXIHEI) {
        if (name == kHeiTi) return 0;
        if (textHasNonAscii(text)) {
            face = kSTXiHei;
            return 0;
        }
        // As signed values, bytes from 0x80 up are negative and so below 'A': a name starting with
        // a Chinese character becomes Tahoma.
        const auto first = name.empty() ? 0 : static_cast<signed char>(name[0]);
        if (name.empty() || first < 'A' || first > 'z') face = "Tahoma";
    }
    if (hasExtension(name)) {
        // Needed after the switch above: an absolute path starts with '/', which is below 'A', and
        // has just been replaced by Tahoma.
        face = name;
        return name.find("NotoSansHans") != std::string::npos ? font_flag::kFile | font_flag::kNotoSansHans
                                                               : font_flag::kFile;
    }
    return 0;
}

// The faces belong to faces_ and live as long as the BitmapDC, so callers must not close them. A
// failed path is not remembered and is tried again.
FT_Face BitmapDC::openFace(const std::string& path) {
    if (path.empty() || !library_) return nullptr;
    if (const auto it = faces_.find(path); it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path.c_str(), 0, &face) != 0) return nullptr;
    // Lets characters be looked up by their Unicode code points.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    faces_[path] = face;
    return face;
}

// False means the wanted font could not be opened and the default face was set in its place, which
// may itself be null.
bool BitmapDC::setFont(const std::string& faceOrPath, int size, int flags) {
    std::string path;
    if (flags & font_flag::kFile) {
        FileUtils* files = FileUtils::getInstance();
        const bool usable = files && files->isAbsolutePath(faceOrPath) && files->isFileExist(faceOrPath);
        // A relative path (a pack entry) keeps the default face; a missing CJK file takes ours.
        path = usable ? faceOrPath : (flags & font_flag::kNotoSansHans) ? cjkFile() : latinSansFile();
    } else {
        path = faceFile(afterLastSlash(faceOrPath));
    }
    // Size 0 keeps the previous size. The NotoSansHans flag takes one pixel off sizes above 20: 24
    // becomes 23, 20 stays.
    if (size != 0) pixelSize_ = (flags & font_flag::kNotoSansHans) && size > 20 ? size - 1 : size;
    underline_ = (flags & font_flag::kUnderline) != 0;
    FT_Face face = openFace(path);
    if (!face) {
        face_ = openFace(latinSansFile());
        facePath_ = latinSansFile();
        return false;
    }
    face_ = face;
    facePath_ = path;
    return true;
}

// An opened face is shared by texts of different sizes, so its size has to be chosen again before
// metrics or glyphs are read.
void BitmapDC::selectSize(FT_Face face) {
    if (face && face->size && face->size->metrics.y_ppem != pixelSize_) FT_Set_Pixel_Sizes(face, 0, pixelSize_);
}

// Takes the first face that has the character: the chosen one, then the CJK one, then the default.
// If none has it, the chosen face is returned and draws its missing-glyph sign. The result has the
// pixel size selected, and may be null.
FT_Face BitmapDC::faceFor(char32_t c) {
    if (!face_) face_ = openFace(latinSansFile());
    for (FT_Face face : {face_, openFace(cjkFile()), openFace(latinSansFile())}) {
        if (face && FT_Get_Char_Index(face, c) != 0) {
            selectSize(face);
            return face;
        }
    }
    selectSize(face_);
    return face_;
}

int BitmapDC::advanceOf(char32_t c) {
    // The stored advances hold for one face and size only.
    if (advancesFace_ != face_ || advancesSize_ != pixelSize_) {
        advances_.clear();
        advancesFace_ = face_;
        advancesSize_ = pixelSize_;
    }
    if (const auto it = advances_.find(c); it != advances_.end()) return it->second;
    FT_Face face = faceFor(c);
    // FreeType gives advances in 64ths of a pixel; adding 32 rounds to the nearest pixel, so 680
    // gives 11. A character that cannot be loaded takes no room.
    const int advance =
        !face || FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0 ? 0 : static_cast<int>((face->glyph->advance.x + 32) >> 6);
    // faceFor may have opened the default face.
    if (advancesFace_ == face_) advances_.emplace(c, advance);
    return advance;
}

namespace {
// A length of the face's box in whole pixels at the size, plus an em and two pixels: hinting
// and a font's own box may be off by a little. A face without outlines reaches anywhere.
int reach(FT_Face face, FT_Pos units, int pixelSize) {
    // A quarter of INT_MAX leaves headroom for drawText to subtract it from positions without
    // overflow.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return INT_MAX / 4;
    // Rounded up: 1900 units at size 20 with 2048 units per em give 19 pixels, and the result is
    // 19 + 20 + 2 = 41.
    const long long pixels = (std::max<long long>(units, 0) * pixelSize + face->units_per_EM - 1) / face->units_per_EM;
    return static_cast<int>(std::min<long long>(pixels + pixelSize + 2, INT_MAX / 4));
}
}  // namespace

// How far a glyph may stick out to the left and upwards. drawText uses it to skip glyphs and lines
// outside the image before loading them, so it must never be too small.
BitmapDC::Reach BitmapDC::glyphReach() {
    Reach most;
    // The faces faceFor picks from, each at the pixel size.
    for (FT_Face face : {face_, openFace(cjkFile()), openFace(latinSansFile())}) {
        if (!face) continue;
        // xMin is negative for glyphs that start left of the pen, hence the sign change.
        most.left = std::max(most.left, reach(face, -face->bbox.xMin, pixelSize_));
        most.up = std::max(most.up, reach(face, face->bbox.yMax, pixelSize_));
    }
    return most;
}

int BitmapDC::lineHeight() const {
    if (!face_ || !face_->size) return pixelSize_;
    // The metrics belong to the selected size. They are in 64ths, and adding 63 rounds up: 1500
    // gives 24.
    const_cast<BitmapDC*>(this)->selectSize(face_);
    return static_cast<int>((face_->size->metrics.height + 63) >> 6);
}

// Returns at least one line, even for empty text. Without a positive width limit and kWordBreak,
// lines end only at line feeds.
std::vector<BitmapDC::Line> BitmapDC::layOut(const std::u32string& text, int format, int widthLimit) {
    std::vector<Line> lines(1);
    const bool wrap = widthLimit > 0 && (format & text_format::kWordBreak);
    auto add = [&](char32_t c, int advance) {
        lines.back().text.push_back(c);
        lines.back().width += advance;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = text[i];
        if (c == U'\n') {
            // In single-line format the line feed is dropped and the text runs on.
            if (!(format & text_format::kSingleLine)) lines.emplace_back();
            ++i;
            continue;
        }
        if (!wrap || c == U' ') {
            // When wrapping, a space at the start of a later line is dropped; leading spaces of
            // the first line stay.
            if (!(wrap && c == U' ' && lines.back().text.empty() && lines.size() > 1)) add(c, advanceOf(c));
            ++i;
            continue;
        }
        // A word: up to the next space or line feed.
        std::size_t end = i;
        int wordWidth = 0;
        while (end < text.size() && text[end] != U' ' && text[end] != U'\n') wordWidth += advanceOf(text[end++]);
        // With a limit of 100, a line of 70 and a word of 40, the word moves to a new line, and
        // the spaces left at the end of the old one are taken off so that they do not count for
        // alignment.
        if (lines.back().width + wordWidth > widthLimit && !lines.back().text.empty()) {
            while (!lines.back().text.empty() && lines.back().text.back() == U' ') {
                lines.back().text.pop_back();
                lines.back().width -= advanceOf(U' ');
            }
            lines.emplace_back();
        }
        for (; i < end; ++i) {
            const int advance = advanceOf(text[i]);
            // A word wider than the limit is split between characters. The test for an empty line
            // gives a character wider than the limit a line to itself, with no blank line before
            // it.
            if (lines.back().width + advance > widthLimit && !lines.back().text.empty()) lines.emplace_back();
            add(text[i], advance);
        }
    }
    return lines;
}

Size BitmapDC::measureText(const std::u32string& text, int format, int widthLimit, int flags) {
    // layOut would give one empty line with a full line height.
    if (text.empty()) return Size(0, 0);
    return measureLines(layOut(text, format, widthLimit), flags);
}

Size BitmapDC::measureLines(const std::vector<Line>& lines, int flags) {
    int width = 0;
    for (const Line& line : lines) width = std::max(width, line.width);
    int height = static_cast<int>(lines.size()) * lineHeight();
    // Taken off once for the whole block and not per line: a height of 24 becomes 21, 16 becomes
    // 15, and 14 stays.
    if (flags & font_flag::kNotoSansHans) height -= height >= 20 ? 3 : height >= 15 ? 1 : 0;
    return Size(static_cast<float>(width), static_cast<float>(height));
}

// Width and height come in as the wanted box and go out as the size of the image. The low four
// bits of the alignment are horizontal (2 right, 3 centre), the next four vertical (2 bottom, 3
// centre).
int BitmapDC::drawText(const std::string& text, int& width, int& height, int alignment,
                       const FontDefinition& definition, int flags, int maximumSide) {
    coverage_.clear();
    const int format = (definition.textFlag1 ? text_format::kWordBreak : text_format::kSingleLine) |
                       ((alignment & 0x0F) == 2 ? text_format::kRight : 0) |
                       ((alignment & 0x0F) == 3 ? text_format::kCenter : 0);
    const std::u32string codes = utf8ToUtf32(text);
    const std::vector<Line> lines = layOut(codes, format, width);
    const Size measured = codes.empty() ? Size(0, 0) : measureLines(lines, flags);
    const int textWidth = static_cast<int>(measured.width), textHeight = static_cast<int>(measured.height);
    int x = 0, y = 0;
    // Without a width the image fits the text, and a given height is ignored too.
    if (width <= 0) {
        width = textWidth;
        height = textHeight;
    } else {
        const int horizontal = alignment & 0x0F, vertical = (alignment >> 4) & 0x0F;
        // Text 60 wide in a box of 100 starts at 40 when right-aligned and at 20 when centred.
        // Wider text starts at 0 and is cut at the right.
        if (horizontal != 1 && textWidth < width) x = horizontal == 2 ? width - textWidth : (width - textWidth) / 2;
        if (height <= 0) {
            height = textHeight;
        } else if (height >= textHeight) {
            y = vertical == 2 ? height - textHeight : vertical == 3 ? (height - textHeight) / 2 : 0;
        }
    }
    if (!Configuration::getInstance()->supports32bpp()) {
        // Odd sides grow by one, 31 to 32, so a row of two-byte pixels is a multiple of four bytes
        // long.
        width += width & 1;
        height += height & 1;
    }
    if (width <= 0 || height <= 0) return 0;
    // Tested before the buffer is made, so an oversized text costs no memory for its pixels.
    if (maximumSide > 0 && (width > maximumSide || height > maximumSide)) return 0;
    coverage_.assign(static_cast<std::size_t>(width) * height, 0);
    // Also selects the size on face_, so the ascender has to be read after it.
    const int lineStep = lineHeight();
    const int ascender = face_ && face_->size ? static_cast<int>((face_->size->metrics.ascender + 63) >> 6) : pixelSize_;
    const Reach reach = glyphReach();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        // x places the whole block in the image; this part places the line within the block.
        int pen = x + ((format & text_format::kRight)    ? textWidth - line.width
                       : (format & text_format::kCenter) ? (textWidth - line.width) / 2
                                                         : 0);
        const int baseline = y + static_cast<int>(n) * lineStep + ascender;
        // A line below the image draws nothing, its underline neither.
        if (baseline - reach.up >= height) continue;
        const int lineStart = pen;
        for (char32_t c : line.text) {
            // Past the right side only the pen moves (the underline ends with it).
            if (pen - reach.left >= width) {
                pen += advanceOf(c);
                continue;
            }
            FT_Face face = faceFor(c);
            // The pen stays put, just as advanceOf counts 0 for a character that fails to load.
            if (!face || FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            const std::vector<std::uint8_t> glyph = glyphCoverage(slot->bitmap);
            const int gw = static_cast<int>(slot->bitmap.width), gh = static_cast<int>(slot->bitmap.rows);
            for (int gy = 0; gy < gh; ++gy) {
                // bitmap_top is the distance from the baseline up to the glyph's top row, while y
                // grows downwards here.
                const int py = baseline - slot->bitmap_top + gy;
                if (py < 0 || py >= height) continue;
                for (int gx = 0; gx < gw; ++gx) {
                    const int px = pen + slot->bitmap_left + gx;
                    if (px < 0 || px >= width) continue;
                    std::uint8_t& target = coverage_[static_cast<std::size_t>(py) * width + px];
                    // Where glyphs overlap the stronger coverage stays; a sum could pass 255.
                    target = std::max(target, glyph[static_cast<std::size_t>(gy) * gw + gx]);
                }
            }
            pen += static_cast<int>((slot->advance.x + 32) >> 6);
        }
        // Drawn after the glyphs, because only then has the pen reached the end of the line; it
        // fills the row below the baseline.
        if (underline_ && baseline + 1 < height)
            for (int px = std::max(0, lineStart); px < std::min(width, pen); ++px)
                coverage_[static_cast<std::size_t>(baseline + 1) * width + px] = 255;
    }
    // Zero for empty text even in a given box, which renderTextToImageData takes as a failure.
    return textHeight;
}

BitmapDC& sharedBitmapDC() {
    static BitmapDC instance;
    return instance;
}

namespace {

// Its own FreeType library, faces and coverage, apart from those of sharedBitmapDC.
BitmapDC& textJobBitmapDC() {
    static BitmapDC instance;
    return instance;
}

bool renderTextToImageData(BitmapDC& dc, const std::string& text, const FontDefinition& definition, int alignment,
                           TextBitmap& out) {
    int width = static_cast<int>(definition.dimensionWidth), height = static_cast<int>(definition.dimensionHeight);
    const bool full = Configuration::getInstance()->supports32bpp();
    const int maximum = Configuration::getInstance()->getMaxTextureSize();
    std::vector<std::uint8_t> coverage;
    {
        // Held until the coverage is copied, since the next drawText on this BitmapDC overwrites
        // it. The pixels are converted after the lock is gone.
        std::lock_guard lock(dc.mutex());
        std::string face;
        int flags = BitmapDC::resolveFontName(face, definition.fontName, text);
        if (definition.textFlag2) flags |= font_flag::kUnderline;
        if (!dc.setFont(face, definition.fontSize, flags))
            log("Can't found font(%s), use system default", definition.fontName.c_str());
        // An image past the device's limit (given or measured) is not drawn.
        if (dc.drawText(text, width, height, alignment, definition, 0, maximum) == 0) return false;
        coverage = dc.coverage();
    }
    const float alpha = definition.fillAlpha / 255.0f;
    const std::size_t pixels = coverage.size();
    out.length = pixels * (full ? 4 : 2);
    out.data.reset(new std::uint8_t[out.length]);
    for (std::size_t i = 0; i < pixels; ++i) {
        if (full) {
            // White with the coverage as alpha, so the text's colour can come from the sprite's
            // tint. Coverage 200 with fill alpha 128 gives 0x64FFFFFF.
            const std::uint32_t value = static_cast<std::uint32_t>(coverage[i] * alpha) << 24 | 0xFFFFFFu;
            std::memcpy(out.data.get() + 4 * i, &value, 4);
        } else {
            // Four bits per channel with alpha lowest: coverage 200 becomes 12, and fill alpha 128
            // makes it 6, giving 0xFFF6.
            const auto value = static_cast<std::uint16_t>(static_cast<int>((coverage[i] >> 4) * alpha) | 0xFFF0);
            std::memcpy(out.data.get() + 2 * i, &value, 2);
        }
    }
    out.width = width;
    out.height = height;
    // The white is not scaled by the alpha.
    out.premultiplied = false;
    return true;
}

class DeviceTextRenderer : public TextBitmapRenderer {
public:
    // Keeps the function and not the BitmapDC, which is therefore created at the first render.
    explicit DeviceTextRenderer(BitmapDC& (*instance)()) : instance_(instance) {}
    std::string fontPath(const std::string& fontName) override { return BitmapDC::getFontPath(fontName); }
    bool render(const std::string& text, const FontDefinition& definition, int alignment, TextBitmap& out) override {
        return renderTextToImageData(instance_(), text, definition, alignment, out);
    }

private:
    BitmapDC& (*instance_)();
};

}  // namespace

TextBitmapRenderer& gameThreadTextRenderer() {
    static DeviceTextRenderer renderer(&sharedBitmapDC);
    return renderer;
}

TextBitmapRenderer& workerTextRenderer() {
    static DeviceTextRenderer renderer(&textJobBitmapDC);
    return renderer;
}

namespace Device {

Size getSizeWithText(const std::string& text, const std::string& fontName, float fontSize) {
    // Scale 1 is used while there is no Director. The size returned is in scaled pixels: a font
    // size of 24 at scale 1.5 is measured at 36.
    const float scale = Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
    const int pixelSize = static_cast<int>(fontSize * scale);
    const std::string path = BitmapDC::getFontPath(fontName);
    if (path.empty()) {
        logError("ERROR: getSizeWithText: font not found:%s, py stack:\n: %s", fontName.c_str(),
                 currentScriptStack().c_str());
        return Size(0, 0);
    }
    BitmapDC& dc = sharedBitmapDC();
    std::lock_guard lock(dc.mutex());
    std::string face;
    const int flags = BitmapDC::resolveFontName(face, path, text);
    if (!dc.setFont(face, pixelSize, flags)) log("Can't found font(%s), use system default", face.c_str());
    // A limit of 0 turns wrapping off, while kWordBreak without kSingleLine lets line feeds still
    // start new lines.
    return dc.measureText(utf8ToUtf32(text), text_format::kWordBreak, 0, flags);
}

bool getTextureDataForText(const std::string& text, const FontDefinition& definition, int alignment,
                           TextBitmap& out) {
    return renderTextToImageData(sharedBitmapDC(), text, definition, alignment, out);
}

// Differs from getTextureDataForText only in using the text jobs' BitmapDC.
bool getTextureDataForTextProxy(const std::string& text, const FontDefinition& definition, int alignment,
                                TextBitmap& out) {
    return renderTextToImageData(textJobBitmapDC(), text, definition, alignment, out);
}

// Takes effect when a font name is next resolved; images already made stay as they are.
void setChineseUseFontSTXIHEI(bool on) { g_chineseUseFontSTXIHEI = on; }
bool isChineseUseFontSTXIHEI() { return g_chineseUseFontSTXIHEI; }

}  // namespace Device

}  // namespace engine

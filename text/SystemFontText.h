#pragma once
// System-font text without a platform text renderer: our rasteriser over FreeType and
// fontconfig in its place. Measuring a text, rendering it white with alpha into an RGBA8888
// (or, with the 32-bit setting off, RGBA4444) image, with word wrapping at spaces, three
// horizontal and vertical alignments and the face rules of the Chinese switch.
//
// Face names resolve to files: "Helvetica", "Tahoma" and no name to the Latin sans face,
// "黑体", "华文细黑" and missing "NotoSansHans" files to the CJK face, other names through
// fontconfig; a character a face lacks is drawn with a face that has it. Fonts are opened
// for this process only. Names compare in UTF-8.
//
// Each thread path has its own instance (the game thread's, the text job's), each with its own
// FreeType library; one mutex covers font selection, measuring and drawing on all of them.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/kit/Math.h"
#include "engine/renderer/TextureText.h"

namespace engine {

namespace font_flag {
constexpr int kFile = 1;
constexpr int kNotoSansHans = 2;  // with kFile
constexpr int kUnderline = 4;
}  // namespace font_flag

// Layout format bits of measuring and drawing.
namespace text_format {
constexpr int kWordBreak = 1;
constexpr int kCenter = 2;
constexpr int kRight = 4;
constexpr int kSingleLine = 8;
}  // namespace text_format

// True when any byte is a UTF-8 continuation byte (any non-ASCII character).
bool textHasNonAscii(const std::string& text);

class BitmapDC {
public:
    BitmapDC();
    ~BitmapDC();
    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;

    // Empty when a font file (a name with an extension) is not found; a face name stays as it is.
    static std::string getFontPath(const std::string& name);
    // The face to select for the name and text, and its font flags.
    static int resolveFontName(std::string& face, const std::string& name, const std::string& text);

    // False when the face could not be opened (the default face is then used).
    bool setFont(const std::string& faceOrPath, int size, int flags);
    // Width and height of the laid-out text; lines break at line feeds and, with a width limit,
    // at spaces (a word longer than the limit by characters).
    Size measureText(const std::u32string& text, int format, int widthLimit, int flags);
    // Lays the text out in the size (in/out: zero sides take the measured ones) and draws its
    // coverage; answers the drawn height, 0 when nothing was drawn or a side passes the maximum
    // (0: none). Glyphs wholly outside the size are only advanced over.
    int drawText(const std::string& text, int& width, int& height, int alignment, const FontDefinition& definition,
                 int flags, int maximumSide = 0);
    // 8-bit coverage of the last drawText, width x height, rows top first.
    const std::vector<std::uint8_t>& coverage() const { return coverage_; }

    std::mutex& mutex() { return sharedMutex(); }
    static std::mutex& sharedMutex();

private:
    struct Line {
        std::u32string text;
        int width = 0;
    };
    FT_Face openFace(const std::string& path);
    FT_Face faceFor(char32_t c);
    // Kept per face and size: a long text repeats few characters.
    int advanceOf(char32_t c);
    std::vector<Line> layOut(const std::u32string& text, int format, int widthLimit);
    Size measureLines(const std::vector<Line>& lines, int flags);
    // Pixels a glyph of any face faceFor picks may reach left of its pen and above its baseline.
    struct Reach {
        int left = 0, up = 0;
    };
    Reach glyphReach();
    int lineHeight() const;
    void selectSize(FT_Face face);

    FT_Library library_ = nullptr;
    std::map<std::string, FT_Face> faces_;  // by file path
    FT_Face face_ = nullptr;
    std::string facePath_;
    int pixelSize_ = 12;
    bool underline_ = false;
    std::vector<std::uint8_t> coverage_;
    std::unordered_map<char32_t, int> advances_;
    FT_Face advancesFace_ = nullptr;
    int advancesSize_ = 0;
};

namespace Device {
// Zero for a font file that is not found ("ERROR: getSizeWithText: font not found:%s").
Size getSizeWithText(const std::string& text, const std::string& fontName, float fontSize);
// The game thread's and the text job's images; false (no image) when nothing was drawn or the
// image would pass the maximum texture size.
bool getTextureDataForText(const std::string& text, const FontDefinition& definition, int alignment, TextBitmap& out);
bool getTextureDataForTextProxy(const std::string& text, const FontDefinition& definition, int alignment,
                                TextBitmap& out);
void setChineseUseFontSTXIHEI(bool on);
bool isChineseUseFontSTXIHEI();
}  // namespace Device

BitmapDC& sharedBitmapDC();

// The renderers the texture module draws text through (game thread and text job).
TextBitmapRenderer& gameThreadTextRenderer();
TextBitmapRenderer& workerTextRenderer();

}  // namespace engine

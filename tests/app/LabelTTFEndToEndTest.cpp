// The real program draws two-line TrueType labels (CLabel.CreateWithTTF) of sizes 12, 20 and 32
// from one font atlas, bottom and centre aligned in boxes of their own; the screenshot's ink box
// of each label lies within 2 px of where FreeType's metrics at that size put the glyphs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Runs a game that draws six labels in two rows of three and saves a screenshot, which is
// converted to headerless RGB bytes. For each label the test then works out one box from font
// metrics and another from the bright pixels, both in window coordinates, and compares their four
// edges. The constants here repeat literals of the Python script, so sizes, box dimensions,
// positions and alignments must be changed in both places.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kWidth = 960, kHeight = 640;
constexpr int kBoxWidth = 260, kBoxHeight = 200;
constexpr int kSizes[] = {12, 20, 32};

// Row 0 bottom aligned at y 40, row 1 centred at y 300; columns 320 apart from x 20.
struct Placement {
    // The script passes this in the high four bits of align, above a 1 that centres the lines
    // across: 1 | 2 << 4 is 33 for the bottom row.
    int vAlign;  // 1 centre, 2 bottom
    int y;
};
constexpr Placement kRows[] = {{2, 40}, {1, 300}};

// The screenshot object is appended last, so keep[-1] finds it. It is asked for at frame 5, and
// Loop goes on until the callback has filled saved; the limit of 600 frames ends a run whose
// callback never comes.
const char* const kLabelGame = R"(
import os
import C_object as C
frames = 0
keep = []
saved = []

def done(texture, name):
    saved.append(name)

def Start():
    scene = C.CScene()
    for align, y in ((1 | 2 << 4, 40), (1 | 1 << 4, 300)):
        for column, size in enumerate((12, 20, 32)):
            label = C.CLabel.CreateWithTTF('Hg\nHg', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', float(size),
                                           w=260.0, h=200.0, align=align)
            label.SetAnchorPoint(0, 0)
            label.SetPos(20 + 320 * column, y)
            scene.AddChild(label)
            keep.append(label)
    keep.extend([scene, C.CScreenShot()])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(time):
    global frames
    frames += 1
    if frames == 5:
        keep[-1].GetTextureWithCallFunc(C.CCallFunc(done, 'labels'), outputPath=os.path.abspath('../labels.png'))
    return 1 if saved or frames > 600 else 0
)";

// Edges in window coordinates (y up): left, right, bottom, top.
struct Box {
    // Right and top lie one past the last pixel, so a box's width is right - left.
    double left = 0, right = 0, bottom = 0, top = 0;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ".." << b.right << "] x [" << b.bottom << ".." << b.top << "]";
}

struct Glyph {
    // Values are copied out of the face's slot because loading the next character overwrites it.
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
};

// Where FreeType puts "Hg" over "Hg" in a box at (x, y), centred across, aligned down or centred.
Box expectedBox(FT_Face face, int size, int x, int y, int vAlign) {
    // The face is shared by all the labels, so the size has to be set before any metric or glyph
    // is read.
    FT_Set_Char_Size(face, size * 64, size * 64, 72, 72);
    // Metrics, advances and kerning come in 64ths of a pixel; the shift by 6 leaves whole pixels.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    auto glyph = [&](char c) {
        EXPECT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT), 0);
        const FT_GlyphSlot slot = face->glyph;
        return Glyph{slot->bitmap_left, slot->bitmap_top, static_cast<int>(slot->bitmap.width),
                     static_cast<int>(slot->bitmap.rows), static_cast<int>(slot->advance.x >> 6)};
    };
    const Glyph h = glyph('H'), g = glyph('g');
    FT_Vector kerning{0, 0};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, 'H'), FT_Get_Char_Index(face, 'g'), FT_KERNING_DEFAULT, &kerning);
    // Pen position of the g, counted from the start of the line.
    const int gX = h.advance + static_cast<int>(kerning.x >> 6);
    const int lineWidth = gX + g.advance;
    const double lineLeft = x + (kBoxWidth - lineWidth) / 2.0;
    const int textHeight = 2 * lineHeight;
    // With a line height of 24 the text is 48 high: bottom aligned at y 40 its top is 88, and
    // centred at y 300 it is 300 + (200 + 48) / 2 = 424, leaving 76 above and below.
    const int blockTop = y + (vAlign == 2 ? textHeight : (kBoxHeight + textHeight) / 2);
    const int firstBaseline = blockTop - ascender, secondBaseline = firstBaseline - lineHeight;
    // A glyph reaches rows - top below its baseline, so the g of the second line sets the bottom,
    // while the taller glyph of the first line sets the top.
    return Box{lineLeft + std::min(h.left, gX + g.left), lineLeft + std::max(h.left + h.width, gX + g.left + g.width),
               double(secondBaseline - std::max(h.rows - h.top, g.rows - g.top)),
               double(firstBaseline + std::max(h.top, g.top))};
}

// The ink (any channel above 32) of the window inside the box at (x, y).
Box inkBox(const std::vector<unsigned char>& rgb, int x, int y) {
    // Starts inside out so that the first ink pixel sets all four edges. A box without ink keeps
    // these values, which are far from any expected box and fail the comparison.
    Box ink{double(kWidth), -1, double(kHeight), -1};
    // The image has its top row first: a box at y 40 covers rows 400 to 599.
    for (int row = kHeight - (y + kBoxHeight); row < kHeight - y; ++row)
        for (int column = x; column < x + kBoxWidth; ++column) {
            const unsigned char* p = &rgb[(std::size_t(row) * kWidth + column) * 3];
            if (std::max({p[0], p[1], p[2]}) <= 32) continue;
            // Turns the row back into a height, so row 599 gives 40.
            const int glY = kHeight - 1 - row;
            ink.left = std::min(ink.left, double(column));
            ink.right = std::max(ink.right, double(column + 1));
            ink.bottom = std::min(ink.bottom, double(glY));
            ink.top = std::max(ink.top, double(glY + 1));
        }
    return ink;
}

TEST(LabelTTFEndToEnd, LabelsOfEverySizeStandWhereTheFacesMetricsPutThem) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kLabelGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string shot = root.path() + "/labels.png", raw = root.path() + "/labels.rgb";
    // The script wrote to ../labels.png, which is this path in the game root; if no screenshot was
    // saved, convert fails and the test stops here.
    ASSERT_EQ(std::system(("convert '" + shot + "' -depth 8 rgb:'" + raw + "'").c_str()), 0) << result.engineLog;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<unsigned char> rgb((std::istreambuf_iterator<char>(in)), {});
    // The raw data has no header, so its length is the only sign of the image's dimensions, and
    // inkBox indexes by them without a check of its own.
    ASSERT_EQ(rgb.size(), std::size_t(kWidth) * kHeight * 3);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kFont, 0, &face), 0);
    for (const Placement& row : kRows)
        for (int column = 0; column < 3; ++column) {
            // The same column positions as in the script: 20, 340 and 660.
            const int size = kSizes[column], x = 20 + 320 * column;
            const Box expected = expectedBox(face, size, x, row.y, row.vAlign);
            const Box ink = inkBox(rgb, x, row.y);
            const bool near = std::abs(ink.left - expected.left) <= 2 && std::abs(ink.right - expected.right) <= 2 &&
                              std::abs(ink.bottom - expected.bottom) <= 2 && std::abs(ink.top - expected.top) <= 2;
            EXPECT_TRUE(near) << "size " << size << " alignment " << row.vAlign << ": ink " << ink << ", expected "
                              << expected;
        }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace
}  // namespace apptest

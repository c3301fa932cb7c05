// A character past U+FFFF (a surrogate pair in the label's text) is one glyph in every label
// kind that draws from a font file: the frame's ink of U+1F600 in DejaVu Sans at 64 is the size
// FreeType gives that glyph, not two boxes, and it takes one character's place in a line.
#include <cstdio>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Measures one glyph with FreeType, then runs a Python game in the real program that draws the
// same character through three label factories and reports what it finds as event lines. The test
// reads those lines by position: three from the pass over the factories in Start, one for the text
// field, then three ink sizes from the fifth Loop call. A changed order or an extra event in the
// script therefore has to be matched in the indexes of the test.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// GetBitmap gives four bytes a pixel, top row first, so height y is read from row 639 - y, and the
// slice of three leaves out the fourth byte, whose 255 would count as ink everywhere. Each label
// owns a strip 300 pixels wide. The wrap check is true at once for CLabelTTF; the other two names
// both compare CLabel heights.
const char* const kFaceGame = R"(
import C_ext
import C_object as C
DV = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
frames = 0
keep = []
makers = (('CLabel', lambda t, s: C.CLabel.CreateWithTTF(t, DV, s)),
          ('CLabelFreeType', lambda t, s: C.CLabelFreeType.CreateWithFreeType(t, DV, s)),
          ('CLabelTTF', lambda t, s: C.CLabelTTF(t, DV, s)))

def Start():
    scene = C.CScene()
    for column, (name, make) in enumerate(makers):
        label = make('\U0001F600', 64)
        label.SetPos(300 * column + 100, 300)
        scene.AddChild(label)
        keep.append(label)
        # One character wide in a line, and wrapped as one: the pair is never split.
        event('%s line %d wrapped %d' % (name, make('a\U0001F600b', 24).GetContentSize()[0] ==
                                         make('a\u263ab', 24).GetContentSize()[0], name == 'CLabelTTF' or
                                         C.CLabel.CreateWithTTF('\U0001F600\U0001F600', DV, 24, 30).GetContentSize()[1]
                                         == C.CLabel.CreateWithTTF('\u263a\u263a', DV, 24, 30).GetContentSize()[1]))
    field = C.CTextFieldTTF('', DV, 20)
    field.SetString('a\U0001F600b')
    event('field counts %d' % field.GetCharCount())
    keep.extend([scene, field])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(seconds):
    global frames
    frames += 1
    if frames < 5:
        return 0
    pixels = C_ext.GetBitmap(960, 640)
    for column, (name, make) in enumerate(makers):
        ink = [(x, y) for y in range(150, 550) for x in range(300 * column, 300 * column + 300)
               if max(pixels[((639 - y) * 960 + x) * 4:((639 - y) * 960 + x) * 4 + 3]) > 32]
        xs, ys = [x for x, y in ink], [y for x, y in ink]
        event('%s ink %d x %d' % (name, max(xs) - min(xs) + 1, max(ys) - min(ys) + 1) if ink else name + ' no ink')
    return 1
)";

TEST(LabelPastFirstPlaneEndToEnd, ACharacterPastUFFFFIsOneGlyphInEveryFontFileLabel) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kFont, 0, &face), 0);
    // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel, so this asks for 64 pixels,
    // the size the script draws at.
    FT_Set_Char_Size(face, 64 * 64, 64 * 64, 72, 72);
    // Index 0 is the missing glyph; without this check a box could be compared with a box.
    ASSERT_NE(FT_Get_Char_Index(face, 0x1F600), 0u);
    ASSERT_EQ(FT_Load_Char(face, 0x1F600, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT), 0);
    // Copied out now because FT_Done_Face frees the glyph slot.
    const int width = static_cast<int>(face->glyph->bitmap.width), rows = static_cast<int>(face->glyph->bitmap.rows);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kFaceGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> events = root.events();
    ASSERT_EQ(events.size(), 7u) << result.output;
    EXPECT_EQ(events[3], "field counts 3");
    const char* const names[] = {"CLabel", "CLabelFreeType", "CLabelTTF"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[std::size_t(i)], std::string(names[i]) + " line 1 wrapped 1");
        int inkWidth = 0, inkHeight = 0;
        const std::string prefix = std::string(names[i]) + " ink %d x %d";
        // A line ending in "no ink" converts nothing, so it stops here with the event as the
        // message.
        ASSERT_EQ(std::sscanf(events[std::size_t(4 + i)].c_str(), prefix.c_str(), &inkWidth, &inkHeight), 2)
            << events[std::size_t(4 + i)];
        EXPECT_NEAR(inkWidth, width, 2) << names[i];
        EXPECT_NEAR(inkHeight, rows, 2) << names[i];
    }
}

}  // namespace
}  // namespace apptest

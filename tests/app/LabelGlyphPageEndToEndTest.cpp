// TrueType labels (CLabel.CreateWithTTF) share one glyph page per font across sizes: the real
// program lays out and draws a text whose glyphs are new exactly as it does once they are on
// the page, and a letter samples nothing of the glyphs placed around it.
#include <algorithm>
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

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kTitle = "STAR CATCHER";
constexpr int kWidth = 960, kHeight = 640;

// The frame as GetBitmap answers it: BGRA, top row first.
struct Frame {
    std::vector<unsigned char> bgra;

    explicit Frame(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bgra.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool complete() const { return bgra.size() == std::size_t(kWidth) * kHeight * 4; }
    // Window coordinates, y up.
    const unsigned char* at(int x, int y) const { return &bgra[(std::size_t(kHeight - 1 - y) * kWidth + x) * 4]; }
    // The pixels of the window rectangle [x0, x1) x [y0, y1), row by row.
    std::vector<unsigned char> cut(int x0, int x1, int y0, int y1) const {
        std::vector<unsigned char> bytes;
        for (int y = y0; y < y1; ++y) bytes.insert(bytes.end(), at(x0, y), at(x1, y));
        return bytes;
    }
};

// What FreeType gives the text at the size: the laid-out width (advances and kerning), the line
// height and the ink width.
struct TextMetrics {
    int width = 0, lineHeight = 0, inkWidth = 0;
};

TextMetrics metricsOf(const std::string& text, int size) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    TextMetrics m;
    if (FT_Init_FreeType(&library) != 0) return m;
    if (FT_New_Face(library, kFont, 0, &face) == 0) {
        FT_Set_Char_Size(face, size * 64, size * 64, 72, 72);
        m.lineHeight = static_cast<int>(face->size->metrics.height >> 6);
        int pen = 0, inkLeft = 1 << 20, inkRight = -(1 << 20);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(text[i]));
            FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT);
            const FT_GlyphSlot slot = face->glyph;
            if (slot->bitmap.width > 0) {
                inkLeft = std::min(inkLeft, pen + slot->bitmap_left);
                inkRight = std::max(inkRight, pen + slot->bitmap_left + static_cast<int>(slot->bitmap.width));
            }
            pen += static_cast<int>(slot->advance.x >> 6);
            if (i + 1 < text.size()) {
                FT_Vector kerning{0, 0};
                FT_Get_Kerning(face, glyph, FT_Get_Char_Index(face, static_cast<unsigned char>(text[i + 1])),
                               FT_KERNING_DEFAULT, &kerning);
                pen += static_cast<int>(kerning.x >> 6);
            }
        }
        m.width = pen;
        m.inkWidth = inkRight - inkLeft;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return m;
}

// Columns of the window rectangle holding any pixel brighter than the black clear colour.
int inkWidthIn(const Frame& frame, int x0, int x1, int y0, int y1) {
    int left = x1, right = x0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = frame.at(x, y);
            if (p[0] || p[1] || p[2]) left = std::min(left, x), right = std::max(right, x + 1);
        }
    return right - left;
}

// What both games start with: the font and capture(name), which writes the window's frame to
// the game root's <name>.raw.
const char* const kPrelude = R"(
import C_ext
import C_object as C
FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'

def capture(name):
    with open('../%s.raw' % name, 'wb') as out:
        out.write(C_ext.GetBitmap(960, 640))
)";

RunResult runGame(GameRoot& root, const char* game) {
    root.writeGame(std::string(kPrelude) + game);
    return runToCleanEnd(root);
}

// Three title labels: two made at once, one ten frames later; a label of another size comes
// between the first two, so the face is at that size when the second is made.
const char* const kSameTextGame = R"(
scene = C.CScene()
labels = []
frames = 0

def add(text, size, y):
    label = C.CLabel.CreateWithTTF(text, FONT, size)
    label.SetPos(100, y)
    scene.AddChild(label, 1)
    labels.append(label)
    return label

def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    event('made %s' % (add('STAR CATCHER', 64, 500).GetContentSize(),))
    add('Best: 0', 30, 40)
    event('made %s' % (add('STAR CATCHER', 64, 380).GetContentSize(),))

def Loop(seconds):
    global frames
    frames += 1
    if frames == 10:
        event('made %s' % (add('STAR CATCHER', 64, 260).GetContentSize(),))
    if frames == 20:
        for label in labels[:1] + labels[2:]:
            event('now %s' % (label.GetContentSize(),))
        capture('frame')
        return 1
    return 0
)";

TEST(LabelGlyphPageEndToEnd, TextLaidOutWithNewGlyphsMeasuresAndDrawsAsOnceTheyAreOnThePage) {
    const TextMetrics expected = metricsOf(kTitle, 64);
    ASSERT_GT(expected.width, 0);
    GameRoot root;
    const RunResult result = runGame(root, kSameTextGame);
    const std::string size = "(" + std::to_string(expected.width) + ".0, " + std::to_string(expected.lineHeight) + ".0)";
    EXPECT_EQ(root.events(), (std::vector<std::string>{"made " + size, "made " + size, "made " + size, "now " + size,
                                                       "now " + size, "now " + size}))
        << result.output;

    const Frame frame(root.path() + "/frame.raw");
    ASSERT_TRUE(frame.complete()) << result.output;
    // Each label's box, with room beyond its right edge for a wider layout.
    const int x0 = 90, x1 = 100 + expected.width + 30;
    const int bottoms[] = {500, 380, 260};
    for (int bottom : bottoms)
        EXPECT_EQ(inkWidthIn(frame, x0, x1, bottom, bottom + expected.lineHeight), expected.inkWidth)
            << "label at y " << bottom;
    const std::vector<unsigned char> first = frame.cut(x0, x1, 500, 500 + expected.lineHeight);
    EXPECT_TRUE(first == frame.cut(x0, x1, 380, 380 + expected.lineHeight)) << "second label";
    EXPECT_TRUE(first == frame.cut(x0, x1, 260, 260 + expected.lineHeight)) << "third label";
}

// A title, a game and a game-over screen, each with labels of several sizes, the game's changed
// with SetString, each page's dropped with its scene; then the title again. Its 64-point label
// reuses the glyphs the first title put on the page, now with the later screens' glyphs
// placed below them; the label stands at a half-pixel height (centred, 75 high).
const char* const kScreensGame = R"(
director = C.CDisplayLinkDirector.GetInstance()
frames = 0
page = None

class Page:
    def __init__(self, texts):
        self.scene = C.CScene()
        self.background = C.CLayerColor(16, 12, 48, 255)
        self.scene.AddChild(self.background, -1)
        self.labels = []
        for text, size, y in texts:
            label = C.CLabel.CreateWithTTF(text, FONT, size)
            label.SetAnchorPoint(0.5, 0.5)
            label.SetPos(480, y)
            label.SetColor(255, 220, 80)
            self.scene.AddChild(label, 1)
            self.labels.append(label)

TITLE = [('STAR CATCHER', 64, 520), ('Best: 0', 30, 430), ('Space or click to start', 26, 120),
         ('Leaderboard:\nANA   42\nBOB   31\nCY    17', 22, 280)]
PLAY = [('Score: 0', 28, 600), ('Time: 20', 28, 560)]
OVER = [('GAME OVER', 64, 460), ('Score: 12   Best: 12', 32, 360), ('New best!', 30, 300),
        ('Space: title   S: screenshot', 24, 140)]

def show(texts):
    global page
    first = page is None
    page = Page(texts)
    if first:
        director.RunWithScene(page.scene)
    else:
        director.ReplaceScene(page.scene)

def Start():
    show(TITLE)

def Loop(seconds):
    global frames
    frames += 1
    if frames == 10:
        capture('title1')
        show(PLAY)
    if 10 < frames < 60 and frames % 5 == 0:
        page.labels[0].SetString('Score: %d' % (frames // 5))
        page.labels[1].SetString('Time: %d' % (20 - frames // 5))
    if frames == 60:
        show(OVER)
    if frames == 80:
        show([('STAR CATCHER', 64, 520), ('Best: 12', 30, 430)] + TITLE[2:])
    if frames == 100:
        capture('title2')
        return 1
    return 0
)";

TEST(LabelGlyphPageEndToEnd, LettersSampleNothingOfTheGlyphsPlacedAroundThem) {
    const TextMetrics title = metricsOf(kTitle, 64);
    ASSERT_GT(title.width, 0);
    GameRoot root;
    const RunResult result = runGame(root, kScreensGame);
    const Frame first(root.path() + "/title1.raw"), again(root.path() + "/title2.raw");
    ASSERT_TRUE(first.complete() && again.complete()) << result.output;

    // The label's box is [480 - w/2, 480 + w/2] x [482.5, 557.5]; its round letters (S, C) reach
    // 1 px below the baseline, 60 px (the ascender) under the box's top: at 496.5.
    const int left = 480 - title.width / 2 - 4, right = 480 + title.width / 2 + 4;
    const unsigned char background[] = {48, 12, 16};  // BGR
    int foreign = 0, firstX = -1, firstY = -1;
    for (int y = 470; y <= 495; ++y)
        for (int x = left; x < right; ++x)
            if (!std::equal(background, background + 3, again.at(x, y)) && !foreign++) firstX = x, firstY = y;
    EXPECT_EQ(foreign, 0) << "pixels under the letters that are not background, the first at (" << firstX << ", "
                          << firstY << ")";
    // Letters and all: the label draws as it did when its glyphs were the page's first.
    EXPECT_TRUE(first.cut(left, right, 470, 570) == again.cut(left, right, 470, 570));
}

}  // namespace
}  // namespace apptest

// Label layout on the fixed-advance bitmap font: exact letter positions for wrapping by word and
// by character, line feeds, alignments, dimensions, the back-space unit, clipping, and texts that
// do not convert.
#include "engine/renderer/TextureAtlas.h"
#include "engine/2d/SpriteBatchNode.h"
#include "tests/text/LabelFixtures.h"
#include "text/FontAtlas.h"

namespace engine::testing {
namespace {

struct Placed {
    char16_t code;
    float x, y;
    int line;
};

std::vector<Placed> placedLetters(const Label& label) {
    std::vector<Placed> out;
    for (const Label::LetterInfo& info : label.getLettersInfo())
        if (info.valid) out.push_back({static_cast<char16_t>(info.code), info.positionX, info.positionY, info.lineIndex});
    return out;
}

void expectPlaced(const Label& label, const std::vector<Placed>& expected) {
    const std::vector<Placed> got = placedLetters(label);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, expected[i].code) << i;
        EXPECT_FLOAT_EQ(got[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(got[i].y, expected[i].y) << i;
        EXPECT_EQ(got[i].line, expected[i].line) << i;
    }
}

const V3F_C4B_T2F_Quad* pageQuads(const Label& label, int& count) {
    TextureAtlas* atlas = label.getBatchNodes().at(0)->getTextureAtlas();
    count = atlas->getTotalQuads();
    return atlas->peekQuads();
}

using LabelLayout = LabelPixels;

TEST_F(LabelLayout, WrapsByWordByCharacterAndAtLineFeeds) {
    struct Case {
        const char* text;
        float maxWidth;
        bool breakWithoutSpace;
        std::vector<Placed> letters;
        std::vector<float> lineWidths;
        Size size;
    };
    const Case cases[] = {
        {"AB", 0, false, {{'A', 1, -2, 0}, {'B', 9, -2, 0}}, {16}, {16, 10}},
        // The word that crosses the width goes whole to the next line; the space stays behind.
        {"AB CD", 20, false, {{'A', 1, -2, 0}, {'B', 9, -2, 0}, {' ', 17, -2, 0}, {'C', 1, -12, 1}, {'D', 9, -12, 1}},
         {24, 16}, {24, 20}},
        {"ABCD", 20, true, {{'A', 1, -2, 0}, {'B', 9, -2, 0}, {'C', 1, -12, 1}, {'D', 9, -12, 1}}, {16, 16}, {16, 20}},
        {"A\nB\n", 0, false, {{'A', 1, -2, 0}, {'B', 1, -12, 1}}, {8, 8, 0}, {8, 30}},
        // The letter after a back space takes no advance (the next one lands on it) and never
        // wraps, however far it reaches past the width.
        {"A\bBC", 0, false, {{'A', 1, -2, 0}, {'B', 9, -2, 0}, {'C', 9, -2, 0}}, {16}, {16, 10}},
        {"A\bB", 8, false, {{'A', 1, -2, 0}, {'B', 9, -2, 0}}, {8}, {8, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = bitmapLabel(c.text);
        label->setMaxLineWidth(c.maxWidth);
        label->setLineBreakWithoutSpace(c.breakWithoutSpace);
        const Size size = label->getContentSize();
        expectPlaced(*label, c.letters);
        EXPECT_EQ(label->getLinesWidth(), c.lineWidths);
        EXPECT_EQ(label->getNumberOfLines(), static_cast<int>(c.lineWidths.size()));
        EXPECT_FLOAT_EQ(size.width, c.size.width);
        EXPECT_FLOAT_EQ(size.height, c.size.height);
    }
}

TEST_F(LabelLayout, AlignsBothAxesInsideItsDimensions) {
    struct Case {
        int h, v;
        float lineOffset, letterOffsetY;
    };
    // 40 x 30 box, one 16-wide line of height 10.
    const Case cases[] = {{0, 0, 0, 30}, {1, 1, 12, 20}, {2, 2, 24, 10}};
    for (const Case& c : cases) {
        Label* label = bitmapLabel("AB");
        label->setDimensions(40, 30);
        label->setAlignment(c.h, c.v);
        const Size size = label->getContentSize();
        EXPECT_FLOAT_EQ(size.width, 40);
        EXPECT_FLOAT_EQ(size.height, 30);
        ASSERT_EQ(label->getLinesOffsetX().size(), 1u);
        EXPECT_FLOAT_EQ(label->getLinesOffsetX()[0], c.lineOffset);
        EXPECT_FLOAT_EQ(label->getLetterOffsetY(), c.letterOffsetY);
        int count = 0;
        const V3F_C4B_T2F_Quad* quads = pageQuads(*label, count);
        ASSERT_EQ(count, 2);
        // A: pen 1 plus the line offset; its top 2 below the line top.
        EXPECT_FLOAT_EQ(quads[0].tl.x, 1 + c.lineOffset);
        EXPECT_FLOAT_EQ(quads[0].tl.y, c.letterOffsetY - 2);
        EXPECT_FLOAT_EQ(quads[0].br.x, 7 + c.lineOffset);
        EXPECT_FLOAT_EQ(quads[0].br.y, c.letterOffsetY - 10);
    }
}

TEST_F(LabelLayout, ClipsLettersAtTheTailoredTopAndBottom) {
    // Height 5, vertical centre: the letter's top (5.5) is cut at 5, its bottom at 0.
    Label* label = bitmapLabel("A");
    label->setDimensions(0, 5);
    label->setAlignment(0, 1);
    label->getContentSize();
    int count = 0;
    const V3F_C4B_T2F_Quad* quads = pageQuads(*label, count);
    ASSERT_EQ(count, 1);
    EXPECT_FLOAT_EQ(quads[0].tl.y, 5);
    EXPECT_FLOAT_EQ(quads[0].bl.y, 0);
    // 'A' is cell 33: row 2 of the page, from y 20; cut by 0.5 at the top, 5 tall.
    EXPECT_FLOAT_EQ(quads[0].tl.v, 20.5f / 64);
    EXPECT_FLOAT_EQ(quads[0].bl.v, 25.5f / 64);

    // Height 5, top: the bottom is cut only (top 3, 3 tall).
    label->setAlignment(0, 0);
    label->getContentSize();
    quads = pageQuads(*label, count);
    EXPECT_FLOAT_EQ(quads[0].tl.y, 3);
    EXPECT_FLOAT_EQ(quads[0].bl.y, 0);

    // A letter above the line raises the tailored top instead of being cut.
    label->setString("^");
    label->getContentSize();
    quads = pageQuads(*label, count);
    ASSERT_EQ(count, 1);
    EXPECT_FLOAT_EQ(quads[0].tl.y, 9);
}

// 'a' (U+0061) and 's' with caron (U+0161) share their low byte: each letter still takes its own
// definition for its place and its quad.
TEST_F(LabelLayout, LettersSharingALowByteKeepTheirOwnMetrics) {
    Label* label = ttfLabel("a\u0161a\u0161", 20);
    ASSERT_NE(label, nullptr);
    drawFrames();
    FontAtlas* atlas = label->getFontAtlas();
    const int page = label->getPageIndex();
    const FontLetterDefinition* a = atlas->findLetterDefinition(u'a', page, 20, 0);
    const FontLetterDefinition* caron = atlas->findLetterDefinition(u'\u0161', page, 20, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(caron, nullptr);
    ASSERT_NE(a->height, caron->height);
    const FontLetterDefinition* order[4] = {a, caron, a, caron};
    const std::vector<Placed> got = placedLetters(*label);
    ASSERT_EQ(got.size(), 4u);
    int count = 0;
    const V3F_C4B_T2F_Quad* quads = pageQuads(*label, count);
    ASSERT_EQ(count, 4);
    float pen = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(got[std::size_t(i)].x, pen + order[i]->offsetX);
        EXPECT_FLOAT_EQ(got[std::size_t(i)].y, -order[i]->offsetY);
        EXPECT_FLOAT_EQ(quads[i].tl.y - quads[i].bl.y, order[i]->height);
        pen += static_cast<float>(order[i]->xAdvance);
    }
}

// A surrogate pair is one letter at its first unit (its second places nothing); a surrogate
// without its half (here from the bytes of one) is one replacement letter.
TEST_F(LabelLayout, ACodePointPastTheFirstPlaneIsOneLetterAndALoneSurrogateOneReplacement) {
    Label* label = ttfLabel("a\U0001F600b\xED\xA0\x80", 20);
    ASSERT_NE(label, nullptr);
    drawFrames();
    ASSERT_EQ(label->getUTF16String(), std::u16string(u"a\U0001F600b") + char16_t(0xD800));
    const std::vector<Label::LetterInfo>& letters = label->getLettersInfo();
    ASSERT_EQ(letters.size(), 5u);
    const char32_t codes[5] = {U'a', 0x1F600, 0, U'b', 0xFFFD};
    FontAtlas* atlas = label->getFontAtlas();
    float pen = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(letters[i].valid, codes[i] != 0);
        if (codes[i] == 0) continue;
        EXPECT_EQ(letters[i].code, codes[i]);
        const FontLetterDefinition* d = atlas->findLetterDefinition(codes[i], label->getPageIndex(), 20, 0);
        ASSERT_NE(d, nullptr);
        EXPECT_FLOAT_EQ(letters[i].positionX, pen + d->offsetX);
        pen += static_cast<float>(d->xAdvance);
    }
    int count = 0;
    pageQuads(*label, count);
    EXPECT_EQ(count, 4);
}

TEST_F(LabelLayout, KeepsThePreviousTextWhenTheNewOneDoesNotConvert) {
    Label* label = bitmapLabel("AB");
    label->setString("\xff\xfe");
    EXPECT_EQ(label->getUTF16String(), u"AB");
    EXPECT_EQ(label->getString(), "\xff\xfe");
    label->getContentSize();
    expectPlaced(*label, {{'A', 1, -2, 0}, {'B', 9, -2, 0}});
}

TEST_F(LabelLayout, EmptyTextHasNoSizeAndDrawsNothing) {
    Label* label = bitmapLabel("");
    const Size size = label->getContentSize();
    EXPECT_FLOAT_EQ(size.width, 0);
    EXPECT_FLOAT_EQ(size.height, 0);
    drawFrames();
    EXPECT_EQ(countPixels(0, 0, 64, 48, [](Pixel p) { return p.r > 0; }), 0);
}

TEST_F(LabelLayout, BitmapFontLettersShowOnScreen) {
    Label* label = bitmapLabel("AB");
    label->setPosition(10, 10);
    label->setColor(Color3B(255, 0, 0));
    drawFrames();
    // A covers x 11..16, y 10..17 (its top 2 below the 10-high line).
    EXPECT_EQ(readPixel(13, 14), kRed);
    EXPECT_EQ(readPixel(19, 14), kRed);
    EXPECT_EQ(readPixel(17, 14), kBlack);  // the gap between the boxes
    EXPECT_EQ(readPixel(13, 19), kBlack);
    EXPECT_EQ(countPixels(0, 0, 64, 48, [](Pixel p) { return p.r > 128; }), 2 * 6 * 8);
}

TEST_F(LabelLayout, CharacterMapCellsFollowTheStartCharacter) {
    Label* label = Label::create();
    ASSERT_TRUE(label->setCharMap(charMap_, 8, 8, '0'));
    label->setString("0Q");  // '0' is cell 0; 'Q' (33 after '0') is past the 32 cells: no letter
    scene_->addChild(label);
    const Size size = label->getContentSize();
    EXPECT_FLOAT_EQ(size.width, 8);
    EXPECT_FLOAT_EQ(size.height, 8);
    label->setString("1?");  // '?' is cell 15, the last of the first row
    label->getContentSize();
    int count = 0;
    const V3F_C4B_T2F_Quad* quads = pageQuads(*label, count);
    ASSERT_EQ(count, 2);
    EXPECT_FLOAT_EQ(quads[0].tl.u, 8.0f / 128);
    EXPECT_FLOAT_EQ(quads[1].tr.u, 1.0f);
    EXPECT_FLOAT_EQ(quads[1].tl.x, 8);
}

}  // namespace
}  // namespace engine::testing

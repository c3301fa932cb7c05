// Label effects on Mesa: the outline ring, the shadow in its colour (the text colour when
// bold), the distance-field glow, underline and strikethrough, a bitmap-font label with shadow
// through record 73, and the gradient's corner colours.
#include "engine/2d/SpriteBatchNode.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/TextureAtlas.h"
#include "tests/text/LabelFixtures.h"
#include "text/LabelProxy.h"

namespace engine::testing {
namespace {

// Each test switches an effect on, draws frames and sorts the pixels read back by colour, often
// against a count taken before the effect or after it is disabled. The four colour predicates
// exclude one another, and blended edge pixels such as (128, 127, 0) match none, so a count
// reflects solid ink. Where pixels cannot tell how a label was drawn, the tests ask its
// render-side twin for its program and atlases. The gradient test draws no frame and reads corner
// colours straight from the label's quads.
bool reddish(Pixel p) { return p.r > 150 && p.g < 90 && p.b < 90; }
bool greenish(Pixel p) { return p.g > 150 && p.r < 90 && p.b < 90; }
bool bluish(Pixel p) { return p.b > 150 && p.r < 90 && p.g < 90; }
bool whitish(Pixel p) { return p.r > 180 && p.g > 180 && p.b > 180; }

class LabelEffects : public LabelPixels {
protected:
    // The program is fetched on the render thread, and callers compare it by address with the
    // cached program they expect.
    GLProgram* labelProgram(Label* label) {
        GLProgram* program = nullptr;
        onRenderThread([&] { program = label->getProxy()->getGLProgram(); });
        return program;
    }
    // Zero means the twin holds no atlas of its own, as for a plain bitmap-font label that is
    // drawn by its page node.
    std::size_t twinAtlases(Label* label) {
        std::size_t count = 0;
        onRenderThread([&] { count = label->getProxy()->getAtlases().size(); });
        return count;
    }
    // The first and last inked pixels of a row and whether the text colour lies between them.
    std::vector<Pixel> row(int y) {
        // The strip starts at x = 0 and is one pixel high, so an index into the result is the
        // pixel's x coordinate.
        const std::vector<std::uint8_t> rgba = readPixels(0, y, 64, 1);
        std::vector<Pixel> out;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) out.push_back({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]});
        return out;
    }
};

TEST_F(LabelEffects, OutlineIsARingAroundTheText) {
    Label* label = ttfLabel("I", 30);
    label->setPosition(20, 4);
    label->setTextColor(Color4B(0, 255, 0, 255));
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    drawFrames();
    EXPECT_EQ(label->getCurrentEffect(), Label::kOutline);
    EXPECT_EQ(labelProgram(label), cachedProgram(program_key::kLabelOutline));
    // Row 25 cuts across the stem of the I, where the expected order is red, green, red.
    const std::vector<Pixel> middle = row(25);
    int first = -1, last = -1, greenInside = 0;
    // Ink in either red or green counts, so first and last end up on the outermost pixels of the
    // ring, not on the text inside it.
    for (int x = 0; x < 64; ++x)
        if (middle[std::size_t(x)].r > 60 || middle[std::size_t(x)].g > 60) {
            if (first < 0) first = x;
            last = x;
        }
    // Must stop the test here: with no ink first stays -1, and the lines below would use it as an
    // index.
    ASSERT_GE(first, 0);
    for (int x = first; x <= last; ++x) greenInside += greenish(middle[std::size_t(x)]);
    EXPECT_TRUE(reddish(middle[std::size_t(first)])) << first;
    EXPECT_TRUE(reddish(middle[std::size_t(last)])) << last;
    EXPECT_GE(greenInside, 2);
    // A distance of 6 spans seven columns, enough for 2 pixels of ring on each side and three
    // between them.
    EXPECT_GE(last - first, 6);

    // Without the outline the text stands alone again.
    label->disableOutline();
    drawFrames();
    EXPECT_EQ(countPixels(0, 0, 64, 48, reddish), 0);
    EXPECT_GT(countPixels(0, 0, 64, 48, greenish), 20);
}

TEST_F(LabelEffects, ShadowUsesItsColourUnlessBold) {
    Label* label = ttfLabel("I", 30);
    label->setPosition(10, 11);
    label->enableShadow(Color4B(0, 0, 255, 255), Size(8, -8));
    drawFrames();
    // The white count is kept as the baseline for the bold case at the end of the test.
    const int white = countPixels(0, 0, 64, 48, whitish), blue = countPixels(0, 0, 64, 48, bluish);
    EXPECT_GT(white, 40);
    EXPECT_GT(blue, 40);
    // The shadow lies 8 to the right and 8 below the text.
    int textLeft = 64, shadowLeft = 64;
    // The shadow is also shifted vertically, so the rows are chosen to cross both the stem and its
    // shadow. The leftmost column of each colour over the band is kept; 64 means that colour was
    // not found.
    for (int y = 20; y < 28; ++y) {
        const std::vector<Pixel> r = row(y);
        for (int x = 0; x < 64; ++x) {
            if (whitish(r[std::size_t(x)])) textLeft = std::min(textLeft, x);
            if (bluish(r[std::size_t(x)])) shadowLeft = std::min(shadowLeft, x);
        }
    }
    // The shadow is the same shape moved, so the left edges differ by exactly the x offset of 8.
    EXPECT_EQ(shadowLeft - textLeft, 8);

    label->enableBold();
    // The shadow is set again with the same blue after bold is on. It now takes the white text
    // colour, so blue falls to zero and the white count grows by more than 20.
    label->enableShadow(Color4B(0, 0, 255, 255), Size(8, -8));
    drawFrames();
    EXPECT_EQ(countPixels(0, 0, 64, 48, bluish), 0);
    EXPECT_GT(countPixels(0, 0, 64, 48, whitish), white + 20);
}

TEST_F(LabelEffects, GlowDrawsADistanceFieldInTheGlowColour) {
    Label* label = ttfLabel("O", 30);
    label->setPosition(10, -10);
    drawFrames();
    // Zero red before the glow is enabled means that red found later comes from the glow.
    EXPECT_EQ(countPixels(0, 0, 64, 48, reddish), 0);
    label->enableGlow(Color4B(255, 0, 0, 255));
    drawFrames();
    EXPECT_EQ(label->getCurrentEffect(), Label::kGlow);
    // Enabling the glow also changes the label's font configuration, since the glow program works
    // on distance-field glyphs.
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(labelProgram(label), cachedProgram(program_key::kLabelDFGlow));
    EXPECT_GT(countPixels(0, 0, 64, 48, reddish), 20);
    label->disableGlow(Color4B(255, 255, 255, 255));
    drawFrames();
    EXPECT_EQ(labelProgram(label), cachedProgram(program_key::kLabel));
    EXPECT_EQ(countPixels(0, 0, 64, 48, reddish), 0);
}

TEST_F(LabelEffects, UnderlineAndStrikethroughDrawLines) {
    Label* label = ttfLabel("I I", 24);
    label->setPosition(10, 10);
    drawFrames();
    const Size size = label->getContentSize();
    // The gap between the two stems, at the bottom and at half height.
    const int gapX = 10 + static_cast<int>(size.width / 2);
    // The middle of "I I" is the space, so ink there can only come from a line. Each probe is 3
    // pixels wide and 4 high, because the end coordinates are exclusive, and a line has to cover
    // at least 3 of those 12 pixels.
    const int bottom = countPixels(gapX - 1, 9, gapX + 2, 13, whitish);
    const int half = static_cast<int>(10 + size.height / 2);
    const int middle = countPixels(gapX - 1, half - 2, gapX + 2, half + 2, whitish);
    EXPECT_EQ(bottom, 0);
    EXPECT_EQ(middle, 0);
    label->enableUnderline();
    drawFrames();
    EXPECT_GT(countPixels(gapX - 1, 9, gapX + 2, 13, whitish), 2);
    // Each line is also checked to be absent from the other's probe, which tells an underline from
    // a strikethrough.
    EXPECT_EQ(countPixels(gapX - 1, half - 2, gapX + 2, half + 2, whitish), 0);
    // Has to go before the strikethrough is tested, or the bottom probe would still find ink.
    label->disableUnderline();
    label->enableStrikethrough();
    drawFrames();
    EXPECT_EQ(countPixels(gapX - 1, 9, gapX + 2, 13, whitish), 0);
    EXPECT_GT(countPixels(gapX - 1, half - 2, gapX + 2, half + 2, whitish), 2);
}

TEST_F(LabelEffects, BitmapFontShadowGoesThroughTheLabelRecord) {
    Label* label = bitmapLabel("AB");
    label->setPosition(10, 10);
    drawFrames();
    EXPECT_EQ(twinAtlases(label), 0u);  // its page node drew it
    EXPECT_EQ(readPixel(13, 14), Pixel({255, 255, 255, 255}));
    label->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2));
    drawFrames();
    EXPECT_EQ(twinAtlases(label), 1u);
    EXPECT_EQ(labelProgram(label), cachedProgram(program_key::kPositionTextureColor));
    // The glyph box covers x 11 to 16 and y 10 to 17, and the shadow the same box moved by (2,
    // -2): x 13 to 18 and y 8 to 15. The pixel (13, 14) lies in both, so white here shows that the
    // text is drawn over its black shadow.
    EXPECT_EQ(readPixel(13, 14), Pixel({255, 255, 255, 255}));
}

TEST_F(LabelEffects, GradientCornersFollowTheLayout) {
    const Color4B start(0, 0, 0, 255), end(90, 180, 30, 255);
    auto corners = [](const V3F_C4B_T2F_Quad& q) {
        auto c = [](const V3F_C4B_T2F& v) { return Color4B(v.r, v.g, v.b, v.a); };
        return std::vector<Color4B>{c(q.bl), c(q.br), c(q.tl), c(q.tr)};
    };
    // No frame is drawn, so getContentSize is called first to bring the layout up to date. The
    // quads are copied because the atlas contents change with the next layout.
    auto quadsOf = [](Label* label) {
        label->getContentSize();
        TextureAtlas* atlas = label->getBatchNodes().at(std::size_t(label->getPageIndex()))->getTextureAtlas();
        return std::vector<V3F_C4B_T2F_Quad>(atlas->peekQuads(), atlas->peekQuads() + atlas->getTotalQuads());
    };
    Label* line = ttfLabel("ab", 20);
    line->setGradualChangeColor(start, end);
    std::vector<V3F_C4B_T2F_Quad> quads = quadsOf(line);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FALSE(line->isOneLetterPerLine());
    // On a single line the default gradient is vertical: each letter runs from start at the top to
    // end at the bottom.
    EXPECT_EQ(corners(quads[1]), (std::vector<Color4B>{end, end, start, start}));
    line->setGradualChangeHorizontal(true);
    quads = quadsOf(line);
    // Steps of (end - start) / 2 per letter.
    const Color4B half(45, 90, 15, 255);
    // The first letter ends on the colour the second begins with, (45, 90, 15), so there is no
    // jump between letters.
    EXPECT_EQ(corners(quads[0]), (std::vector<Color4B>{start, half, start, half}));
    EXPECT_EQ(corners(quads[1]), (std::vector<Color4B>{half, end, half, end}));

    // Letter tops an empty line apart: one letter per line.
    Label* column = ttfLabel("a\n\nb", 20);
    column->setGradualChangeColor(start, end);
    quads = quadsOf(column);
    // The two line breaks take part in the gradient as units 1 and 2 but have no quads, so only
    // two of the four units appear here.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_TRUE(column->isOneLetterPerLine());
    // Four units: steps of 22.5, 45, 7.5 (cut toward zero); the second letter is unit 3.
    const Color4B three(67, 135, 22, 255);
    EXPECT_EQ(corners(quads[1]), (std::vector<Color4B>{end, end, three, three}));
    column->setGradualChangeHorizontal(true);
    quads = quadsOf(column);
    // With one letter per line, each letter spans the whole horizontal gradient instead of a step
    // of it.
    EXPECT_EQ(corners(quads[1]), (std::vector<Color4B>{start, end, start, end}));
}

}  // namespace
}  // namespace engine::testing

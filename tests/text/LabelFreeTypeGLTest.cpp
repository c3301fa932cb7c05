// FreeType labels on the real render thread: glyphs on screen, the three layers of shipped
// quads, gradients, shared glyphs, layouts, per-character metrics, system-font fallback,
// stand-alone atlases and missing fonts.
#include <cmath>

#include "engine/base/CommandBuffer.h"
#include "engine/base/Configuration.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/support/CapturedErrors.h"
#include "text/LabelFreeType.h"
#include "text/LabelFreeTypeProxy.h"
#include "text/TextServices.h"

namespace engine::testing {
namespace {

// These tests create labels, add them to the scene and check them at three levels: the letters and
// origins held by the label, the quads held by its render-side twin, and the pixels on screen.
// Layout results are there as soon as the label is initialised or changed, while quads and pixels
// are read after drawFrames. Labels share one glyph atlas until it is full, so several tests
// depend on which glyphs earlier labels in the same test still hold.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class LabelFreeTypePixels : public RenderGroupPixels {
protected:
    void SetUp() override {
        installTextServices();
        RenderGroupPixels::SetUp();
    }
    // The preload buffer is static and outlives the labels. Without this, the entries left by
    // getCharacterAlignParam would still be counted in a later test.
    void TearDown() override {
        LabelFreeType::clearPreLoadBuffer();
        RenderGroupPixels::TearDown();
    }
    LabelFreeType* addLabel(const std::string& text, float size = 20, int layout = 0) {
        LabelFreeType* label = LabelFreeType::create();
        EXPECT_TRUE(label->initWithFreeType(text, kDejaVu, size, layout));
        scene_->addChild(label);
        return label;
    }
    // The quads are copied on the render thread, so the caller can examine them without touching
    // the twin's own data.
    std::vector<V3F_C4B_T2F_Quad> twinQuads(LabelFreeType* label) {
        std::vector<V3F_C4B_T2F_Quad> quads;
        onRenderThread([&] { quads = label->getProxy()->quads(); });
        return quads;
    }
    // Only the red channel is examined, which suits the default white text. The end coordinates
    // are exclusive, and each pixel is read back separately, so large areas are slow.
    int inkedPixels(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += readPixel(x, y).r > 128;
        return n;
    }
};

bool sameColour(const V3F_C4B_T2F& v, Color4B c) { return v.r == c.r && v.g == c.g && v.b == c.b && v.a == c.a; }

TEST_F(LabelFreeTypePixels, GlyphsShowOnScreen) {
    LabelFreeType* label = addLabel("HI", 30);
    label->setPosition(4, 4);
    drawFrames();
    EXPECT_GT(inkedPixels(4, 4, 40, 40), 60);
    EXPECT_EQ(inkedPixels(45, 0, 64, 48), 0);
    EXPECT_EQ(label->getLastCreateState(), 0);
    // No flag is left once the frames are drawn, so there is nothing more to ship.
    EXPECT_EQ(label->getDirtyFlags(), 0);

    // An empty text draws nothing.
    label->setString("");
    drawFrames();
    EXPECT_EQ(inkedPixels(0, 0, 64, 48), 0);
}

TEST_F(LabelFreeTypePixels, StrokeAndShadowShipThreeLayers) {
    LabelFreeType* label = addLabel("abc");
    label->enableStroke(Color4B(0, 0, 255, 255), 2);
    label->enableShadow(Vec2(2, -2), Color4B(0, 255, 0, 128), 0);
    drawFrames();
    const std::vector<V3F_C4B_T2F_Quad> quads = twinQuads(label);
    // Three letters in three layers give nine quads: shadow in 0 to 2, stroke in 3 to 5, text in 6
    // to 8. The text comes last and so lies on top.
    ASSERT_EQ(quads.size(), 9u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sameColour(quads[i].tl, Color4B(0, 255, 0, 128))) << i;
        EXPECT_TRUE(sameColour(quads[3 + i].tl, Color4B(0, 0, 255, 255))) << i;
        EXPECT_TRUE(sameColour(quads[6 + i].br, Color4B(255, 255, 255, 255))) << i;
    }
    // The shadow is the text moved by the offset; the outline is larger than the glyph.
    EXPECT_FLOAT_EQ(quads[0].bl.x, quads[6].bl.x + 2);
    EXPECT_FLOAT_EQ(quads[0].bl.y, quads[6].bl.y - 2);
    // The stroke glyph is an outlined rendering with its own larger size, not the text glyph in
    // another colour.
    EXPECT_GT(quads[3].tr.x - quads[3].tl.x, quads[6].tr.x - quads[6].tl.x);

    // Moving the node ships nothing.
    label->setPosition(10, 10);
    EXPECT_EQ(label->getDirtyFlags(), 0);
}

TEST_F(LabelFreeTypePixels, GradientsRunFromStartToEnd) {
    LabelFreeType* label = addLabel("W");
    // Choosing the direction already creates the gradient, but it stays disabled until the colours
    // are set.
    label->setGradualChangeHorizontal(true);
    ASSERT_NE(label->getGradient(), nullptr);
    EXPECT_FALSE(label->getGradient()->enabled);
    label->setGradualChangeColor(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    drawFrames();
    std::vector<V3F_C4B_T2F_Quad> quads = twinQuads(label);
    // With a single letter, the corners of its quad are the ends of the whole gradient, so pure
    // start and end colours are expected.
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(sameColour(quads[0].tl, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(sameColour(quads[0].bl, Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(sameColour(quads[0].tr, Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(sameColour(quads[0].br, Color4B(0, 0, 255, 255)));

    // Vertical: the top of the text takes the start colour.
    LabelFreeType* vertical = addLabel("W");
    vertical->setGradualChangeColor(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    drawFrames();
    quads = twinQuads(vertical);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].tl.r, 255);
    EXPECT_EQ(quads[0].tr.r, 255);
    EXPECT_EQ(quads[0].bl.b, 255);
    EXPECT_EQ(quads[0].br.b, 255);
}

TEST_F(LabelFreeTypePixels, TheSameTextTwiceAllocatesAndUploadsNothing) {
    LabelFreeType* first = addLabel("shared");
    const GlyphAtlas* glyphs = first->getFreeTypeAtlas()->getGlyphAtlas();
    const std::size_t used = glyphs->usedCount();
    // The six letters of "shared" are all different, so each takes its own glyph.
    EXPECT_EQ(used, 6u);
    ZQCommandBuffer* buffer = director()->getCommandBuffer();
    // No frame is drawn between the two readings of the buffer, so any growth could only come from
    // creating the second label.
    const std::uint32_t before = buffer->getUsedSize();
    LabelFreeType* second = addLabel("shared");
    EXPECT_EQ(buffer->getUsedSize(), before);  // no glyph upload written
    EXPECT_EQ(glyphs->usedCount(), used);
    // Both labels point to the very same glyph node, not to equal copies.
    EXPECT_EQ(second->mainLetters().begin()->second->node, first->mainLetters().begin()->second->node);
    // Glyphs no letter holds leave the atlas.
    first->setString("x");
    second->setString("x");
    // After the first label changes, the second still holds the six old glyphs. They go only when
    // it changes too, which leaves the one "x" that both labels share.
    EXPECT_EQ(glyphs->usedCount(), 1u);
}

TEST_F(LabelFreeTypePixels, LayoutsAndPerCharacterQueries) {
    LabelFreeType* label = addLabel("AB", 20, LabelFreeType::kVertical);
    float x0, y0, x1, y1;
    ASSERT_TRUE(label->getCharacterOrigin(0, x0, y0));
    ASSERT_TRUE(label->getCharacterOrigin(1, x1, y1));
    EXPECT_EQ(x0, x1);
    // The vertical layout stacks upwards from the origin: letter 1 sits on it, and letter 0 lies
    // one advance of letter 1 higher.
    EXPECT_FLOAT_EQ(y1, label->getOrigin().y);  // the last letter at the pen start
    EXPECT_FLOAT_EQ(y0, y1 + label->getCharacterAdvance(1).y);

    const Vec2 origin = label->getOrigin();
    // A negative x makes the whole call ineffective: the 5 for y is not taken either.
    label->setOrigin(-1, 5);
    EXPECT_EQ(label->getOrigin(), origin);
    label->setOrigin(0, 0);
    label->getCharacterOrigin(1, x1, y1);
    EXPECT_EQ(Vec2(x1, y1), Vec2(0, 0));

    // Custom positions survive a stroke that rebuilds the outline letters.
    LabelFreeType* custom = addLabel("xy", 20, LabelFreeType::kCustom);
    // Set before the stroke on purpose, because enabling the stroke rebuilds letters and must not
    // bring back computed positions.
    custom->setCharacterOrigin(1, 30, 7);
    custom->enableStroke(Color4B(0, 0, 0, 255), 1);
    custom->getCharacterOrigin(1, x1, y1);
    EXPECT_EQ(Vec2(x1, y1), Vec2(30, 7));
    EXPECT_EQ(custom->strokeLetters().size(), 2u);

    // An index past the end of the text gives a zero size.
    EXPECT_EQ(label->getCharacterSize(9), Vec2(0, 0));
    std::vector<float> params;
    ASSERT_TRUE(LabelFreeType::getCharacterAlignParam(params, "abc", kDejaVu, 20));
    // Six floats per character, so "abc" gives 18, and the entries of 'a' are 0 to 5.
    ASSERT_EQ(params.size(), 18u);
    EXPECT_GT(params[0], 0);    // advance x of 'a'
    EXPECT_GT(params[3], 0);    // its height
    EXPECT_EQ(params[4], 0.0f);  // no layout: pens at 0
    // The call leaves one preloaded entry for each of the three characters, although no label was
    // created.
    EXPECT_EQ(LabelFreeType::preLoadBufferSize(), 3u);
}

TEST_F(LabelFreeTypePixels, UnitsTheFontLacksComeFromTheSystemFont) {
    LabelFreeType* label = addLabel("A中");
    EXPECT_EQ(label->getLastCreateState(), 1);
    // The string is UTF-8, so the second character takes several bytes but still counts as one
    // letter, at index 1.
    ASSERT_EQ(label->mainLetters().size(), 2u);
    const FreeTypeLetterFrame& cjk = label->mainLetters().at(1)->node->record();
    EXPECT_EQ(cjk.source, 1);
    EXPECT_GT(cjk.width, 10);
    label->setString("AB");
    // The state describes only the latest text, so it returns to 0 once the font covers
    // everything.
    EXPECT_EQ(label->getLastCreateState(), 0);
}

TEST_F(LabelFreeTypePixels, AFullSharedAtlasMovesToAStandaloneOne) {
    // Capitals at 400 pixels take 512-pixel blocks: sixteen fill the shared atlas.
    LabelFreeType* filler = addLabel("ABCDEFGHIJKLMNOP", 400);
    EXPECT_EQ(filler->standaloneAtlas(), nullptr);
    EXPECT_EQ(filler->mainLetters().size(), 16u);
    // The shared atlas has no free block while the filler holds its sixteen, so these two letters
    // need an atlas of their own. At 1024 pixels it has room for four 512-pixel blocks.
    LabelFreeType* label = addLabel("QR", 400);
    ASSERT_NE(label->standaloneAtlas(), nullptr);
    EXPECT_EQ(label->mainLetters().size(), 2u);
    EXPECT_EQ(label->standaloneAtlas()->atlasSize(), 1024);
    EXPECT_EQ(label->standaloneAtlas()->minimumBlock(), 512);

    // Created only now, so the messages checked below come from the oversized label and not from
    // the two before it.
    testing::CapturedErrors errors;
    LabelFreeType* huge = addLabel("STUVWXYZ", 600);
    EXPECT_TRUE(errors.contains("too large ! capacity:")) << errors.joined();
    EXPECT_TRUE(errors.contains(",mutliply:1.414")) << errors.joined();  // one retry grown by the root of two
    // A text that still does not fit after the retry ends up with no letters at all, not with the
    // part that would have fitted.
    EXPECT_TRUE(huge->mainLetters().empty());
}

TEST_F(LabelFreeTypePixels, AMissingFontCachesNothing) {
    testing::CapturedErrors errors;
    LabelFreeType* label = LabelFreeType::create();
    EXPECT_FALSE(label->initWithFreeType("abc", "/nowhere/none.ttf", 20, 0));
    EXPECT_FALSE(label->initWithFreeType("abc", "/nowhere/none.ttf", 20, 0));
    // Both attempts report the missing file, so the first failure was not remembered as a result
    // for this path.
    EXPECT_EQ(errors.count("file not found!"), 2) << errors.joined();
    EXPECT_TRUE(errors.contains("LabelFreeType:initWithFreeType error!"));
    EXPECT_TRUE(label->mainLetters().empty());
}

}  // namespace
}  // namespace engine::testing

// CLabel through scripts with the real render thread: the four font sources and what their
// initialisers answer, effects, underline only for True, gradients at the displayed opacity,
// textures, and the child list without the label's own helper nodes.
#include "ResourceGLHost.h"
#include "script/RefObject.h"
#include "tests/text/FixedFont.h"
#include "text/FontAtlasCache.h"
#include "engine/renderer/TextureText.h"
#include "text/Label.h"
#include "text/LabelBatchNode.h"
#include "text/TextServices.h"

namespace engine::testing {
namespace {

// Drives label wrappers by running script text, then checks the result twice: through script
// getters and on the C++ Label that liveRef finds behind the wrapper. The script variables stay
// global between run calls, so a label made in one step can be examined in the next. Set-up
// installs the text services before the base host starts, then writes the bitmap font into the
// test folder, where 'fixed.fnt' is found by name.
class LabelBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        installTextServices();
        ResourceBindingGLTest::SetUp();
        writeFixedFontFiles(folder_.string());
        run("font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'");
    }
    // Scripts' unreachable wrappers go first, then one frame runs before the font atlas cache is
    // purged. The base TearDown comes last because run and frames still need its host.
    void TearDown() override {
        run("import gc; gc.collect()");
        frames(1);
        FontAtlasCache::purgeCachedData();
        ResourceBindingGLTest::TearDown();
    }
};

TEST_F(LabelBinding, FontSourcesAndTheirAnswers) {
    run("t = CLabel.CreateWithTTF('Hi', font, 20, 100, 40, 0x21)\n"
        "b = CLabel(); okb = b.InitWithBMFont('fixed.fnt', 'AB', 17, 0, 0.0, 0.0)\n"
        "bad = CLabel(); nob = bad.InitWithBMFont('missing.fnt', 'AB')\n"
        "c = CLabel(); noc = c.InitWithCharMap('missing.png', 8, 8, 48)\n"
        "p = CLabel(); nop = p.InitWithPlistFile('missing.plist')\n"
        "s = CLabel(); oks = s.InitWithTextAndFont('sys', 'Helvetica', 14)\n"
        "i = CLabel(); oki = i.InitWithTTF('x', font, 12); noi = i.InitWithTTF('x', 'missing.ttf', 12)\n");
    // The Init methods answer 1 or 0. The last pair shows that a label already set up can still be
    // refused a second font.
    EXPECT_EQ(evalText("(type(t).__name__, t.GetString(), okb, nob, noc, nop, oks, oki, noi)"),
              "('CLabel', 'Hi', 1, 0, 0, 0, 1, 1, 0)");
    // The static creator has no label to hand back on failure, so it answers None instead of 0.
    EXPECT_EQ(evalText("CLabel.CreateWithTTF('x', 'missing.ttf', 12)"), "None");
    auto* ttf = dynamic_cast<Label*>(Python::liveRef(eval("t").get()));
    ASSERT_NE(ttf, nullptr);
    // The alignment argument packs two values, horizontal in the low four bits and vertical in the
    // next four: 0x21 gives 1 and 2, and the 17 passed for b is 0x11, giving 1 and 1.
    EXPECT_EQ(ttf->getHorizontalAlignment(), 1);
    EXPECT_EQ(ttf->getVerticalAlignment(), 2);
    auto* bm = dynamic_cast<Label*>(Python::liveRef(eval("b").get()));
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->getLabelType(), Label::kBMFont);
    EXPECT_EQ(bm->getHorizontalAlignment(), 1);
    EXPECT_EQ(bm->getVerticalAlignment(), 1);
    EXPECT_EQ(evalText("b.GetContentSize()"), "(16.0, 10.0)");
    EXPECT_EQ(evalText("b.GetTexture() is not None"), "True");
    frames(2);
}

TEST_F(LabelBinding, EffectsUnderlineAndGradient) {
    run("l = CLabel.CreateWithTTF('ab', font, 20)\n"
        "l.EnableOutline(255, 0, 0, 255, 2.0)\n"
        "l.EnableShadow(0, 0, 255, 128, 2.0, -2.0)\n"
        "l.DisableGlow()\n");
    auto* label = dynamic_cast<Label*>(Python::liveRef(eval("l").get()));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isShadowEnabled());
    // DisableGlow has already run here, and the outline size of 2 survives it while the red
    // outline colour does not.
    EXPECT_FLOAT_EQ(label->getOutlineSize(), 2);
    EXPECT_EQ(label->getEffectColor(), (Color4F{1, 1, 1, 1}));  // DisableGlow's opaque white
    run("l.EnableUnderline(1)");
    // The number 1 equals True in Python, yet it creates no underline node.
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
    run("l.EnableUnderline(True)");
    EXPECT_NE(label->getUnderlineNode(), nullptr);
    // The underline is the label's own: scripts do not see it.
    run("n = CNode(); l.AddChild(n)");
    EXPECT_EQ(evalText("(l.GetChildrenCount(), len(l.GetChildren()))"), "(1, 1)");
    run("l.EnableUnderline(False)");
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
    run("l.SetOpacity(128); l.SetGradualChangeColor(10, 20, 30, 40, 50, 60)");
    EXPECT_TRUE(label->isGradientEnabled());
    label->getContentSize();
    // Python evaluates the tuple from left to right, so this line also switches off the shadow and
    // the outline; their None answers are part of the expected text.
    const std::string text = evalText("(l.GetString(), l.DisableShadow(), l.DisableOutline())");
    EXPECT_EQ(text, "('ab', None, None)");
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_EQ(raised("l.EnableGlow(1, 2, 3)"), "TypeError");
    frames(2);
}

TEST_F(LabelBinding, BatchNodesFromLabelsAndTheCompressSwitch) {
    run("l = CLabel.CreateWithTTF('ab', font, 20)\n"
        "n = CLabelBatchNode(l, capacity=10)\n"
        "e = CLabelBatchNode()\n"
        "x = CLabelBatchNode(5)\n");
    // Passing 5 where a label belongs raises nothing, but x holds no node and its method answers
    // None, unlike the empty e with 0 children.
    EXPECT_EQ(evalText("(n.GetChildrenCount(), e.GetChildrenCount(), x.GetChildrenCount())"), "(1, 0, None)");
    auto* label = dynamic_cast<Label*>(Python::liveRef(eval("l").get()));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isBatchMode());
    EXPECT_EQ(raised("CLabelBatchNode(l, capacity='big')"), "TypeError");
    run("CDisplayLinkDirector.GetInstance().SetIsLabelCompressToRGBA4444(True)");
    EXPECT_TRUE(isLabelCompressToRGBA4444());
    // The switch is read through a free function, not from a label, so it is turned back off
    // before the test ends.
    run("CDisplayLinkDirector.GetInstance().SetIsLabelCompressToRGBA4444(False)");
    EXPECT_FALSE(isLabelCompressToRGBA4444());
    frames(2);
}

}  // namespace
}  // namespace engine::testing

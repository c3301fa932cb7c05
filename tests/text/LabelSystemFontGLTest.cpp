// System-font labels on the real render thread: synchronous and asynchronous text sprites, the
// rebuild on a colour change, the outline render texture and texts that cannot be made; the
// LabelTTF and LabelBMFont wrappers around their inner label.
#include "engine/2d/RenderTexture.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/StepUntil.h"
#include "tests/text/LabelFixtures.h"
#include "text/LabelTTF.h"

namespace engine::testing {
namespace {

// Builds system-font labels in a live scene and follows them by their state number: 0 while an
// asynchronous text is pending, 2 once the text sprite stands, 3 when no text could be made. The
// tests set a label up, have its text built through getContentSize() or a drawn frame, then check
// its sprites and the pixels on screen. The two wrapper tests at the end compare each wrapper with
// its inner label instead.
class LabelSystemFont : public LabelPixels {
protected:
    Label* systemLabel(const std::string& text, bool async = false) {
        Label* label = Label::create();
        if (async) label->setAsyncCallback(true, nullptr);
        label->setSystemFontName("DejaVu Sans");
        label->setSystemFontSize(20);
        label->setString(text);
        scene_->addChild(label);
        return label;
    }
    // State 3 does not satisfy the condition, so a label that failed is not taken for a ready one.
    bool untilReady(Label* label) {
        return stepUntil([&] { runFrameAndWait(); }, [&] { return label->getResState() == 2; });
    }
};

TEST_F(LabelSystemFont, SynchronousTextShowsAtOnce) {
    Label* label = systemLabel("Hi");
    // No frame has been drawn yet: asking for the size is enough to build the text, so state 2 is
    // expected right after it.
    const Size size = label->getContentSize();
    EXPECT_EQ(label->getResState(), 2);
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_GT(size.width, 10);
    EXPECT_EQ(label->getTextSprite()->getContentSize().width, size.width);
    label->setPosition(4, 4);
    drawFrames();
    EXPECT_GT(countPixels(0, 0, 64, 48, [](Pixel p) { return p.r > 200 && p.g > 200; }), 20);

    // A new text colour builds the sprite again at the next draw.
    Sprite* before = label->getTextSprite();
    label->setTextColor(Color4B(255, 0, 0, 255));
    drawFrames();
    EXPECT_NE(label->getTextSprite(), before);
    EXPECT_EQ(label->getStoredFontDefinition().fillColor[0], 255);
    EXPECT_EQ(label->getStoredFontDefinition().fillColor[1], 0);
    EXPECT_GT(countPixels(0, 0, 64, 48, [](Pixel p) { return p.r > 150 && p.g < 80; }), 20);
    // The default text is white, so a green pixel here would be a remnant of the sprite built
    // before the colour change.
    EXPECT_EQ(countPixels(0, 0, 64, 48, [](Pixel p) { return p.g > 150; }), 0);
}

TEST_F(LabelSystemFont, AsynchronousTextIsReadyAtTheFirstDrawAfterItsTexture) {
    Label* label = systemLabel("Later", true);
    // Starts the work without waiting for it. No frame runs before the next checks, so the sprite
    // is still the pending one.
    label->getContentSize();
    EXPECT_EQ(label->getResState(), 0);
    EXPECT_EQ(label->getTextSprite(), nullptr);
    ASSERT_NE(label->getPendingTextSprite(), nullptr);
    ASSERT_TRUE(untilReady(label));
    EXPECT_NE(label->getTextSprite(), nullptr);
    EXPECT_EQ(label->getPendingTextSprite(), nullptr);
    EXPECT_GT(label->getContentSize().width, 10);
}

TEST_F(LabelSystemFont, OutlineRenderTextureFramesTheText) {
    Label* label = systemLabel("Ab");
    label->enableOutline(Color4B(255, 0, 0, 255), 1);
    label->setPosition(2, 2);
    drawFrames();
    RenderTexture* outline = label->getOutlineRenderTexture();
    ASSERT_NE(outline, nullptr);
    Sprite* text = label->getTextSprite();
    ASSERT_NE(text, nullptr);
    const Size textSize = text->getContentSize();
    // A stroke of 1: c = 0.5, the texture ceil(1 + width) x ceil(1 + height), the text at (c, c).
    const Size framed = outline->getSprite()->getContentSize();
    // For example, a text 30 x 23 is framed by 31 x 24, which leaves half a unit on each side.
    EXPECT_FLOAT_EQ(framed.width, std::ceil(1 + textSize.width));
    EXPECT_FLOAT_EQ(framed.height, std::ceil(1 + textSize.height));
    EXPECT_FLOAT_EQ(text->getPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(text->getPosition().y, 0.5f);
    // With an outline the label reports the size of the frame, not that of the bare text.
    EXPECT_FLOAT_EQ(label->getContentSize().width, framed.width);
    EXPECT_GT(countPixels(0, 0, 64, 48, [](Pixel p) { return p.r > 100; }), 20);
    label->disableOutline();
    drawFrames();
    EXPECT_EQ(label->getOutlineRenderTexture(), nullptr);
}

TEST_F(LabelSystemFont, TextThatCannotBeMadeFails) {
    Label* label = systemLabel("x");
    label->setAlignment(0, 7);  // no such vertical alignment: no text image
    label->getContentSize();
    EXPECT_EQ(label->getResState(), 3);
    EXPECT_EQ(label->getTextSprite(), nullptr);
    // Drawing a label that has no text sprite must pass without trouble.
    drawFrames();
}

TEST_F(LabelSystemFont, LabelTTFForwardsToItsInnerLabel) {
    LabelTTF* ttf = LabelTTF::create("Hello", "DejaVu Sans", 18, Size(0, 0), 1, 2);
    ASSERT_NE(ttf, nullptr);
    scene_->addChild(ttf);
    Label* inner = ttf->getInnerLabel();
    ASSERT_EQ(ttf->getChildren().size(), 1u);
    EXPECT_EQ(ttf->getChildren()[0], inner);
    EXPECT_EQ(inner->getHorizontalAlignment(), 1);
    EXPECT_EQ(inner->getVerticalAlignment(), 2);
    EXPECT_FLOAT_EQ(inner->getSystemFontSize(), 18);
    ttf->setColor(Color3B(10, 20, 30));
    EXPECT_EQ(ttf->getTextColor(), Color3B(10, 20, 30));
    ttf->setFlippedX(true);
    // The flip is a negative scale on the inner label.
    EXPECT_FLOAT_EQ(inner->getScaleX(), -1);
    // On system-font text the underline is only carried into the text definition.
    ttf->enableUnderline(true);
    EXPECT_EQ(inner->getUnderlineNode(), nullptr);
    drawFrames();
    EXPECT_TRUE(inner->getStoredFontDefinition().textFlag2);
    EXPECT_GT(ttf->getContentSize().width, 10);
    // rfind with position 0 can match only at the very start, so this tests a prefix and leaves
    // the rest of the description free.
    EXPECT_EQ(ttf->getDescription().rfind("<LabelTTF | FontName = DejaVu Sans, FontSize = 18.000000, Label = 'Hello'>", 0), 0u);
}

TEST_F(LabelSystemFont, LabelBMFontGivesLettersByTag) {
    EXPECT_EQ(LabelBMFont::create("AB", "missing.fnt"), nullptr);
    LabelBMFont* bm = LabelBMFont::create("ABCD", fnt_);
    ASSERT_NE(bm, nullptr);
    scene_->addChild(bm);
    // Four letters with an advance of 8 each.
    EXPECT_FLOAT_EQ(bm->getContentSize().width, 32);
    // The vertical alignment is set on the inner label first, to show that the wrapper's
    // setAlignment changes the horizontal one and keeps this 2.
    bm->getInnerLabel()->setAlignment(0, 2);
    bm->setAlignment(1);
    EXPECT_EQ(bm->getInnerLabel()->getHorizontalAlignment(), 1);
    EXPECT_EQ(bm->getInnerLabel()->getVerticalAlignment(), 2);
    // The tag is the letter's index in the text, so 3 is the 'D'.
    Node* letter = bm->getChildByTag(3);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter, bm->getInnerLabel()->getLetter(3));
    EXPECT_NE(dynamic_cast<LabelLetter*>(letter), nullptr);
    bm->setWidth(20);
    // Two letters take 16 of the 20 and a third would reach 24, so the text breaks into "AB" and
    // "CD": two lines of height 10.
    EXPECT_FLOAT_EQ(bm->getContentSize().height, 20);
    drawFrames();
}

}  // namespace
}  // namespace engine::testing

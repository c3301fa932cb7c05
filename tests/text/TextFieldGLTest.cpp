// The text field on screen: the placeholder in its own colour while detached, then the
// cursor alone on the empty attached field, hidden and shown again by its blink.
#include "tests/text/LabelFixtures.h"
#include "text/TextFieldTTF.h"

namespace engine::testing {
namespace {

using TextFieldPixels = LabelPixels;

bool reddish(Pixel p) { return p.r > 150 && p.g < 80 && p.b < 80; }
bool whitish(Pixel p) { return p.r > 150 && p.g > 150 && p.b > 150; }

TEST_F(TextFieldPixels, PlaceholderInItsColourThenTheBlinkingCursor) {
    TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("W", kDejaVu, 24);
    ASSERT_NE(field, nullptr);
    field->setAnchorPoint(Vec2(0, 0));
    field->setPosition(4, 4);
    field->setColorSpaceHolder(Color3B(255, 0, 0));
    scene_->addChild(field);
    drawFrames();
    EXPECT_GT(countPixels(0, 0, 64, 48, reddish), 10);
    EXPECT_EQ(countPixels(0, 0, 64, 48, whitish), 0);

    ASSERT_TRUE(field->attachWithIME());
    drawFrames();
    EXPECT_EQ(countPixels(0, 0, 64, 48, reddish), 0);
    const int cursor = countPixels(0, 0, 64, 48, whitish);
    EXPECT_GT(cursor, 5);
    field->update(1.2f);
    drawFrames();
    EXPECT_EQ(countPixels(0, 0, 64, 48, whitish), 0);
    field->update(0.6f);
    drawFrames();
    EXPECT_EQ(countPixels(0, 0, 64, 48, whitish), cursor);
    EXPECT_TRUE(field->detachWithIME());
}

}  // namespace
}  // namespace engine::testing

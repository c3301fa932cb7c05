// Stretchy sprites and the HSL actions of shader sprites: inner scales, tweens truncated toward
// zero, reverses, the inner sprite of stretchy shader sprites and waiting for a texture.
#include <array>

#include <gtest/gtest.h>

#include "animsetnode/AnimNodeActions.h"
#include "animsetnode/AnimSprites.h"
#include "spritex/ShaderSprite.h"

namespace engine::extension {
namespace {

// Sprites and actions are made directly, with no scene or action manager: runAt starts an action
// and sets one progress value by hand, and hslOf reads back the three numbers. Element 0 of getHSL
// is left out there, since the tests check it separately as the on/off state. An action leaves its
// result on the sprite, so successive runs on one sprite build on each other, while a new sprite
// starts from zeros.
std::array<int32_t, 3> hslOf(const ShaderSprite& sprite) {
    const std::array<int32_t, 4> hsl = sprite.getHSL();
    return {hsl[1], hsl[2], hsl[3]};
}

// Starts the action on the target and applies progress t.
void runAt(Action* action, Node* target, float t) {
    // The action needs its target before update can change anything. Starting again also makes a
    // tween begin from the values the sprite has now.
    action->startWithTarget(target);
    action->update(t);
}

TEST(StretchySprites, TheInnerSpriteScalesToTheTarget) {
    StretchySpriteOverSprite* sprite = StretchySpriteOverSprite::create();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getInner(), nullptr);
    EXPECT_EQ(sprite->getInner()->getParent(), sprite);
    EXPECT_TRUE(sprite->isCascadeOpacityEnabled());
    sprite->setTextureRect(Rect(0, 0, 100, 100));
    EXPECT_FLOAT_EQ(sprite->getInner()->getScaleX(), 1);  // target (0, 0): own size
    sprite->setTargetSize(Size(200, 100));
    EXPECT_FLOAT_EQ(sprite->getInner()->getScaleX(), 2);
    EXPECT_FLOAT_EQ(sprite->getInner()->getScaleY(), 1);
    sprite->setTextureRect(Rect(0, 0, 50, 25));
    // The target size outlives the change of rectangle: 200 / 50 and 100 / 25 both give 4.
    EXPECT_FLOAT_EQ(sprite->getInner()->getScaleX(), 4);
    EXPECT_FLOAT_EQ(sprite->getInner()->getScaleY(), 4);
    sprite->setAnchorPoint(Vec2(0, 1));
    EXPECT_EQ(sprite->getInner()->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 0));  // only the inner sprite's anchor changes
}

TEST(HSLActions, TweensTruncateTowardZero) {
    struct Case {
        float t;
        std::array<int32_t, 3> expected;
    };
    // The 0.33 case tells truncation from other roundings: 50 * 0.33 = 16.5 gives 16, and -30 *
    // 0.33 = -9.9 gives -9 where rounding down would give -10.
    for (const Case& c : {Case{0.5f, {50, 25, -15}}, Case{0.33f, {33, 16, -9}}, Case{1.0f, {100, 50, -30}},
                          Case{0.0f, {0, 0, 0}}}) {
        ShaderSprite* sprite = ShaderSprite::createEmpty();
        runAt(HSLTo::create(1, 100, 50, -30), sprite, c.t);
        EXPECT_EQ(hslOf(*sprite), c.expected) << c.t;
        // This holds for t = 0 too: the tween switches HSL on even while its values are still
        // zero.
        EXPECT_EQ(sprite->getHSL()[0], 1) << c.t;
    }
}

TEST(HSLActions, HSLByStartsFromTheCurrentValuesAndReversesByNegation) {
    ShaderSprite* sprite = ShaderSprite::createEmpty();
    HSLBy* by = HSLBy::create(1, 10, 0, 0);
    runAt(by, sprite, 1.0f);  // HSL off before: from (0, 0, 0)
    EXPECT_EQ(hslOf(*sprite), (std::array<int32_t, 3>{10, 0, 0}));
    HSLBy* back = by->reverse();
    ASSERT_NE(back, nullptr);
    // The reverse starts at the 10 left by the first run and adds half of -10, which gives 5.
    runAt(back, sprite, 0.5f);
    EXPECT_EQ(hslOf(*sprite), (std::array<int32_t, 3>{5, 0, 0}));
    // HSLTo has no reverse, so a caller must expect null.
    EXPECT_EQ(HSLTo::create(1, 1, 2, 3)->reverse(), nullptr);

    sprite->setHSL(true, 40, 40, 40);
    runAt(HSLTo::create(1, 0, 0, 0), sprite, 0.25f);
    // A quarter of the way from 40 to 0 is 40 - 10 = 30.
    EXPECT_EQ(hslOf(*sprite), (std::array<int32_t, 3>{30, 30, 30}));
    runAt(ActionHSL::create(true, 7, 8, 9), sprite, 1.0f);
    EXPECT_EQ(hslOf(*sprite), (std::array<int32_t, 3>{7, 8, 9}));
}

TEST(HSLActions, StretchyShaderSpritesChangeTheirInnerSpriteOnceItHasATexture) {
    StretchySpriteOverShader* stretchy = StretchySpriteOverShader::create();
    ASSERT_NE(stretchy, nullptr);
    ShaderSprite* inner = stretchy->getInner();
    // The action gets the outer node as its target, but the values to watch are those of the inner
    // sprite.
    runAt(HSLTo::create(1, 100, 0, 0), stretchy, 1.0f);
    EXPECT_EQ(inner->getHSL()[0], 0);  // no texture yet: nothing changes
    inner->setTexture(static_cast<Texture2D*>(nullptr));  // the white placeholder
    runAt(HSLTo::create(1, 100, 0, 0), stretchy, 1.0f);
    EXPECT_EQ(hslOf(*inner)[0], 100);

    ShaderSprite* waiting = ShaderSprite::createEmpty();
    ActionHSL* set = ActionHSL::create(true, 5, 5, 5);
    // On a bare shader sprite waiting is a choice of the action, and this flag turns it on. The
    // stretchy sprite above held HSLTo back without it.
    set->setWaitForTexture(true);
    runAt(set, waiting, 1.0f);
    EXPECT_EQ(waiting->getHSL()[0], 0);
    runAt(ActionHSL::create(true, 5, 5, 5), waiting, 1.0f);  // not waiting: applied at once
    EXPECT_EQ(hslOf(*waiting)[0], 5);
}

}  // namespace
}  // namespace engine::extension

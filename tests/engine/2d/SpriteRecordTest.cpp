// Sprite records without a render thread: the transform-changed byte, culling and the
// render-target pass.
#include "SceneGraphTestSupport.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteProxy.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"

namespace engine::testing {
namespace {

class SpriteRecords : public SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        texture = new Texture2D();
        static const std::uint8_t kPixels[16] = {};
        ASSERT_TRUE(texture->initWithData(kPixels, sizeof kPixels, PixelFormat::RGBA8888, 2, 2, {2, 2}));
        scene = Scene::create();
        scene->onEnter();
        sprite = Sprite::createWithTexture(texture);
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(100, 100);
        scene->addChild(sprite);
    }
    // The draw records of one frame, in order.
    std::vector<const std::uint8_t*> drawRecords() {
        clearRecords();
        scene->render();
        std::vector<const std::uint8_t*> records;
        const std::vector<std::uint16_t> ids = recordIds();
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == sprite_command::kDraw) records.push_back(recordAt(i));
        return records;
    }

    Texture2D* texture = nullptr;
    Scene* scene = nullptr;
    Sprite* sprite = nullptr;
};

TEST_F(SpriteRecords, TheFirstFrameSendsTheQuadAndEveryRecordSaysWhetherTheTransformMoved) {
    clearRecords();
    scene->render();
    EXPECT_EQ(recordIds(), (std::vector<std::uint16_t>{1, 5, 97, 17, 58, 3, 11, 13, 4, 2}));
    const std::uint8_t* draw = recordAt(3);
    EXPECT_EQ(readCommandField<SpriteProxy*>(draw, SpriteDrawRecord::kProxy), sprite->getProxy());
    EXPECT_EQ(draw[SpriteDrawRecord::kTransformChanged], 1);
    EXPECT_EQ(readCommandField<float>(draw, SpriteDrawRecord::kTransform + 12 * 4), 99);  // 100 - anchor 1

    std::vector<const std::uint8_t*> again = drawRecords();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0][SpriteDrawRecord::kTransformChanged], 0);
    sprite->setPosition(101, 100);
    again = drawRecords();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0][SpriteDrawRecord::kTransformChanged], 1);
}

TEST_F(SpriteRecords, TheDrawRecordCarriesTheBlendEquation) {
    for (std::uint8_t equation : {std::uint8_t{0}, std::uint8_t{6}, std::uint8_t{255}}) {
        sprite->setBlendEquation(equation);
        EXPECT_EQ(sprite->getBlendEquation(), equation);
        const std::vector<const std::uint8_t*> records = drawRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(readCommandField<std::uint32_t>(records[0], SpriteDrawRecord::kBlendEquation), equation);
    }
}

TEST_F(SpriteRecords, OffScreenSpritesWriteOnlyInRenderTargetPasses) {
    sprite->setPosition(5000, 5000);
    EXPECT_TRUE(drawRecords().empty());
    setRenderTargetActive(true);
    std::vector<const std::uint8_t*> records = drawRecords();
    setRenderTargetActive(false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0][SpriteDrawRecord::kColorPresent], 1);
    EXPECT_EQ(records[0][SpriteDrawRecord::kTransformChanged], 1);
    EXPECT_EQ(readCommandField<std::uint32_t>(records[0], SpriteDrawRecord::kColor), 0xFFFFFFFFu);
}

// The culling box must follow flips and rotations: each sprite below (2 x 2 points scaled by 10,
// anchored at its centre) lies across or just beyond an edge of the view.
TEST_F(SpriteRecords, SpritesAcrossAnEdgeDrawAndThoseJustBeyondItDoNotWhateverTheirFlipOrRotation) {
    const dmath::Size view = Director::getInstance()->getWinSize();
    const float w = view.width, h = view.height;
    struct Case {
        const char* name;
        float x, y, scaleX, scaleY, rotation;
        bool drawn;
    };
    const Case cases[] = {
        {"across the left edge", -5, h / 2, 10, 10, 0, true},
        {"beyond the left edge", -15, h / 2, 10, 10, 0, false},
        {"flipped across the right edge", w + 5, h / 2, -10, 10, 0, true},
        {"flipped beyond the right edge", w + 15, h / 2, -10, 10, 0, false},
        {"flipped upside down across the top", w / 2, h + 5, 10, -10, 0, true},
        {"flipped upside down beyond the bottom", w / 2, -15, 10, -10, 0, false},
        {"long and turned across the bottom", w / 2, -25, 30, 1, 90, true},
        {"long and turned beyond the bottom", w / 2, -35, 30, 1, 90, false},
        {"turned and flipped across the right", w + 25, h / 2, -1, 30, 90, true},
    };
    for (const Case& c : cases) {
        sprite->setPosition(c.x, c.y);
        sprite->setScaleX(c.scaleX);
        sprite->setScaleY(c.scaleY);
        sprite->setRotation(c.rotation);
        EXPECT_EQ(drawRecords().size(), c.drawn ? 1u : 0u) << c.name;
    }
}

TEST_F(SpriteRecords, TextureCoordinatesShrinkByHalfATexelAndFollowTheFlips) {
    auto* wide = new Texture2D();
    static const std::uint8_t kPixels[64 * 2 * 4] = {};
    ASSERT_TRUE(wide->initWithData(kPixels, sizeof kPixels, PixelFormat::RGBA8888, 64, 2, {64, 2}));
    Sprite* s = Sprite::createWithTexture(wide);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getQuad().tl.u, 0);
    EXPECT_EQ(s->getQuad().br.u, 1);
    s->setFixStretchTexel(true);
    EXPECT_FLOAT_EQ(s->getQuad().tl.u, 1.0f / 128);
    EXPECT_FLOAT_EQ(s->getQuad().tr.u, 1 - 1.0f / 128);
    s->setFixStretchTexel(false);
    s->setFlippedX(true);
    EXPECT_EQ(s->getQuad().tl.u, 1);
    EXPECT_EQ(s->getQuad().tr.u, 0);
    s->setFlippedY(true);
    EXPECT_EQ(s->getQuad().tl.v, 1);  // v counts from the image's top row
    EXPECT_EQ(s->getQuad().bl.v, 0);
}

}  // namespace
}  // namespace engine::testing

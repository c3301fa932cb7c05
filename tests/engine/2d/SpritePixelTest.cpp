// Sprites on screen: a scene with a PNG sprite drawn by the real render thread and read back,
// with anchor, scale, rotation and flips; missing files; asynchronous textures.
#include <string>

#include "RenderGroupPixelSupport.h"
#include "SceneGraphTestSupport.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteProxy.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ScriptBridge.h"
#include "engine/image/Image.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

constexpr Pixel kWhite{255, 255, 255, 255};

struct CountingBridge : ScriptBridge {
    int asyncDone = 0;
    void retainObject(void*) override {}
    void releaseObject(void*) override {}
    long wrapperRefCount(void*) override { return 1; }
    void clearWrapperEngineObject(void*) override {}
    bool isNone(const void*) override { return false; }
    void callAsyncDone(void*, void*) override { ++asyncDone; }
};

// drawFrames' two frames: the first uploads the texture and sends the quad, both draw.
class SpritePixels : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        png_ = writeQuadrantPng(folder_.path() + "/quadrants.png", 8);
    }
    Sprite* addSprite() {
        Sprite* sprite = addSpriteOf(png_);
        EXPECT_NE(sprite, nullptr);
        return sprite;
    }

    // The twin's reference count, read on the render thread.
    static int twinReferences(SpriteProxy* twin) {
        int count = 0;
        onRenderThread([&] { count = twin->getReferenceCount(); });
        return count;
    }

    platform::test::TempFolder folder_;
    std::string png_;
};

TEST_F(SpritePixels, ASpriteLandsOnItsPixelsWithAnchorAndScale) {
    Sprite* sprite = addSprite();
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(32, 24);  // anchor (0.5, 0.5): covers 24..40 x 16..32 at scale 2
    sprite->setScale(2);
    drawFrames();
    EXPECT_EQ(readPixel(27, 19), kRed);
    EXPECT_EQ(readPixel(37, 19), kGreen);
    EXPECT_EQ(readPixel(27, 29), kBlue);
    EXPECT_EQ(readPixel(37, 29), kWhite);
    EXPECT_EQ(readPixel(20, 24), kBlack);
    EXPECT_EQ(readPixel(43, 24), kBlack);

    sprite->setAnchorPoint({0, 0});
    sprite->setScale(1);
    sprite->setPosition(4, 4);  // covers 4..12 x 4..12
    drawFrames();
    EXPECT_EQ(readPixel(5, 5), kRed);
    EXPECT_EQ(readPixel(11, 11), kWhite);
    EXPECT_EQ(readPixel(13, 13), kBlack);
}

TEST_F(SpritePixels, ABlendEquationHoldsForItsSpriteAlone) {
    Sprite* below = addSprite();
    Sprite* subtracting = addSprite();
    Sprite* after = addSprite();
    ASSERT_TRUE(below && subtracting && after);
    for (Sprite* sprite : {below, subtracting, after}) {
        sprite->setAnchorPoint({0, 0});
        sprite->setBlendFunc({1, 1});  // GL_ONE, GL_ONE: the equation alone decides
    }
    below->setPosition(0, 0);        // its white quadrant covers 4..8 x 4..8
    subtracting->setPosition(4, 4);  // its red quadrant lands on that white
    after->setPosition(20, 20);
    subtracting->setBlendEquation(2);  // reverse subtract: what lies below minus the sprite
    drawFrames();
    EXPECT_EQ(readPixel(6, 6), (Pixel{0, 255, 255, 255}));
    EXPECT_EQ(readPixel(21, 21), kRed);  // added again after the bracket
    subtracting->setBlendEquation(0);
    drawFrames();
    EXPECT_EQ(readPixel(6, 6), kWhite);
}

TEST_F(SpritePixels, RotationTurnsClockwiseAndFlipsMirrorTheTexture) {
    Sprite* sprite = addSprite();
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(32, 24);
    sprite->setScale(2);
    sprite->setRotation(90);
    drawFrames();
    EXPECT_EQ(readPixel(37, 29), kBlue);   // top-left went to top-right
    EXPECT_EQ(readPixel(37, 19), kWhite);
    EXPECT_EQ(readPixel(27, 19), kGreen);
    EXPECT_EQ(readPixel(27, 29), kRed);

    sprite->setRotation(0);
    sprite->setFlippedX(true);
    drawFrames();
    EXPECT_EQ(readPixel(27, 19), kGreen);
    EXPECT_EQ(readPixel(37, 29), kBlue);

    sprite->setFlippedX(false);
    sprite->setFlippedY(true);
    drawFrames();
    EXPECT_EQ(readPixel(27, 19), kBlue);
    EXPECT_EQ(readPixel(37, 29), kGreen);
}

TEST_F(SpritePixels, OffScreenSpritesWriteNoDrawRecord) {
    Sprite* inside = addSprite();
    Sprite* outside = addSprite();
    ASSERT_TRUE(inside && outside);
    inside->setPosition(32, 24);
    outside->setPosition(500, 500);
    drawFrames();
    EXPECT_TRUE(inside->isInsideBounds());
    EXPECT_FALSE(outside->isInsideBounds());
    EXPECT_EQ(readPixel(30, 22), kRed);
}

TEST_F(SpritePixels, AMissingFileLogsTheLineAndMakesNoSprite) {
    CapturedErrors errors;
    EXPECT_EQ(Sprite::create(folder_.path() + "/missing.png"), nullptr);
    EXPECT_EQ(errors.count("Sprite::initWithFile failed, :" + folder_.path() + "/missing.png not exist"), 1);
}

TEST_F(SpritePixels, AnAsynchronousSpriteDrawsOnceReadyAndCallsOnAsyncDoneOnce) {
    CountingBridge bridge;
    setScriptBridge(&bridge);
    // As in the application, the file utilities' queue (where decodes complete) runs each update.
    director()->getScheduler()->setEndOfUpdateHook([] { FileUtils::getInstance()->runMainThreadFunctions(); });
    Sprite* sprite = Sprite::create(png_, true);
    ASSERT_NE(sprite, nullptr);
    int wrapper = 0;
    sprite->setPyObject(&wrapper);
    sprite->setPosition(32, 24);
    scene_->addChild(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    testing::stepUntil([&] { drawFrames(1); }, [&] { return sprite->getResState() == 2; });
    ASSERT_EQ(sprite->getResState(), 2);
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
    drawFrames(3);
    EXPECT_EQ(readPixel(30, 22), kRed);
    EXPECT_EQ(readPixel(34, 26), kWhite);
    EXPECT_EQ(bridge.asyncDone, 1);
    // One cache entry for the file, whichever way it was asked for.
    EXPECT_EQ(TextureCache::getInstance()->addImage(png_), sprite->getTexture());
    sprite->setPyObject(nullptr);
    setScriptBridge(nullptr);
}

TEST_F(SpritePixels, RenderTargetPassesRetainTheTwinOncePerCommandEvenWhenTheDrawIsSkipped) {
    Sprite* sprite = addSprite();
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(32, 24);
    setRenderTargetActive(true);
    drawFrames(3);
    EXPECT_EQ(readPixel(30, 22), kRed);
    SpriteProxy* twin = sprite->getProxy();
    EXPECT_EQ(twinReferences(twin), 1);

    // A twin that lost its program state skips its draw: no command, no retain left behind.
    CapturedErrors errors;
    ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->setGLProgramState(nullptr); });
    drawFrames(2);
    setRenderTargetActive(false);
    EXPECT_EQ(twinReferences(twin), 1);
    EXPECT_GE(errors.count("SpriteProxy should not exist empty programState, you should check whose tex:" + png_ +
                           " Sprite"),
              1);
}

TEST_F(SpritePixels, AnEtcTextureSwitchesTheTwinToTheEtcProgramAndShrinksTexels) {
    Sprite* sprite = addSprite();
    ASSERT_NE(sprite, nullptr);
    drawFrames();
    EXPECT_EQ(twinProgram(sprite), cachedProgram(program_key::kPositionTextureColor_noMVP));

    auto* etc = new Texture2D();
    etc->autorelease();  // the sprite's reference keeps it
    static const std::uint8_t kPixels[8 * 8 * 4] = {};
    ASSERT_TRUE(etc->initWithData(kPixels, sizeof kPixels, PixelFormat::RGBA8888, 8, 8, {8, 8}));
    etc->setSourceImageFormat(static_cast<std::uint8_t>(Image::Format::ETC));
    sprite->setTexture(etc);
    drawFrames();
    EXPECT_EQ(twinProgram(sprite), cachedProgram(program_key::kETCPositionTextureColor_noMVP));
    sprite->setTextureRect(Rect(0, 0, 8, 8));
    EXPECT_FLOAT_EQ(sprite->getQuad().tl.u, 1.0f / 16);  // half a texel in from the edge
}

}  // namespace
}  // namespace engine::testing

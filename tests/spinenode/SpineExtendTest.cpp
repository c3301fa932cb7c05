// Extended Spine nodes on the real render thread: attachments shown as shader sprites from the
// sprite frames named after their regions, slaves, replacement, clipping, grey and the node's
// settings reaching the sprites.
#include "engine/2d/ProfileComponent.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "spine/Skeleton.h"
#include "spritex/MaterialObj2D.h"
#include "spinenode/AttachmentSprite.h"
#include "spinenode/SpineAnimationExtend.h"
#include "spinenode/SpineAnimationManager.h"
#include "tests/platform/TempFolder.h"
#include "tests/spinenode/SpineNodeFixtures.h"

namespace engine::testing {
namespace {

using spine::SpineAnimationExtend;
using spine::SpineAnimationManager;

class SpineExtend : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        Texture2D* texture = addFrameSheet(folder_.path());
        ASSERT_NE(texture, nullptr);
        // The slave is a 64 x 16 green strip, wider than the region.
        addFrame(texture, "red_slave.png", {0, 40, 64, 16});
        addFrame(texture, "blue.png", {16, 0, 16, 32});
    }
    void TearDown() override {
        SpineAnimationManager::destroyInstance();
        SpriteFrameCache::destroyInstance();
        RenderGroupPixels::TearDown();
    }
    // The skeleton origin at (x, y): the default anchor and root offset cancel.
    SpineAnimationExtend* show(const SkeletonShape& shape, float x, float y) {
        SpineFiles files(folder_.path(), shape);
        auto* node = static_cast<SpineAnimationExtend*>(
            SpineAnimationManager::getInstance()->createFromSpriteFrame(files.json(), files.atlas(), 1, false));
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        node->setPosition(x, y);
        scene_->addChild(node);
        return node;
    }
    Pixel at(int x, int y) { return readPixel(x, y); }

    platform::test::TempFolder folder_;
};

TEST_F(SpineExtend, AttachmentsDrawFromTheirFramesWithSlavesUnderneath) {
    SpineAnimationExtend* node = show({}, 24, 8);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getAttachment("s0", "red"), nullptr);
    EXPECT_EQ(node->getAttachment("s0", "red")->getName(), "red");
    EXPECT_EQ(node->getAttachmentsInSlot("s0").size(), 1u);
    drawFrames(3);
    EXPECT_EQ(at(24 + 8, 24), kRed);
    EXPECT_EQ(at(24 + 24, 24), kBlue);
    EXPECT_EQ(at(12, 20), kBlack);  // the slave is off
    node->enableRenderAttachmentSlave(true);
    drawFrames(3);
    // The strip (y 16..32) reaches 16 points past each side of the region and lies under it.
    EXPECT_EQ(at(12, 20), kGreen);
    EXPECT_EQ(at(24 + 8, 20), kRed);
    EXPECT_EQ(at(12, 36), kBlack);
}

TEST_F(SpineExtend, TurnedBoneAndReplacedImage) {
    SkeletonShape shape;
    shape.boneRotation = 90;
    SpineAnimationExtend* node = show(shape, 12, 8);
    ASSERT_NE(node, nullptr);
    drawFrames(3);
    EXPECT_EQ(at(28, 16), kRed);
    EXPECT_EQ(at(28, 32), kBlue);
    node->replaceAttachment("s0", "red", "blue.png");
    drawFrames(3);
    // The 16-point-wide image keeps its size, centred on the turned bone: it covers y 16..32.
    EXPECT_EQ(at(28, 20), kBlue);
    EXPECT_EQ(at(28, 28), kBlue);
    EXPECT_EQ(at(28, 12), kBlack);
    EXPECT_EQ(at(28, 36), kBlack);
}

TEST_F(SpineExtend, ClippingOnThenOff) {
    SkeletonShape shape;
    shape.clip = "-10,-10, 16,-10, 16,50, -10,50";
    SpineAnimationExtend* node = show(shape, 12, 8);
    ASSERT_NE(node, nullptr);
    drawFrames(3);
    EXPECT_EQ(at(12 + 8, 24), kRed);
    EXPECT_EQ(at(12 + 24, 24), kBlack);
    spine::spSkeleton_setAttachment(node->getSkeleton(), "clipSlot", nullptr);
    drawFrames(3);
    EXPECT_EQ(at(12 + 8, 24), kRed);
    EXPECT_EQ(at(12 + 24, 24), kBlue);
}

TEST_F(SpineExtend, TheProfileComponentTimesTheDraw) {
    SpineAnimationExtend* node = show({}, 12, 8);
    ASSERT_NE(node, nullptr);
    drawFrames(1);
    ProfileComponent* profile = ProfileComponent::create();
    ASSERT_TRUE(node->addComponent(profile));
    static std::uint32_t clock;
    clock = 0;
    ProfileComponent::setClock([] { return clock += 100; });  // every reading 100 microseconds on
    node->draw(node->getModelViewTransform(), 0);
    profile->publishFrame();
    ProfileComponent::setClock(nullptr);
    EXPECT_EQ(profile->getLastUpdateTime(), 100u);
}

TEST_F(SpineExtend, GreyColourZAndCameraMaskReachTheSprites) {
    SpineAnimationExtend* node = show({}, 12, 8);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->isGrey());
    node->setGrey(true);
    EXPECT_TRUE(node->isGrey());
    drawFrames(3);
    const Pixel grey = at(12 + 8, 24);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_GT(grey.r, 20);
    node->setGrey(false);
    node->setColor(Color3B(128, 255, 255));
    drawFrames(3);
    EXPECT_NEAR(at(12 + 8, 24).r, 128, 2);
    EXPECT_EQ(at(12 + 24, 24), kBlue);
    node->setGlobalZOrder(3);
    node->setCameraMask(4, true);
    node->setDrawOrderKey(0x2A0000u, false);
    node->setBlur(true, 4, 3);
    Node* canvas = Node::create();
    node->connectToCanvas(canvas, false);
    spine::AttachmentSprite* sprite = node->getAttachment("s0", "red");
    EXPECT_EQ(sprite->getGlobalZOrder(), 3);
    EXPECT_EQ(sprite->getCameraMask(), 4);
    EXPECT_EQ(sprite->getDrawOrderKey(), 0x2A0000u);
    EXPECT_EQ(sprite->getConnectedCanvas(), canvas);
    ASSERT_NE(sprite->peekMaterialObj(), nullptr);
    EXPECT_EQ(sprite->peekMaterialObj()->getBlur(), (std::array<int32_t, 3>{1, 4, 3}));
    node->connectToCanvas(nullptr, false);
    drawFrames(2);
    EXPECT_EQ(at(12 + 8, 24), kBlack);  // the default camera no longer sees it
}

}  // namespace
}  // namespace engine::testing

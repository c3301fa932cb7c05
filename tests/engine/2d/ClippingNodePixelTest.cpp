// Clipping nodes on screen: rectangular, inverted, nested and alpha-threshold stencils, the
// refusal of a ninth nested layer, and the twins' references over many render-texture frames.
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "RenderGroupPixelSupport.h"
#include "engine/2d/ScissorNode.h"
#include "engine/2d/ScissorNodeProxy.h"
#include "engine/2d/Canvas.h"
#include "SceneGraphTestSupport.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/ClippingNodeProxy.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/image/Image.h"
#include "engine/renderer/StencilStateManager.h"

namespace engine::testing {
namespace {

class ClippingPixels : public RenderGroupPixels {};

TEST_F(ClippingPixels, ContentShowsOnlyInsideTheStencil) {
    ClippingNode* clip = groupWithRedContent<ClippingNode>(scene_, 10, 10, 20);
    drawFrames();
    EXPECT_EQ(readPixel(11, 11), kRed);
    EXPECT_EQ(readPixel(28, 28), kRed);
    EXPECT_EQ(readPixel(5, 5), kBlack);
    EXPECT_EQ(readPixel(35, 35), kBlack);
    EXPECT_EQ(readPixel(50, 15), kBlack);

    clip->setInverted(true);
    drawFrames();
    EXPECT_EQ(readPixel(15, 15), kBlack);
    EXPECT_EQ(readPixel(5, 5), kRed);
    EXPECT_EQ(readPixel(50, 40), kRed);
}

// Scripts and the tree hold drawables as plain nodes: the overrides answer all the same.
TEST_F(ClippingPixels, ClipAndScissorNodesAnswerThroughANodePointer) {
    LayerColor* stencil = layer(kBlack, 0, 0, 20, 30);
    Node* clip = ClippingNode::create(stencil);
    EXPECT_EQ(clip->getContentSize(), Size(20, 30));  // the stencil's
    Canvas* canvas = Canvas::create();
    clip->connectToCanvas(canvas, false);
    EXPECT_EQ(stencil->getConnectedCanvas(), canvas);

    ScissorNode* scissor = ScissorNode::create(Size(20, 20));
    scissor->setPosition(10, 10);
    scene_->addChild(scissor);
    Node* asNode = scissor;
    asNode->setClipRect(Rect(0, 0, 15, 15));  // inherited: the box follows at the next visit
    drawFrames();
    EXPECT_EQ(asNode->getClipRect(), Rect(10, 10, 5, 5));
}

TEST_F(ClippingPixels, NestedClipsShowTheOverlapOnly) {
    ClippingNode* outer = ClippingNode::create(Size(30, 30));
    outer->setPosition(10, 10);
    scene_->addChild(outer);
    groupWithRedContent<ClippingNode>(outer, 10, 10, 30);  // world 20..50 x 20..50
    drawFrames();
    EXPECT_EQ(readPixel(25, 25), kRed);
    EXPECT_EQ(readPixel(38, 38), kRed);
    EXPECT_EQ(readPixel(15, 15), kBlack);  // inside the outer clip only
    EXPECT_EQ(readPixel(45, 45), kBlack);  // inside the inner clip only
    onRenderThread([] { EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1); });
}

TEST_F(ClippingPixels, AClipWithoutChildrenDrawsNotEvenItsStencil) {
    ClippingNode* clip = ClippingNode::create(layer(kGreen, 0, 0, 20, 20));
    clip->setPosition(10, 10);
    clip->setContentSize(Size(20, 20));
    scene_->addChild(clip);
    drawFrames();
    EXPECT_EQ(readPixel(15, 15), kBlack);
    // With content the green stencil still never shows: it only writes the stencil.
    clip->addChild(layer(kRed, 0, 0, 10, 20));
    drawFrames();
    EXPECT_EQ(readPixel(15, 15), kRed);
    EXPECT_EQ(readPixel(25, 15), kBlack);
}

// An 8 x 8 PNG: opaque white on the left half, fully transparent on the right.
std::string writeHalfTransparentPng() {
    std::vector<std::uint8_t> pixels(8 * 8 * 4, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c) pixels[(y * 8 + x) * 4 + c] = 255;
    Image image;
    EXPECT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), 8, 8, 32, false));
    const std::string path = "/tmp/clip-alpha-" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(image.saveToFile(path, false));
    return path;
}

TEST_F(ClippingPixels, AnAlphaThresholdClipsToTheStencilsOpaquePixels) {
    const std::string png = writeHalfTransparentPng();
    Sprite* shape = Sprite::create(png);
    ASSERT_NE(shape, nullptr);
    shape->setAnchorPoint(Vec2(0, 0));
    shape->setScale(4);  // 32 x 32: opaque on x 0..16
    ClippingNode* clip = ClippingNode::create(shape);
    clip->setContentSize(Size(32, 32));
    clip->setPosition(8, 8);
    clip->addChild(layer(kRed, -8, -8, 64, 48));
    scene_->addChild(clip);
    drawFrames(3);
    // Threshold 1: the whole shape clips, transparent pixels included.
    EXPECT_EQ(readPixel(12, 20), kRed);
    EXPECT_EQ(readPixel(34, 20), kRed);

    clip->setAlphaThreshold(0.5f);
    drawFrames(3);
    EXPECT_EQ(readPixel(12, 20), kRed);
    EXPECT_EQ(readPixel(34, 20), kBlack);
    EXPECT_EQ(readPixel(45, 20), kBlack);
    std::remove(png.c_str());
}

TEST_F(ClippingPixels, ANinthNestedLayerIsRefusedAndItsContentDrawsUnclipped) {
    CapturedErrors errors;
    Node* parent = scene_;
    for (int i = 0; i < 8; ++i) {
        ClippingNode* clip = ClippingNode::create(Size(20, 20));
        if (i == 0) clip->setPosition(10, 10);
        parent->addChild(clip);
        parent = clip;
    }
    // The ninth: a green stencil on the left half, red content on the right half.
    ClippingNode* ninth = ClippingNode::create(layer(kGreen, 0, 0, 10, 20));
    ninth->setContentSize(Size(20, 20));
    ninth->addChild(layer(kRed, 10, 0, 10, 20));
    parent->addChild(ninth);
    drawFrames();
    EXPECT_EQ(readPixel(15, 15), kBlack);  // the refused shape does not show
    EXPECT_EQ(readPixel(25, 15), kRed);    // its content is clipped by the eight around it only
    EXPECT_EQ(readPixel(35, 15), kBlack);
    EXPECT_GE(errors.count("ERROR_GL:Stencil layer 8 is beyond"), 1);
    onRenderThread([] { EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1); });
}

TEST_F(ClippingPixels, TwinReferencesStayBalancedOverManyRenderTextureFrames) {
    ClippingNode* clip = groupWithRedContent<ClippingNode>(scene_, 10, 10, 20);
    drawFrames();
    const int liveTwins = ClippingNodeProxy::getLiveCount();
    int references = 0;
    onRenderThread([&] { references = clip->getProxy()->getReferenceCount(); });

    for (int frame = 0; frame < 60; ++frame) {
        setRenderTargetActive(frame % 2 == 0);
        runFrameAndWait();
    }
    setRenderTargetActive(true);
    drawFrames();
    EXPECT_EQ(readPixel(15, 15), kRed);  // the temporary commands clip as the twin's own do
    EXPECT_EQ(readPixel(5, 5), kBlack);
    setRenderTargetActive(false);
    drawFrames();

    EXPECT_EQ(ClippingNodeProxy::getLiveCount(), liveTwins);
    int after = 0;
    onRenderThread([&] { after = clip->getProxy()->getReferenceCount(); });
    EXPECT_EQ(after, references);

    // Removed, the node lets its twin go behind the frame.
    clip->removeFromParent();
    drawFrames(3);
    EXPECT_EQ(ClippingNodeProxy::getLiveCount(), liveTwins - 1);
}

// Each frame makes a clipping and a scissor node and drops the pair of the frame before, whose
// twins the render thread destroys while the game thread makes the next: the live counts
// (checked for races in the sanitized suite) come back to where they were.
TEST_F(ClippingPixels, TwinsMadeAndDroppedEveryFrameCountBackWithoutARace) {
    drawFrames();
    const int clippingTwins = ClippingNodeProxy::getLiveCount(), scissorTwins = ScissorNodeProxy::getLiveCount();
    Node* previous[2] = {nullptr, nullptr};
    for (int frame = 0; frame < 200; ++frame) {
        for (Node* node : previous)
            if (node) node->removeFromParent();
        previous[0] = groupWithRedContent<ClippingNode>(scene_, 10, 10, 20);
        previous[1] = groupWithRedContent<ScissorNode>(scene_, 40, 10, 20);
        runFrame();
    }
    drawFrames();
    EXPECT_EQ(readPixel(15, 15), kRed);
    EXPECT_EQ(readPixel(45, 15), kRed);
    EXPECT_EQ(readPixel(35, 15), kBlack);
    EXPECT_EQ(ClippingNodeProxy::getLiveCount(), clippingTwins + 1);
    EXPECT_EQ(ScissorNodeProxy::getLiveCount(), scissorTwins + 1);
    for (Node* node : previous) node->removeFromParent();
    drawFrames(3);
    EXPECT_EQ(readPixel(15, 15), kBlack);
    EXPECT_EQ(ClippingNodeProxy::getLiveCount(), clippingTwins);
    EXPECT_EQ(ScissorNodeProxy::getLiveCount(), scissorTwins);
}

}  // namespace
}  // namespace engine::testing

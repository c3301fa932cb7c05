// Render-target nodes on the real render thread: the children reach the window only through the
// node's texture (full-screen in mode 1, in place in mode 2), hidden and disabled nodes get no
// begin, and nodes that are begun but not visited are ended by the manager.
#include "engine/renderer/ShaderState.h"
#include "spritex/PostProcessManager.h"
#include "spritex/PostProcessObj.h"
#include "spritex/RenderTargetNode.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

constexpr Pixel kCyan{0, 255, 255, 255}, kMagenta{255, 0, 255, 255};

// Colour 1 - texture, opaque.
constexpr const char* kInvertFragment = R"(
varying vec2 v_texCoord;
void main() { gl_FragColor = vec4(1.0 - texture2D(CC_Texture0, v_texCoord).rgb, 1.0); }
)";

class RenderTargetNodePixels : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        director()->setSceneRenderHooks(PostProcessManager::getInstance());
        scene_->addChild(layer(kGreen, 0, 0, 64, 48));
    }
    void TearDown() override {
        director()->setSceneRenderHooks(nullptr);
        RenderGroupPixels::TearDown();
    }
    RenderTargetNode* addNode(int width, int height, int mode) {
        auto* node = new RenderTargetNode();
        EXPECT_TRUE(node->init(width, height, mode));
        node->autorelease();
        scene_->addChild(node);
        return node;
    }
    static ShaderState* invertShader() {
        return ShaderState::createWithByteArrays(fullScreenVertexSource(), kInvertFragment, "", "", false, false);
    }
};

TEST_F(RenderTargetNodePixels, FullScreenModeShowsTheChildrenThroughItsTexture) {
    RenderTargetNode* node = addNode(64, 48, 1);
    node->addChild(layer(kRed, 8, 8, 16, 16));
    scene_->addChild(layer(kBlue, 50, 2, 8, 8));
    drawFrames(3);
    EXPECT_EQ(readPixel(12, 12), kRed);
    EXPECT_EQ(readPixel(40, 30), kGreen);
    EXPECT_EQ(readPixel(54, 6), kBlue);
    ASSERT_EQ(PostProcessManager::getInstance()->getRenderTargetNodes().size(), 1u);

    // Everything drawn before the node's end (the green layer too) went through the texture;
    // what comes after it did not.
    node->setCustomShaderState(invertShader());
    drawFrames(3);
    EXPECT_EQ(readPixel(12, 12), kCyan);
    EXPECT_EQ(readPixel(40, 30), kMagenta);
    EXPECT_EQ(readPixel(54, 6), kBlue);

    // Disabled: no begin, the children draw straight to the window and the sprite not at all.
    node->setEnabled(false);
    drawFrames(3);
    EXPECT_EQ(readPixel(12, 12), kRed);
    EXPECT_EQ(readPixel(40, 30), kGreen);
    EXPECT_FALSE(node->isBegun());

    node->setEnabled(true);
    node->setVisible(false);
    drawFrames(3);
    EXPECT_EQ(readPixel(12, 12), kGreen);
    EXPECT_EQ(readPixel(40, 30), kGreen);
    EXPECT_FALSE(node->isBegun());

    node->removeFromParent();
    EXPECT_TRUE(PostProcessManager::getInstance()->getRenderTargetNodes().empty());
}

TEST_F(RenderTargetNodePixels, FullScreenBlurSoftensTheTexturesEdges) {
    RenderTargetNode* node = addNode(64, 48, 1);
    node->addChild(layer(kRed, 16, 8, 32, 32));
    drawFrames(3);
    EXPECT_EQ(readPixel(17, 24), kRed);
    node->setBlurShader(4.0f, 3.0f);
    drawFrames(3);
    const Pixel edge = readPixel(17, 24);
    EXPECT_LT(edge.r, 250) << "the clear texels beside the edge are mixed in";
    EXPECT_GT(edge.r, 60);
    EXPECT_EQ(readPixel(32, 24), kRed) << "the middle stays";
}

TEST_F(RenderTargetNodePixels, InlineModeRendersTheChildrenAroundTheAnchorAndShowsTheTextureInPlace) {
    RenderTargetNode* node = addNode(16, 16, 2);
    node->setPosition(32, 24);
    node->addChild(layer(kRed, -8, -8, 8, 8));  // the texture's bottom-left quarter
    node->addChild(layer(kBlue, 0, 0, 8, 8));   // its top-right quarter
    node->addChild(layer(kRed, 8, -8, 24, 8));  // beyond the texture: cut off
    scene_->addChild(layer(kBlue, 50, 2, 8, 8));
    drawFrames(3);
    EXPECT_EQ(readPixel(28, 20), kRed);
    EXPECT_EQ(readPixel(36, 28), kBlue);
    EXPECT_EQ(readPixel(36, 20), kGreen);
    EXPECT_EQ(readPixel(28, 28), kGreen);
    EXPECT_EQ(readPixel(44, 20), kGreen) << "children never reach the window directly";
    EXPECT_EQ(readPixel(54, 6), kBlue) << "later nodes draw with the window's projection again";
    EXPECT_FALSE(node->isBegun());
    EXPECT_TRUE(PostProcessManager::getInstance()->getRenderTargetNodes().empty()) << "only mode 1 is listed";

    node->setPosition(12, 12);
    drawFrames(3);
    EXPECT_EQ(readPixel(8, 8), kRed);
    EXPECT_EQ(readPixel(16, 16), kBlue);
    EXPECT_EQ(readPixel(28, 20), kGreen);
}

TEST_F(RenderTargetNodePixels, ModeZeroHasNoSpriteAndDrawsItsChildrenPlainly) {
    RenderTargetNode* node = addNode(16, 16, 0);
    node->addChild(layer(kRed, 4, 4, 8, 8));
    node->setCustomShaderState(invertShader());
    node->setBlurShader(4.0f, 3.0f);
    EXPECT_EQ(node->getSprite(), nullptr);
    drawFrames(3);
    EXPECT_EQ(readPixel(8, 8), kRed);
    EXPECT_EQ(readPixel(30, 30), kGreen);
    EXPECT_FALSE(node->isBegun());
}

TEST_F(RenderTargetNodePixels, ABegunNodeThatIsNotVisitedIsEndedWithTheUnrestoredLine) {
    RenderTargetNode* node = addNode(64, 48, 1);
    node->addChild(layer(kRed, 8, 8, 16, 16));
    node->setCameraMask(2);  // no camera of the scene draws it
    CapturedErrors errors;
    drawFrames(2);
    EXPECT_EQ(errors.count("ERROR: Exist unrestore RenderTargetNode should not show this error!, check Engine!!! or "
                           "CameraMask for RenderTargetNode is not right? cameraMask: 2"),
              2);
    EXPECT_FALSE(node->isBegun());
    // Ended every frame: the window gets the scene again once the node has gone.
    node->removeFromParent();
    drawFrames(2);
    EXPECT_EQ(readPixel(40, 30), kGreen);
}

TEST_F(RenderTargetNodePixels, ANodeLeavingTheSceneWhileBegunCancelsItsBegin) {
    RenderTargetNode* node = addNode(64, 48, 1);
    node->retain();
    drawFrames(2);
    PostProcessManager* manager = PostProcessManager::getInstance();
    manager->beginRenderTargetNodes();
    EXPECT_TRUE(node->isBegun());
    node->removeFromParent();
    EXPECT_FALSE(node->isBegun());
    EXPECT_TRUE(manager->getRenderTargetNodes().empty());
    // Its begin was still queued: the window is not left bound to the node's texture.
    drawFrames(2);
    EXPECT_EQ(readPixel(40, 30), kGreen);
    bool active = true;
    onRenderThread([&] { active = node->getProxy()->isActive(); });
    EXPECT_FALSE(active);
    node->release();
}

TEST_F(RenderTargetNodePixels, ADyingNodeLeavesTheList) {
    auto* node = new RenderTargetNode();
    node->init(64, 48, 1);
    PostProcessManager* manager = PostProcessManager::getInstance();
    manager->addRenderTargetNode(node);
    manager->addRenderTargetNode(node);
    EXPECT_EQ(manager->getRenderTargetNodes().size(), 1u) << "listed once";
    node->release();
    drawFrames(2);
    EXPECT_TRUE(manager->getRenderTargetNodes().empty());
}

}  // namespace
}  // namespace engine::testing

// Colour and gradient layers on screen: their rectangles, corner colours, direction and
// compressed interpolation; sizes taken from the window.
#include <cstdlib>

#include "RenderGroupPixelSupport.h"
#include "engine/2d/LayerColorProxy.h"
#include "engine/2d/SceneServices.h"

namespace engine::testing {
namespace {

class LayerPixels : public RenderGroupPixels {};

bool near(int value, int expected, int tolerance = 4) { return std::abs(value - expected) <= tolerance; }

TEST_F(LayerPixels, AColourLayerFillsItsRectangle) {
    LayerColor* red = layer(kRed, 10, 10, 20, 10);
    scene_->addChild(red);
    drawFrames();
    EXPECT_EQ(readPixel(11, 11), kRed);
    EXPECT_EQ(readPixel(29, 19), kRed);
    EXPECT_EQ(readPixel(9, 15), kBlack);
    EXPECT_EQ(readPixel(15, 21), kBlack);

    red->setColor(Color3B(0, 0, 255));
    red->setContentSize(Size(30, 10));
    drawFrames();
    EXPECT_EQ(readPixel(35, 15), kBlue);

    // Half opacity blends over the black background with the layer's blend function.
    red->setOpacity(128);
    drawFrames();
    const Pixel half = readPixel(15, 15);
    EXPECT_TRUE(near(half.b, 128)) << int(half.r) << " " << int(half.g) << " " << int(half.b) << " " << int(half.a);
}

TEST_F(LayerPixels, LayersTakeTheWindowSizeUnlessTheyHaveOne) {
    LayerColor* full = LayerColor::create(Color4B(0, 255, 0, 255));
    EXPECT_EQ(full->getContentSize().width, 64);
    EXPECT_EQ(full->getContentSize().height, 48);
    Layer* plain = Layer::create();
    EXPECT_EQ(plain->getContentSize().width, 64);
    scene_->addChild(full);
    drawFrames();
    EXPECT_EQ(readPixel(0, 0), kGreen);
    EXPECT_EQ(readPixel(63, 47), kGreen);
    EXPECT_EQ(full->getDescription(), "<LayerColor | Tag = -1>");
}

TEST_F(LayerPixels, AGradientRunsFromStartToEndAlongItsVector) {
    LayerGradient* gradient = LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 255), Vec2(0, -1));
    ASSERT_NE(gradient, nullptr);
    scene_->addChild(gradient);
    drawFrames();
    // Towards -y the colour reaches the end: white at the top, black at the bottom.
    EXPECT_TRUE(near(readPixel(32, 47).r, 255, 8)) << int(readPixel(32, 47).r);
    EXPECT_TRUE(near(readPixel(32, 0).r, 0, 8)) << int(readPixel(32, 0).r);
    EXPECT_TRUE(near(readPixel(32, 24).r, 128, 8)) << int(readPixel(32, 24).r);

    // A zero vector keeps the colours the twin has.
    gradient->setVector(Vec2(0, 0));
    drawFrames();
    EXPECT_TRUE(near(readPixel(32, 47).r, 255, 8));

    // Along x, compressed interpolation reaches both ends at the corners; plain interpolation
    // stops short of them.
    gradient->setVector(Vec2(1, 0));
    drawFrames();
    EXPECT_TRUE(near(readPixel(0, 24).r, 255, 6)) << int(readPixel(0, 24).r);
    gradient->setCompressedInterpolation(false);
    drawFrames();
    EXPECT_TRUE(near(readPixel(0, 24).r, 218, 6)) << int(readPixel(0, 24).r);
    EXPECT_TRUE(near(readPixel(63, 24).r, 38, 6)) << int(readPixel(63, 24).r);
}

TEST_F(LayerPixels, GradientOpacitiesScaleTheEndAlphas) {
    LayerGradient* gradient = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(255, 0, 0, 0), Vec2(0, -1));
    scene_->addChild(gradient);
    drawFrames();
    EXPECT_TRUE(near(readPixel(32, 47).r, 255, 8));
    EXPECT_TRUE(near(readPixel(32, 0).r, 0, 8)) << int(readPixel(32, 0).r);
    onRenderThread([&] {
        const LayerColorProxy* twin = gradient->getProxy();
        EXPECT_EQ(twin->vertex(2).a, 255);  // top-left: the start
        EXPECT_EQ(twin->vertex(0).a, 0);    // bottom-left: the end
    });
}

TEST_F(LayerPixels, InARenderTexturePassTheLayerDrawsThroughATemporaryCommand) {
    LayerColor* red = layer(kRed, 10, 10, 20, 10);
    scene_->addChild(red);
    drawFrames();
    int before = 0;
    onRenderThread([&] { before = red->getProxy()->getReferenceCount(); });
    setRenderTargetActive(true);
    drawFrames(5);
    setRenderTargetActive(false);
    EXPECT_EQ(readPixel(15, 15), kRed);
    int after = 0;
    onRenderThread([&] { after = red->getProxy()->getReferenceCount(); });
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace engine::testing

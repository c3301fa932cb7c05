// Canvases: linked drawables draw at the canvas's place in the frame, in their visit order;
// an invisible canvas drops what was collected; 3D flags place the canvas by its key.
#include "RenderGroupPixelSupport.h"
#include "engine/2d/Canvas.h"
#include "engine/2d/Sprite.h"
#include "engine/renderer/TextureCache.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/CanvasProxy.h"

namespace engine::testing {
namespace {

// Proves drawing order by overlap. Most tests put two 20 x 20 shapes at 10..30 and 20..40, so the
// pixel at (25, 25) shows which was drawn last and the one at (15, 15) shows that the lower shape
// was drawn at all. The nodes are linked on the game side, frames are run, and only then are
// pixels read. The canvas's twin is looked at through `onRenderThread`, never directly from the
// test body.
class CanvasPixels : public RenderGroupPixels {};

TEST_F(CanvasPixels, ALinkedLayerDrawsAtTheCanvasPlace) {
    Canvas* canvas = Canvas::create();
    ASSERT_NE(canvas, nullptr);
    canvas->setGlobalZOrder(-5);
    LayerColor* red = layer(kRed, 10, 10, 20, 20);
    red->setGlobalZOrder(100);
    red->connectToCanvas(canvas, false);
    LayerColor* green = layer(kGreen, 20, 20, 20, 20);
    scene_->addChild(red);
    scene_->addChild(canvas);
    scene_->addChild(green);
    drawFrames();
    // Red draws at Z -5, before green at Z 0, whatever its own Z of 100.
    EXPECT_EQ(readPixel(25, 25), kGreen);
    EXPECT_EQ(readPixel(15, 15), kRed);

    // Without the link the layer's own Z of 100 counts again, so red now covers green where the
    // two overlap.
    red->connectToCanvas(nullptr, false);
    drawFrames();
    EXPECT_EQ(readPixel(25, 25), kRed);
}

TEST_F(CanvasPixels, ALinkedSpriteDrawsAtTheCanvasPlace) {
    Canvas* canvas = Canvas::create();
    canvas->setGlobalZOrder(-5);
    Sprite* sprite = Sprite::createWithTexture(TextureCache::getInstance()->getWhite2x2Texture());
    ASSERT_NE(sprite, nullptr);
    // The 2 x 2 texture becomes 20 x 20, centred on the position, and so covers the same square as
    // the red layer in the test before.
    sprite->setScale(10);
    sprite->setColor(Color3B(255, 0, 0));
    sprite->setPosition(20, 20);  // 10..30
    sprite->setGlobalZOrder(100);
    sprite->connectToCanvas(canvas, false);
    scene_->addChild(sprite);
    scene_->addChild(canvas);
    scene_->addChild(layer(kGreen, 20, 20, 20, 20));
    drawFrames();
    EXPECT_EQ(readPixel(25, 25), kGreen);
    EXPECT_EQ(readPixel(15, 15), kRed);
}

TEST_F(CanvasPixels, LinkedNodesDrawInVisitOrder) {
    Canvas* canvas = Canvas::create();
    LayerColor* first = layer(kBlue, 10, 10, 20, 20);
    LayerColor* second = layer(kRed, 20, 20, 20, 20);
    first->setGlobalZOrder(50);  // their own Z plays no part inside the canvas
    first->connectToCanvas(canvas, false);
    second->connectToCanvas(canvas, false);
    scene_->addChild(canvas);
    scene_->addChild(first);
    scene_->addChild(second);
    drawFrames();
    // Blue's Z of 50 would put it on top outside the canvas. Inside, red wins because it was added
    // to the scene, and so visited, after blue.
    EXPECT_EQ(readPixel(25, 25), kRed);
    EXPECT_EQ(readPixel(15, 15), kBlue);
}

TEST_F(CanvasPixels, AnInvisibleCanvasDropsItsCollection) {
    Canvas* canvas = Canvas::create();
    LayerColor* red = layer(kRed, 10, 10, 20, 20);
    red->connectToCanvas(canvas, false);
    scene_->addChild(canvas);
    scene_->addChild(red);
    canvas->setVisible(false);
    drawFrames();
    EXPECT_EQ(readPixel(15, 15), kBlack);
    // Starts at a value the check rejects, so the test cannot pass if the function on the render
    // thread never ran.
    std::size_t kept = 1;
    onRenderThread([&] { kept = canvas->getProxy()->getCommandCount(); });
    EXPECT_EQ(kept, 0u);
    canvas->setVisible(true);
    drawFrames();
    EXPECT_EQ(readPixel(15, 15), kRed);
}

TEST_F(CanvasPixels, ThreeDimensionalFlagsPlaceTheCanvasByItsKey) {
    Canvas* canvas = Canvas::create();
    scene_->addChild(canvas);
    drawFrames();
    onRenderThread([&] { EXPECT_FALSE(canvas->getProxy()->getCommand().is3D()); });
    onRenderThread([&] {
        // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold. A key passed
        // through a float would come back as 16777216.
        canvas->getProxy()->draw(3.0f, 16777217u, 0x20);
        EXPECT_TRUE(canvas->getProxy()->getCommand().is3D());
        // The key travels as the full integer.
        EXPECT_EQ(canvas->getProxy()->getCommand().getDepth(), 16777217u);
        // The draw above was made outside a normal frame, so the queues are emptied here to keep
        // its command out of the next one.
        RenderQueues::getInstance()->clean();
    });
}

}  // namespace
}  // namespace engine::testing

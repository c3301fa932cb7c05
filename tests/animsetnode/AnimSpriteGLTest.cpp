// The animation sprite's own program on the real render thread: brightness 0 shows the picture
// as it is, 1 doubles it, -1 is black, and the additive flag adds the picture to what lies below.
#include <cstdlib>

#include "animsetnode/AnimSprites.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/platform/TempFolder.h"

namespace engine::testing {
namespace {

using extension::CAniSprite;

class AniSpritePixels : public RenderGroupPixels {
protected:
    // A sprite of a 16 x 16 picture of (100, 50, 20) over the whole window, above a red layer.
    CAniSprite* spriteOverRed(float brightness, bool additive) {
        scene_->addChild(layer(kRed, 0, 0, 64, 48));
        std::vector<std::uint8_t> pixels(16 * 16 * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            pixels[i] = 100, pixels[i + 1] = 50, pixels[i + 2] = 20, pixels[i + 3] = 255;
        const std::string png = folder_.path() + "/ani.png";
        savePng(png, pixels, 16, 16);
        Texture2D* texture = TextureCache::getInstance()->addImage(png);
        EXPECT_NE(texture, nullptr);
        CAniSprite* sprite = CAniSprite::create();
        sprite->setTexture(texture);
        sprite->setTextureRect(Rect(0, 0, 16, 16));
        sprite->setScale(8);
        sprite->setPosition(32, 24);
        sprite->setBrightness(brightness);
        sprite->setAdditive(additive);
        sprite->updateColor();
        scene_->addChild(sprite);
        drawFrames(3);
        return sprite;
    }
    static void expectNear(Pixel got, Pixel want) {
        EXPECT_LE(std::abs(got.r - want.r), 3) << int(got.r) << " " << int(want.r);
        EXPECT_LE(std::abs(got.g - want.g), 3) << int(got.g) << " " << int(want.g);
        EXPECT_LE(std::abs(got.b - want.b), 3) << int(got.b) << " " << int(want.b);
    }
    platform::test::TempFolder folder_;
};

TEST_F(AniSpritePixels, BrightnessZeroIsNeutral) {
    spriteOverRed(0, false);
    expectNear(readPixel(32, 24), {100, 50, 20, 255});
}

TEST_F(AniSpritePixels, BrightnessOneDoublesAndMinusOneIsBlack) {
    CAniSprite* sprite = spriteOverRed(1, false);
    expectNear(readPixel(32, 24), {200, 100, 40, 255});
    sprite->setBrightness(-1);
    sprite->updateColor();
    drawFrames(2);
    expectNear(readPixel(32, 24), {0, 0, 0, 255});
}

TEST_F(AniSpritePixels, AdditiveAddsToWhatLiesBelow) {
    spriteOverRed(0, true);
    expectNear(readPixel(32, 24), {255, 50, 20, 255});
}

}  // namespace
}  // namespace engine::testing

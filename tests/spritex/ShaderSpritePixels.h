#pragma once
// Shared by the shader-sprite pixel tests: a scene on the real render thread with an 8 x 8 solid
// PNG and the quadrant PNG, sprites scaled 4 times around the window's centre.
#include <cstdlib>
#include <string>
#include <vector>

#include "spritex/ShaderSprite.h"
#include "spritex/ShaderSpriteProxy.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/platform/TempFolder.h"

namespace engine::testing {

constexpr Pixel kBase{200, 100, 50, 255};

// Channels within one step of each other (GPU rounding).
inline ::testing::AssertionResult near(const Pixel& got, const Pixel& want, int tolerance = 2) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                             << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                             << int(want.b) << "," << int(want.a) << ")";
    return ::testing::AssertionSuccess();
}

class ShaderSpritePixels : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        std::vector<std::uint8_t> pixels(8 * 8 * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            pixels[i] = kBase.r, pixels[i + 1] = kBase.g, pixels[i + 2] = kBase.b, pixels[i + 3] = kBase.a;
        solid_ = folder_.path() + "/solid.png";
        savePng(solid_, pixels, 8, 8);
        quadrants_ = writeQuadrantPng(folder_.path() + "/quadrants.png", 8);
    }
    // An 8 x 8 sprite scaled 4 times around the window's centre (covers 16..48 x 8..40).
    ShaderSprite* addShaderSprite(const std::string& png) {
        ShaderSprite* sprite = ShaderSprite::create(png);
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return nullptr;
        sprite->setPosition(32, 24);
        sprite->setScale(4);
        scene_->addChild(sprite);
        return sprite;
    }
    Pixel centre() { return readPixel(28, 20); }

    platform::test::TempFolder folder_;
    std::string solid_, quadrants_;
};

}  // namespace engine::testing

// Sprite colouring (one colour, opacity-modified colour, four-corner gradients) and the three
// ways of changing a sprite twin's program: the shader-kind record and the shader-state tasks.
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "RenderGroupPixelSupport.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteColor.h"
#include "engine/2d/SpriteProxy.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderState.h"

namespace engine::testing {
namespace {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
Rgba rgba(const V3F_C4B_T2F& v) { return {v.r, v.g, v.b, v.a}; }

TEST(SpriteColor, GradientCornersReplaceTheSingleColour) {
    SpriteQuad quad{};
    const Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255);
    GradualChangeColor gradient;
    gradient.c0 = gradient.c1 = red;
    gradient.c2 = gradient.c3 = blue;
    colorSpriteQuad(quad, Color3B(10, 20, 30), 255, false, &gradient);
    EXPECT_EQ(rgba(quad.bl), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(rgba(quad.br), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(rgba(quad.tl), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(rgba(quad.tr), (Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(gradient.sameColors(red, red, blue, blue));

    // A new opacity rewrites all four alphas.
    colorSpriteQuad(quad, Color3B(10, 20, 30), 100, false, &gradient);
    EXPECT_EQ(gradient.c3.a, 100);
    EXPECT_EQ(rgba(quad.tr), (Rgba{0, 0, 255, 100}));

    // Disabled, the single colour comes back; opacity-modified colours are scaled and truncated.
    gradient.enabled = false;
    colorSpriteQuad(quad, Color3B(255, 100, 3), 128, true, &gradient);
    for (const V3F_C4B_T2F* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) EXPECT_EQ(rgba(*v), (Rgba{128, 50, 1, 128}));

    // With opacity-modified colour a gradient keeps the alpha bytes it had.
    gradient.enabled = true;
    quad.bl.a = 7;
    colorSpriteQuad(quad, Color3B(), 100, true, &gradient);
    EXPECT_EQ(rgba(quad.bl), (Rgba{100, 0, 0, 7}));
}

TEST(SpriteColor, RenderTexturePassesTakeTheTwinsCorners) {
    SpriteQuad quad{};
    GradualChangeColor gradient;
    gradient.c0 = Color4B(1, 2, 3, 4);
    gradient.c3 = Color4B(5, 6, 7, 8);
    applyGradientCorners(quad, gradient);
    EXPECT_EQ(rgba(quad.bl), (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(rgba(quad.tr), (Rgba{5, 6, 7, 8}));
    EXPECT_EQ(rgba(quad.br), (Rgba{255, 255, 255, 255}));
}

class SpriteShaderPixels : public RenderGroupPixels {
protected:
    Sprite* addSprite() {
        png_ = "/tmp/sprite-shader-" + std::to_string(::getpid()) + ".png";
        savePng(png_, std::vector<std::uint8_t>(4 * 4 * 4, 255), 4, 4);
        return addSpriteOf(png_);
    }
    // White, 40 x 40 over 12..52 x 4..44.
    Sprite* addLargeSprite() {
        Sprite* sprite = addSprite();
        if (!sprite) return nullptr;
        sprite->setPosition(32, 24);
        sprite->setScale(10);
        return sprite;
    }
    void TearDown() override {
        RenderGroupPixels::TearDown();
        if (!png_.empty()) std::remove(png_.c_str());
    }
    std::string png_;
};

TEST_F(SpriteShaderPixels, GradientCornersShowOnScreenUntilAColourReplacesThem) {
    Sprite* sprite = addLargeSprite();
    ASSERT_NE(sprite, nullptr);
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), black(0, 0, 0, 255);
    sprite->setGradualChangeColor(red, green, blue, black);
    drawFrames();
    // Near each corner its own colour dominates (channel 0 red, 1 green, 2 blue; -1 dark).
    for (const auto& [x, y, channel] : {std::tuple{13, 5, 0}, {50, 5, 1}, {13, 42, 2}, {50, 42, -1}}) {
        const Pixel p = readPixel(x, y);
        const int value[3] = {p.r, p.g, p.b};
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(i == channel ? value[i] > 225 : value[i] < 30) << x << "," << y;
    }

    sprite->setColor(Color3B(0, 255, 0));
    drawFrames();
    EXPECT_FALSE(sprite->getGradualChangeColor()->enabled);
    EXPECT_EQ(readPixel(13, 5), kGreen);
    EXPECT_EQ(readPixel(50, 42), kGreen);
}

TEST_F(SpriteShaderPixels, AHalfTransparentSpriteBlendsWithWhatLiesBelow) {
    scene_->addChild(layer(kRed, 0, 0, 64, 48));
    Sprite* sprite = addLargeSprite();
    ASSERT_NE(sprite, nullptr);
    sprite->setOpacity(128);
    drawFrames();
    // White at half opacity over red: red stays full, green and blue come out at half.
    const Pixel p = readPixel(32, 24);
    EXPECT_GT(p.r, 250);
    EXPECT_NEAR(p.g, 128, 3);
    EXPECT_NEAR(p.b, 128, 3);
}

// A render-texture pass draws a copy of the triangles: the twin's gradient colours it.
TEST_F(SpriteShaderPixels, ARenderTargetPassCopyTakesTheGradientCorners) {
    Sprite* sprite = addLargeSprite();
    ASSERT_NE(sprite, nullptr);
    const Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255);
    sprite->setGradualChangeColor(red, red, blue, blue);
    drawFrames();
    setRenderTargetActive(true);
    drawFrames();
    setRenderTargetActive(false);
    const Pixel bottom = readPixel(32, 5), top = readPixel(32, 42);
    EXPECT_GT(bottom.r, 230);
    EXPECT_LT(bottom.b, 30);
    EXPECT_GT(top.b, 230);
    EXPECT_LT(top.r, 30);
}

TEST_F(SpriteShaderPixels, ShaderKindThreeSwitchesToTheAlphaTestProgram) {
    Sprite* sprite = addSprite();
    ASSERT_NE(sprite, nullptr);
    drawFrames();
    GLProgram* plain = twinProgram(sprite);
    ASSERT_NE(plain, nullptr);
    setNodeShaderKind(sprite, 2);
    drawFrames();
    EXPECT_EQ(twinProgram(sprite), plain);
    setNodeShaderKind(sprite, kShaderKindAlphaTest);
    setNodeShaderKind(scene_, kShaderKindAlphaTest);  // not a sprite: nothing
    drawFrames();
    EXPECT_EQ(twinProgram(sprite), cachedProgram(program_key::kPositionTextureColorAlphaTestNoMV));
}

TEST_F(SpriteShaderPixels, ShaderStatesTradeProgramStatesWithTheTwin) {
    Sprite* sprite = addSprite();
    ASSERT_NE(sprite, nullptr);
    drawFrames();
    auto* reader = new ShaderState();
    getSpriteShaderState(sprite, reader);
    drawFrames();
    GLProgramState* twinState = nullptr;
    onRenderThread([&] { twinState = sprite->getProxy()->getGLProgramState(); });
    onRenderThread([&] { EXPECT_EQ(reader->getProgramState(), twinState); });

    // A shader state without a program state empties the twin's; reading it back then leaves
    // the reader with none, never with the state it gave up.
    auto* blank = new ShaderState();
    setSpriteShaderStateToProxy(sprite, blank);
    getSpriteShaderState(sprite, reader);
    drawFrames();
    onRenderThread([&] {
        EXPECT_EQ(sprite->getProxy()->getGLProgramState(), nullptr);
        EXPECT_EQ(reader->getProgramState(), nullptr);
    });
    getSpriteShaderState(sprite, nullptr);
    reader->release();
    blank->release();
    drawFrames();
}

}  // namespace
}  // namespace engine::testing

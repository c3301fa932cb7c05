// Shader sprites: palette lookup through an IGS image set, T-colour against the Part's formula,
// repeat, and the effect resets of the sprite's own setters.
#include <array>
#include <cstring>

#include "ShaderSpritePixels.h"
#include "engine/renderer/TColorManager.h"
#include "engine/renderer/TColorMatrices.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "palimage/Images.h"
#include "palimage/ImagesRes.h"
#include "tests/palimage/IgsFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Writes an 8 x 8 image filled with one colour, 4 bytes per pixel and 256 bytes in all, and
// returns the path so that the call can be nested in the one that loads the image.
std::string solidPng(const std::string& path, Pixel p) {
    std::vector<std::uint8_t> pixels(8 * 8 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = p.r, pixels[i + 1] = p.g, pixels[i + 2] = p.b, pixels[i + 3] = p.a;
    savePng(path, pixels, 8, 8);
    return path;
}

// A palette-only resource whose entry 37 is (10, 200, 30), the rest black.
CImagesRes* paletteWithEntry37() {
    // The object comes back with the reference that new gave it, so the caller has to release it.
    // The load is checked with EXPECT because ASSERT needs a function that returns void.
    IgsBuilder b;
    b.tag = "T0";
    b.palette.assign(768, 0);
    // Three bytes per entry put entry 37 at bytes 111 to 113; the 768 bytes hold 256 entries.
    b.palette[37 * 3 + 0] = 30, b.palette[37 * 3 + 1] = 200, b.palette[37 * 3 + 2] = 10;  // stored B, G, R
    b.lines = {{0x81, 0}};
    const auto bytes = b.bytes();
    auto* res = new CImagesRes();
    EXPECT_TRUE(res->Load(bytes.data(), bytes.size(), "pal37.igs", ""));
    return res;
}

TEST_F(ShaderSpritePixels, PaletteLookupReadsTheImageSetsPaletteAtTheIndex) {
    // Red 0x25 = 37: column 5, row 2 of the 16 x 16 palette.
    ShaderSprite* sprite = addShaderSprite(solidPng(folder_.path() + "/index37.png", {37, 0, 0, 255}));
    ASSERT_NE(sprite, nullptr);
    CImagesRes* res = paletteWithEntry37();
    ASSERT_TRUE(sprite->setPalWithImageRes(res));
    const MaterialPalState* pal = sprite->peekMaterialObj()->palStateIfAny();
    // Each link is checked before the line below follows it. The address taken there is kept for
    // comparing with the image set after the second call.
    ASSERT_TRUE(pal && pal->palProject && pal->palProject->current);
    CImages* images = pal->palProject->current;
    // The same resource again reuses the image set made the first time.
    ASSERT_TRUE(sprite->setPalWithImageRes(res));
    EXPECT_EQ(sprite->peekMaterialObj()->palStateIfAny()->palProject->current, images);
    EXPECT_EQ(sprite->peekMaterialObj()->palStateIfAny()->palProject->images.size(), 1u);
    drawFrames(3);
    EXPECT_TRUE(near(centre(), {10, 200, 30, 255}));

    // Null takes the palette away: the index texture shows again.
    EXPECT_TRUE(sprite->setPalWithImageRes(nullptr));
    drawFrames(3);
    EXPECT_TRUE(near(centre(), {37, 0, 0, 255}));
    res->release();
}

TEST_F(ShaderSpritePixels, PaletteProjectsWaitForAProjectAndFailWithTheirLines) {
    ShaderSprite* sprite = addShaderSprite(solid_);
    ASSERT_NE(sprite, nullptr);
    CapturedErrors errors;
    // Grey first gives the sprite a material to peek at and an effect whose survival proves that
    // the failed call left the flags alone.
    sprite->setGrey(true);
    EXPECT_FALSE(sprite->setZQ2DPalProject({1, 2}));
    EXPECT_TRUE(errors.contains("ERROR: setZQ2DPalProject not exist PalProject, should load it first!"));
    EXPECT_EQ(sprite->peekMaterialObj()->flags(), kEffectNone | kEffectGrey);  // nothing changed
    EXPECT_FALSE(sprite->loadZQ2DPalProject("absent.pal", "pack"));
    EXPECT_TRUE(errors.contains("ERROR: Failed to Load CPalProjectRes:absent.pal, package:pack"));
    EXPECT_FALSE(sprite->setIgsPalShader(nullptr));
    EXPECT_TRUE(errors.contains("ERROR: setIgsPalShader failed!"));
}

// The T-colour formula on the CPU: mask (1, 0, 0, 1) without mask texture.
Pixel tcolorReference(const TColorMatrices& raw, Pixel in) {
    // Works on the converted matrices, not the raw ones. Each output channel has its own 4 x 4
    // matrix, which the mask first reduces to four weights; those weights are then applied to the
    // input colour.
    const TColorMatrices m = convertTColorMatrices(raw);
    const float mask[4] = {1, 0, 0, 1};
    float t[3][4];
    for (int k = 0; k < 3; ++k)
        for (int row = 0; row < 4; ++row) {
            t[k][row] = 0;
            // The matrices are indexed by column. With this mask columns 0 and 3 count, so weight
            // row is element row plus element 12 + row.
            for (int col = 0; col < 4; ++col) t[k][row] += m.matrix[k][col * 4 + row] * mask[col];
        }
    const float c[4] = {in.r / 255.0f, in.g / 255.0f, in.b / 255.0f, in.a / 255.0f};
    auto channel = [&](int k) {
        // The fourth weight multiplies the channel's own input c[k], not alpha: for green that is
        // t[1][3] * c[1].
        const float v = t[k][0] * c[0] + t[k][1] * c[1] + t[k][2] * c[2] + t[k][3] * c[k];
        // Clamping has to come before the cast, since a byte would wrap: 300 would turn into 44.
        return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {channel(0), channel(1), channel(2), in.a};
}

TEST_F(ShaderSpritePixels, TColorRecoloursByTheEntrysMatrices) {
    TColorManager* manager = TColorManager::getInstance();
    manager->addTColorSprite("hero", "", "hero.cfg");
    std::array<float, 36> values{};
    // Gives values from 0 to 0.25, starting 0, 0.175, 0.075, 0.25. They repeat after eleven
    // entries, so neighbouring coefficients differ and a mixed-up index tends to show in the
    // result.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = float((i * 7) % 11) / 40.0f;
    // The key spells out the three numbers that setTColor gets below; the two have to match for
    // the entry to be found.
    ASSERT_TRUE(manager->addColor("hero", "1,2,3", values));
    ShaderSprite* sprite = addShaderSprite(solid_);
    ASSERT_NE(sprite, nullptr);
    sprite->setTColor("hero", 1, 2, 3);
    ASSERT_TRUE(sprite->peekMaterialObj()->flags() & kEffectTColor);
    const Pixel expected = tcolorReference(manager->getTColor("hero")->getColorMatrices("1,2,3"), kBase);
    drawFrames(3);
    EXPECT_TRUE(near(centre(), expected, 3));
    // Without this check an effect that did nothing could pass, if the matrices happened to map
    // the base colour to itself.
    EXPECT_FALSE(near(centre(), kBase, 3)) << "the entry must change the colour";
}

TEST_F(ShaderSpritePixels, RepeatTilesTheFrameRectangleOverTheQuad) {
    Texture2D* texture = TextureCache::getInstance()->addImage(quadrants_);
    ASSERT_NE(texture, nullptr);
    // The blue top-left quadrant.
    ShaderSprite* sprite = ShaderSprite::createWithTextureAndRect(texture, Rect(0, 0, 4, 4), false);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(32, 24);
    sprite->setScale(4);
    scene_->addChild(sprite);
    // The repeat is set while the 4 x 4 rectangle is current, and that stays the tile when the
    // texture rectangle changes later. Swapping the two calls would test something else.
    sprite->setRepeat(true, 2);
    drawFrames(3);
    EXPECT_TRUE(near(readPixel(28, 20), kBlue));
    // The quad grows to the whole texture while the repeat still tiles the 4 x 4 rectangle.
    sprite->setTextureRect(Rect(0, 0, 8, 8));
    drawFrames(3);
    // At scale 4 the 8 x 8 quad covers 32 x 32 pixels, and the points lie 24 apart, one in each
    // quarter. A plain stretch of the texture would show blue in one of them.
    for (auto [x, y] : {std::pair{20, 12}, {44, 12}, {20, 36}, {44, 36}}) EXPECT_TRUE(near(readPixel(x, y), kBlue)) << x << "," << y;
}

// One sprite goes through all the steps up to the plain one at the end, so each block starts from
// the flags the previous one left. Moving or removing a step changes what the later ones expect.
TEST_F(ShaderSpritePixels, TheSpritesSettersResetTheEffectsTheyDoNotKeep) {
    ShaderSprite* sprite = addShaderSprite(solid_);
    ASSERT_NE(sprite, nullptr);
    // Light 0 on a lit sprite: the reset brings the neutral level back, so the light stays on at 0.
    sprite->setLight(4);
    sprite->setLight(0);
    MaterialObj2D* m = sprite->peekMaterialObj();
    EXPECT_EQ(m->effects().light, 0);
    EXPECT_TRUE(m->isLightOn());
    // Light clears HSL; HSL clears everything else.
    sprite->setHSL(true, 10, 0, 0);
    EXPECT_EQ(m->flags(), kEffectNone | kEffectHSL);
    sprite->setLight(12);
    EXPECT_EQ(m->flags(), kEffectNone | kEffectLight);
    // Repeat keeps grey; a new type while repeating keeps everything.
    sprite->setGrey(true);
    sprite->setRepeat(true, 1);
    EXPECT_EQ(m->flags(), kEffectNone | kEffectGrey | kEffectRepeat);
    sprite->setLowColor(true);
    // Repeat is already on here, so this changes just its type, and the low colour set in between
    // survives. Turning repeat on afresh is the case tested above.
    sprite->setRepeat(true, 2);
    EXPECT_EQ(m->flags(), kEffectNone | kEffectGrey | kEffectRepeat | kEffectLowColor);
    EXPECT_EQ(m->getRepeat()[1], 2);
    // Blur compares the stored radius truncated.
    sprite->setBlur(true, 2.7f, 3.0f);
    const std::uint8_t counter = m->shaderCounter();
    // The stored 2.7 truncates to 2, which equals the requested 2.0, so the call is ignored: the
    // counter stands still and the radius remains 2.7.
    sprite->setBlur(true, 2.0f, 3.0f);
    EXPECT_EQ(m->shaderCounter(), counter);
    EXPECT_FLOAT_EQ(m->effects().blurRadius, 2.7f);
    // The same material again changes nothing.
    sprite->getMaterialObj();
    // Read after getMaterialObj, so that whatever that call does to the sharing is not counted
    // against setMaterialObj.
    const std::uint8_t sharing = sprite->materialSharing();
    sprite->setMaterialObj(m);
    EXPECT_EQ(sprite->materialSharing(), sharing);
    EXPECT_EQ(m->shaderCounter(), counter);
    // Without material the getters answer the plain state and create nothing.
    ShaderSprite* plain = addShaderSprite(solid_);
    EXPECT_FALSE(plain->isGrey());
    EXPECT_EQ(plain->getHSL(), (std::array<int32_t, 4>{0, 0, 0, 0}));
    // Checked after the getters, because they are the calls that might have created a material.
    EXPECT_EQ(plain->peekMaterialObj(), nullptr);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(ShaderSpritePixels, ACustomShaderDrawsWithTheShaderStatesOwnProgram) {
    // Neither shader reads a texture, so the colour on screen can come from nowhere but u_paint.
    ShaderState* shader = ShaderState::createWithByteArrays(
        "attribute vec4 a_position;\nvoid main() { gl_Position = CC_PMatrix * a_position; }\n",
        "uniform vec4 u_paint;\nvoid main() { gl_FragColor = u_paint; }\n", "", "", false, false);
    // Keeps the shader alive after the sprite lets go of it below; the release at the end balances
    // this.
    shader->retain();
    onRenderThread([&] { shader->getProgramState()->setUniformVec4("u_paint", 0.2f, 0.4f, 0.6f, 1.0f); });
    ShaderSprite* sprite = addShaderSprite(solid_);
    ASSERT_NE(sprite, nullptr);
    sprite->setCustomEffect(shader, true);
    drawFrames(3);
    // The uniform times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
    EXPECT_TRUE(near(centre(), {51, 102, 153, 255}));
    sprite->setCustomEffect(nullptr, false);
    drawFrames(3);
    EXPECT_TRUE(near(centre(), kBase));
    shader->release();
}

TEST_F(ShaderSpritePixels, AUniformSourceFeedsTheCustomCodesUniforms) {
    ShaderCodeContainer::addShaderCodesToCache("TINT", "", "", "uniform vec4 u_tint;\n", "outColor.rgb = u_tint.rgb;\n",
                                               nullptr);
    auto* source = new ShaderState();
    // This state has no program of its own to draw with; it just carries the value for u_tint, the
    // name that the custom code declares.
    source->initWithEmptyProgram();
    onRenderThread([&] { source->getProgramState()->setUniformVec4("u_tint", 0.0f, 0.8f, 0.4f, 1.0f); });
    ShaderSprite* sprite = addShaderSprite(solid_);
    ASSERT_NE(sprite, nullptr);
    sprite->setCustomShaderCode("TINT");
    sprite->transferShaderStateUniforms(source);
    drawFrames(3);
    // 0.8 * 255 is 204 and 0.4 * 255 is 102. The snippet writes rgb alone, so the alpha is not
    // taken from the tint.
    EXPECT_TRUE(near(centre(), {0, 204, 102, 255}));
    source->release();
    // Empties the whole cache, so that TINT does not carry over into other tests.
    ShaderCodeContainer::clearCache();
}

TEST_F(ShaderSpritePixels, InstancedDrawingRepeatsTheQuadPerMatrix) {
    ShaderSprite* sprite = addShaderSprite(solid_);
    ASSERT_NE(sprite, nullptr);
    drawFrames(2);
    // The baseline: this pixel is outside the sprite until the instance matrix adds a copy there.
    EXPECT_EQ(readPixel(10, 24), kBlack);
    sprite->setInstanceRender(true);
    sprite->updateInstanceMatrices({Mat4::translation(-6, 0, 0)}, true);  // 24 pixels to the left at scale 4
    drawFrames(3);
    // Shifted by 24 pixels, the copy shows at x = 10 what the sprite has at x = 34.
    EXPECT_TRUE(near(readPixel(10, 24), kBase));
    // The matrix adds a quad and does not move the first one, so the centre is still painted.
    EXPECT_TRUE(near(centre(), kBase));
    EXPECT_NE(sprite->peekMaterialObj(), nullptr) << "an instanced plain material is kept";
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(ShaderSpritePixels, AnETCTextureHalvesTheSpriteAndLeavingItClearsTheEffects) {
    Texture2D* etc = TextureCache::getInstance()->addImage(std::string(ZQ_TEST_DATA) + "/image/etc1_7x3.pkm");
    ASSERT_NE(etc, nullptr);
    // Known only once the texture is loaded; without ETC support in the GL there is no halved
    // sprite to test.
    if (!etc->isETC()) GTEST_SKIP() << "this GL decodes ETC1 on the CPU";
    ShaderSprite* sprite = ShaderSprite::createWithTexture(etc);
    ASSERT_NE(sprite, nullptr);
    // The image is 7 x 3, and half of its height is 1.5.
    EXPECT_EQ(sprite->getContentSize(), Size(7, 1.5f));  // the alpha is the lower half
    scene_->addChild(sprite);
    sprite->setGrey(true);
    drawFrames(2);
    // Grey was set while the ETC texture was in use, so the flags checked next show that changing
    // to a plain texture dropped it.
    sprite->setTexture(TextureCache::getInstance()->addImage(solid_));
    EXPECT_EQ(sprite->peekMaterialObj()->flags(), kEffectNone);
}

}  // namespace
}  // namespace engine::testing

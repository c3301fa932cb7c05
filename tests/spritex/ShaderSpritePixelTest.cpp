// Shader sprites on screen: each effect's pixels read back from the real render thread, material
// chains drawing twice, plain materials dropped, and every variant compiling on this GL.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "spritex/MaterialShaderVariant.h"
#include "ShaderSpritePixels.h"

namespace engine::testing {
namespace {

// One row of the effect table. The member apply is a plain function pointer, so the lambdas in the
// rows must not capture anything.
struct EffectCase {
    const char* name;
    void (*apply)(ShaderSprite&);
    Pixel expected;
};

// The expected colours follow from a base texel of (200, 100, 50). Light scales by level / 8, so
// 16 doubles it to (400, 200, 100) and red clamps to 255. Desaturating leaves the HSL lightness,
// (200 + 50) / 2 = 125. Low colour rounds each channel to a multiple of 51, giving (204, 102, 51),
// and grey taken from that is 120 instead of 118, which tells the last two rows apart.
TEST_F(ShaderSpritePixels, EachEffectShadesTheQuadAsItSays) {
    const EffectCase cases[] = {
        {"none", [](ShaderSprite&) {}, kBase},
        {"grey", [](ShaderSprite& s) { s.setGrey(true); }, {118, 118, 118, 255}},
        {"light 0", [](ShaderSprite& s) { s.setLight(0); }, {0, 0, 0, 255}},
        {"light 8", [](ShaderSprite& s) { s.setLight(8); }, kBase},
        {"light 16", [](ShaderSprite& s) { s.setLight(16); }, {255, 200, 100, 255}},
        {"hsl desaturated", [](ShaderSprite& s) { s.setHSL(true, 0, -100, 0); }, {125, 125, 125, 255}},
        {"hsl hue 180", [](ShaderSprite& s) { s.setHSL(true, 180, 0, 0); }, {50, 150, 200, 255}},
        {"hsl bright", [](ShaderSprite& s) { s.setHSL(true, 0, 0, 100); }, {255, 255, 255, 255}},
        {"hsl dark", [](ShaderSprite& s) { s.setHSL(true, 0, 0, -100); }, {0, 0, 0, 255}},
        {"low colour", [](ShaderSprite& s) { s.setLowColor(true); }, {204, 102, 51, 255}},
        {"simple palette", [](ShaderSprite& s) { s.setSimplePal(true, {0, 0, 1, 0, 1, 0, 1, 0, 0}); },
         {50, 100, 200, 255}},
        // The sprite's grey keeps only T-colour; the material's own setter keeps low colour.
        {"grey alone after low colour", [](ShaderSprite& s) { s.setLowColor(true), s.setGrey(true); },
         {118, 118, 118, 255}},
        {"low colour then grey",
         [](ShaderSprite& s) { s.setLowColor(true), s.getOrCreateMaterialObj()->setGrey(true); },
         {120, 120, 120, 255}},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderSprite* sprite = addShaderSprite(solid_);
        ASSERT_NE(sprite, nullptr);
        c.apply(*sprite);
        drawFrames(3);
        EXPECT_TRUE(near(centre(), c.expected));
        // A point outside the quad must keep the background, so an effect that fills more than the
        // sprite's own area fails here.
        EXPECT_EQ(readPixel(10, 24), kBlack);
        // The scene is shared by all rows: a sprite left behind would still be drawn at the centre
        // while the next row is measured.
        sprite->removeFromParent();
    }
}

// The sharp reading is compared exactly with pure red first, so green or blue found at the same
// pixel later can only have come from neighbouring texels.
TEST_F(ShaderSpritePixels, BlurMixesNeighbouringTexelsAndReplacesHSL) {
    ShaderSprite* sprite = addShaderSprite(quadrants_);
    ASSERT_NE(sprite, nullptr);
    drawFrames(3);
    const Pixel sharp = readPixel(26, 18);  // the red quadrant, 1.5 texels from its edges
    EXPECT_EQ(sharp, kRed);
    sprite->setBlur(true, 2.5f, 3.0f);
    drawFrames(3);
    const Pixel blurred = readPixel(26, 18);
    EXPECT_GT(blurred.g, 20) << "green and white from across the edges";
    EXPECT_GT(blurred.b, 20);
    EXPECT_GT(blurred.r, 100);
    // Blur samples afresh: an HSL change before it does not show.
    sprite->getMaterialObj()->setHSL(true, 0, 0, -100);
    // Lightness -100 turns the quad black in the effect table, so an unchanged picture shows that
    // blur discards the HSL result.
    drawFrames(3);
    EXPECT_TRUE(near(readPixel(26, 18), blurred, 3));
}

// The second pass is added to the first: grey 118 plus the texel (200, 100, 50) gives (318, 218,
// 168), with red clamped to 255. With light 0 the second pass adds black, and the grey of the
// first remains.
TEST_F(ShaderSpritePixels, AChainOfTwoMaterialsDrawsTheQuadTwice) {
    ShaderSprite* sprite = addShaderSprite(solid_);
    ASSERT_NE(sprite, nullptr);
    sprite->setGrey(true);
    MaterialObj2D* second = MaterialObj2D::create();
    second->setBlendFunc(1, 1);  // adds the plain texel on top of the grey pass
    sprite->getMaterialObj()->setNextMaterialObj(second);
    drawFrames(3);
    EXPECT_TRUE(near(centre(), {255, 218, 168, 255}, 3));

    // A change of only the second material re-posts both: the head stays grey.
    second->setLight(0);
    drawFrames(3);
    EXPECT_TRUE(near(centre(), {118, 118, 118, 255}, 3));
}

TEST_F(ShaderSpritePixels, APlainPrivateMaterialIsDroppedAndTheSpriteDrawsPlain) {
    ShaderSprite* sprite = addShaderSprite(solid_);
    ASSERT_NE(sprite, nullptr);
    sprite->setGrey(true);
    drawFrames(3);
    EXPECT_TRUE(near(centre(), {118, 118, 118, 255}));
    sprite->setGrey(false);
    // Turning the last effect off leaves the material in place; it goes only in the frames that
    // follow. The test peeks because getMaterialObj() itself drops a material without effects,
    // which would spoil the check.
    ASSERT_NE(sprite->peekMaterialObj(), nullptr);
    drawFrames(3);
    EXPECT_EQ(sprite->peekMaterialObj(), nullptr);
    EXPECT_TRUE(near(centre(), kBase));
    // Compares program pointers: the sprite must be back on the cached plain program itself, not
    // on a variant that merely looks the same.
    EXPECT_EQ(twinProgram(sprite), cachedProgram(program_key::kPositionTextureColor_noMVP));

    // A material set from outside stays even when plain.
    MaterialObj2D* shared = MaterialObj2D::create();
    sprite->setMaterialObj(shared);
    drawFrames(2);
    EXPECT_EQ(sprite->peekMaterialObj(), shared);
    EXPECT_EQ(sprite->materialSharing(), 2);
    EXPECT_TRUE(near(centre(), kBase));
}

TEST_F(ShaderSpritePixels, CustomCodeFromTheCodeCacheJoinsTheVariant) {
    ShaderCodeContainer::addShaderCodesToCache("SWAP_RB", "", "", "", "outColor.rgb = outColor.bgr;\n", nullptr);
    ShaderSprite* sprite = addShaderSprite(solid_);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->setCustomShaderCode("SWAP_RB"));
    sprite->setGrey(false);
    drawFrames(3);
    // Swapping red and blue turns (200, 100, 50) into (50, 100, 200).
    EXPECT_TRUE(near(centre(), {50, 100, 200, 255}));
    // The custom code's name is appended to the base program's key, with no effect part between
    // them as no effect is on.
    EXPECT_NE(cachedProgram("ShaderPositionTextureColor_noMVPSWAP_RB"), nullptr);

    // An update of the container rebuilds the program under the same key.
    ShaderCodeContainer::addShaderCodesToCache("SWAP_RB", "", "", "", "outColor.rgb = outColor.grb;\n", nullptr);
    // Replacing the cached code names no material, so the sprite's material is marked dirty by
    // hand to be posted again. The new swizzle grb then gives (100, 200, 50).
    sprite->getMaterialObj()->setDirty(true);
    drawFrames(3);
    EXPECT_TRUE(near(centre(), {100, 200, 50, 255}));
    // The code cache is static and outlives the fixture, so SWAP_RB would still be there for later
    // tests.
    ShaderCodeContainer::clearCache();
}

// Every single effect and the combinations that share code paths compile and link here.
TEST_F(ShaderSpritePixels, EveryVariantCompilesAndLinks) {
    const std::uint32_t singles[] = {kEffectGrey,       kEffectLight,    kEffectHSL,        kEffectBlur,
                                     kEffectRepeat,     kEffectTColor,   kEffectPalProject, kEffectLowColor,
                                     kEffectSimplePal};
    std::vector<std::uint32_t> sets(std::begin(singles), std::end(singles));
    sets.push_back(kEffectGrey | kEffectLight | kEffectHSL | kEffectBlur | kEffectLowColor | kEffectSimplePal);
    sets.push_back(kEffectTColor | kEffectSimplePal | kEffectLowColor | kEffectGrey);
    sets.push_back(kEffectRepeat | kEffectBlur | kEffectHSL);
    sets.push_back(kEffectPalProject | kEffectLowColor | kEffectLight);
    sets.push_back(kEffectRepeat | kEffectPalProject | kEffectTColor | kEffectLight | kEffectGrey);
    int built = 0, tried = 0;
    // Bit 0 of texture selects etc and bit 1 turns premultiplied off, so 0 to 3 cover the four
    // pairs. With both values of revert, the 14 sets make 14 * 4 * 2 = 112 programs.
    for (std::uint32_t set : sets)
        for (int texture = 0; texture < 4; ++texture)
            for (bool revert : {false, true}) {
                MaterialVariantInput in;
                in.flags = set | kEffectNone;
                in.etc = texture & 1;
                in.premultiplied = !(texture & 2);
                in.revertAlpha = revert;
                const MaterialSources sources = assembleMaterialSources(in);
                ++tried;
                // Compiling needs the GL context, hence the render thread. The lambda holds
                // sources, in and built by reference, so it has to finish within this iteration.
                onRenderThread([&] {
                    if (GLProgram::createWithByteArrays(sources.vertex.c_str(), sources.fragment.c_str()))
                        ++built;
                    else
                        ADD_FAILURE() << materialVariantKey(in) << "\n" << sources.fragment;
                });
            }
    EXPECT_EQ(built, tried);
}

}  // namespace
}  // namespace engine::testing

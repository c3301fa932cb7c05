// Material programs drawn on the real render thread: a hand-made quad with the program state the
// assembly returns, its uniforms filled as the mesh twin would, compared at sample pixels with
// the formulas evaluated on the CPU.
#include <cmath>

#include "engine/base/Configuration.h"
#include "engine/renderer/TextureCube.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/engine/renderer/MaterialDrawSupport.h"

namespace engine {
namespace {

using testing::MaterialDrawTest;
using testing::near;
using testing::quadAt;

class MaterialPixelsTest : public MaterialDrawTest {
protected:
    // A pass that shows its albedo colour: no texture needed.
    MaterialHolderRT* colourHolder(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        MaterialHolderRT* h = holder();
        h->params.albedoUseModelTex = 0;
        h->params.albedoColor = {r, g, b, 255};
        return h;
    }
};

TEST_F(MaterialPixelsTest, AlbedoColourTextureAndAlphaTest) {
    GLProgramState* colour = build(kMaterialPositionTexture, nullptr, colourHolder(200, 100, 50));
    draw(colour, quadAt(-1, -1, 1, 1));
    EXPECT_TRUE(near(pixelAt(0, 0), 200 / 255.f, 100 / 255.f, 50 / 255.f));

    // Left texel red, right green; the albedo colour scales it.
    MaterialHolderRT* textured = holder();
    MaterialHolderRT::replace(textured->albedo, texture(2, 1, {255, 0, 0, 255, 0, 255, 0, 255}));
    textured->params.albedoColor = {255, 128, 255, 255};
    draw(build(kMaterialPositionTexture, nullptr, textured), quadAt(-1, -1, 1, 1));
    EXPECT_TRUE(near(pixelAt(-0.5f, 0), 1, 0, 0));
    EXPECT_TRUE(near(pixelAt(0.5f, 0), 0, 128 / 255.f, 0));

    // Alpha 200 is below the 0.96 threshold: that half keeps the clear colour.
    MaterialHolderRT* tested = holder();
    MaterialHolderRT::replace(tested->albedo, texture(2, 1, {0, 0, 255, 200, 0, 0, 255, 255}));
    tested->params.alphaTest = 1;
    draw(build(kMaterialPositionTexture, nullptr, tested), quadAt(-1, -1, 1, 1));
    EXPECT_TRUE(near(pixelAt(-0.5f, 0), 0, 0, 0));
    EXPECT_TRUE(near(pixelAt(0.5f, 0), 0, 0, 1));
}

TEST_F(MaterialPixelsTest, FogEquationsAndUnknownEquationMeansNoFog) {
    struct Case {
        int equation;
        float expected;
    };
    // Depth 0.5: linear from 0 to 1, exp(-60 x 0.5 x 0.01), exp(-(0.3)^2); 7 is no equation.
    const Case cases[] = {{0, 0.5f}, {1, std::exp(-0.3f)}, {2, std::exp(-0.09f)}, {7, 1.0f}};
    for (const Case& c : cases) {
        MaterialHolderRT* h = colourHolder(255, 0, 0);
        h->params.fog = 1;
        MeshEffectSettings settings;
        GLProgramState* state = build(kMaterialPositionTexture, &settings, h);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(settings.usesFog, 1);
        onRenderThread([&] {
            state->setUniformVec3("u_fogColor", 0, 0, 1);
            state->setUniformInt("u_fogEquation", c.equation);
            state->setUniformFloat("u_fogStart", 0);
            state->setUniformFloat("u_fogEnd", 1);
            state->setUniformFloat("u_fogDensity", 60);
        });
        draw(state, quadAt(-1, -1, 1, 1, 0.5f));
        EXPECT_TRUE(near(pixelAt(0, 0), c.expected, 0, 1 - c.expected)) << "equation " << c.equation;
    }
}

TEST_F(MaterialPixelsTest, ACubeEnvironmentMapShowsTheFaceTheViewReflectsTo) {
    // One colour per face: +X, -X, +Y, -Y, +Z, -Z.
    const unsigned colours[6] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFF00FF, 0x00FFFFFF, 0xFF00FFFF};
    testing::TempFolder folder;
    CubeFacePaths faces;
    for (int i = 0; i < 6; ++i) faces[i] = testing::writeSolidPng(folder, "f" + std::to_string(i) + ".png", 2, 2, colours[i]);
    TextureCube* cube = TextureCube::create(faces);
    ASSERT_NE(cube, nullptr);
    cube->retain();
    // The view looks down -z; a normal turned towards +x or -y reflects it there.
    struct Case {
        std::array<float, 3> normal;
        int face;
    };
    const float h = std::sqrt(0.5f);
    for (const Case& c : {Case{{0, 0, 1}, 4}, Case{{h, 0, h}, 0}, Case{{0, -h, h}, 3}}) {
        SCOPED_TRACE(c.face);
        MeshEffectSettings settings;
        settings.lightMask = MeshEffectSettings::packLights(1, 0, 0);
        MaterialHolderRT* mirror = colourHolder(0, 0, 0);
        mirror->params.hasEnvMap = 1, mirror->typeFlags |= MaterialHolderRT::kTypeEnvMap;  // as the send marks it
        mirror->params.envMix = 1.0f;
        onRenderThread([&] { MaterialHolderRT::replace(mirror->envCube, cube->getProxy()); });
        GLProgramState* state = build(kMaterialPositionNormalTexture, &settings, mirror);
        ASSERT_NE(state, nullptr);
        // Full ambient light (the lit colour is the environment's own) and a far eye on +z.
        onRenderThread([&] {
            state->setUniformVec3("u_AmbientLightSourceColor", 1, 1, 1);
            state->setUniformVec3("u_eyeWorldPos", 0, 0, 1000);
        });
        draw(state, quadAt(-1, -1, 1, 1, 0.0f, c.normal));
        const unsigned want = colours[c.face];
        EXPECT_TRUE(near(pixelAt(0, 0), (want >> 24) / 255.0f, ((want >> 16) & 0xFF) / 255.0f, ((want >> 8) & 0xFF) / 255.0f));
    }
    cube->release();
}

TEST_F(MaterialPixelsTest, DirectionalPointAndSpotLambert) {
    const float ambient = 0.1f;
    auto lit = [&](unsigned lights) {
        MeshEffectSettings settings;
        settings.lightMask = lights;
        GLProgramState* state = build(kMaterialPositionNormalTexture, &settings, colourHolder(255, 255, 255));
        EXPECT_NE(state, nullptr);
        if (state) onRenderThread([&] { state->setUniformVec3("u_AmbientLightSourceColor", ambient, ambient, ambient); });
        return state;
    };

    GLProgramState* directional = lit(MeshEffectSettings::packLights(1, 0, 0));
    onRenderThread([&] {
        directional->setUniformVec3("u_DirLightSourceColor", 1, 0.5f, 0.25f);
        directional->setUniformVec3("u_DirLightSourceDirection", 0, -0.6f, -0.8f);
    });
    draw(directional, quadAt(-1, -1, 1, 1));
    EXPECT_TRUE(near(pixelAt(0, 0), ambient + 0.8f, ambient + 0.4f, ambient + 0.2f));

    // Point light at (0, 0, 1) with range inverse 0.5; the pixel sees (-x, -y, 1).
    GLProgramState* point = lit(MeshEffectSettings::packLights(0, 1, 0));
    onRenderThread([&] {
        point->setUniformVec3("u_PointLightSourcePosition", 0, 0, 1);
        point->setUniformVec3("u_PointLightSourceColor", 1, 1, 1);
        point->setUniformFloat("u_PointLightSourceRangeInverse", 0.5f);
    });
    draw(point, quadAt(-1, -1, 1, 1));
    for (auto [x, y] : {std::array<float, 2>{0.5f, 0.25f}, {-0.75f, -0.5f}}) {
        const auto c = centreOf(x, y);
        const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + 1);
        const float attenuation = std::clamp(1 - length * length * 0.25f, 0.0f, 1.0f);
        const float value = ambient + attenuation / length;
        EXPECT_TRUE(near(pixelAt(x, y), value, value, value)) << x << "," << y;
    }

    // Spot light at (0, 0, 1) looking down -z, inner cosine 0.95, outer 0.85.
    GLProgramState* spot = lit(MeshEffectSettings::packLights(0, 0, 1));
    onRenderThread([&] {
        spot->setUniformVec3("u_SpotLightSourcePosition", 0, 0, 1);
        spot->setUniformVec3("u_SpotLightSourceColor", 1, 1, 1);
        spot->setUniformVec3("u_SpotLightSourceDirection", 0, 0, -1);
        spot->setUniformFloat("u_SpotLightSourceInnerAngleCos", 0.95f);
        spot->setUniformFloat("u_SpotLightSourceOuterAngleCos", 0.85f);
        spot->setUniformFloat("u_SpotLightSourceRangeInverse", 0.5f);
    });
    draw(spot, quadAt(-1, -1, 1, 1));
    for (auto [x, y] : {std::array<float, 2>{0, 0}, {0.45f, 0.2f}, {0.9f, 0.9f}}) {
        const auto c = centreOf(x, y);
        const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + 1);
        const float cosine = 1 / length;
        const float t = std::clamp((cosine - 0.85f) / (0.95f - 0.85f), 0.0f, 1.0f);
        const float attenuation = std::clamp((1 - length * length * 0.25f) * t * t * (3 - 2 * t), 0.0f, 1.0f);
        const float value = ambient + attenuation / length;
        EXPECT_TRUE(near(pixelAt(x, y), value, value, value)) << x << "," << y;
    }
}

// Packs a depth the way the shadow-cast pass does, as the bytes it stores.
std::array<std::uint8_t, 4> packDepth(float depth) {
    float c[4] = {depth * 16777216.0f, depth * 65536.0f, depth * 256.0f, depth};
    for (float& v : c) v -= std::floor(v);
    const float carried[4] = {c[0], c[1], c[2], c[3]};
    c[1] -= carried[0] / 256;
    c[2] -= carried[1] / 256;
    c[3] -= carried[2] / 256;
    std::array<std::uint8_t, 4> bytes{};
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255));
    return bytes;
}

float unpackDepth(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return r / 255.0f / 16777216.0f + g / 255.0f / 65536.0f + b / 255.0f / 256.0f + a / 255.0f;
}

class ShadowPixelsTest : public MaterialPixelsTest {
protected:
    void SetUp() override {
        MaterialPixelsTest::SetUp();
        // The packed-depth map: the form every driver can sample.
        Configuration::getInstance()->setSupportsDepthTexture(false);
        onRenderThread([this] { setShadowSettingsSource(&shadow_); });
    }

    // A columns x rows map of packed depths, row 0 at the bottom of the light's view (the first
    // uploaded row is at texture coordinate 0).
    Texture2DProxy* shadowMap(int columns, int rows, const std::vector<float>& depths) {
        std::vector<std::uint8_t> bytes;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const auto packed = packDepth(depths[row * columns + column]);
                bytes.insert(bytes.end(), packed.begin(), packed.end());
            }
        return texture(columns, rows, bytes);
    }

    GLProgramState* receiver(Texture2DProxy* map, float focus, float factor = 0.0f) {
        GLProgramState* state = build(kMaterialShadowPositionTexture, nullptr, colourHolder(255, 255, 255));
        EXPECT_NE(state, nullptr);
        if (!state) return nullptr;
        onRenderThread([&] {
            state->setUniformMat4("u_lightPVMMatrix", dmath::Mat4().m.data());
            state->setUniformFloat("u_shadowCamFocusLen", focus);
            state->setUniformVec3("u_shadowColor", kShadow[0], kShadow[1], kShadow[2]);
            state->setUniformFloat("u_shadowFactor", factor);
            state->setUniformTexture("u_shadowMap", map);
        });
        return state;
    }
    // shadowColour + (1 - shadowColour) x lit, per channel.
    ::testing::AssertionResult shaded(const testing::Pixel& pixel, float lit, const float* base = kShadow) {
        float c[3];
        for (int i = 0; i < 3; ++i) c[i] = base[i] + (1 - base[i]) * lit;
        return near(pixel, c[0], c[1], c[2]);
    }

    static constexpr float kShadow[3] = {0.25f, 0.5f, 0.75f};
    testing::FakeShadowSettings shadow_;
};

TEST_F(ShadowPixelsTest, PlainReceiverAndTheFadeBand) {
    // Left half of the map holds an occluder at depth 0.25, the right half nothing (0.75).
    Texture2DProxy* map = shadowMap(2, 1, {0.25f, 0.75f});
    // Depth 0 is at or before 0.8 x the focus length: full shadow.
    draw(receiver(map, 1.0f), quadAt(-1, -1, 1, 1, 0.0f));
    EXPECT_TRUE(shaded(pixelAt(-0.5f, 0), 0));
    EXPECT_TRUE(near(pixelAt(0.5f, 0), 1, 1, 1));

    // Depth 0.45 with focus 0.5 lies halfway through the band from 0.4 to 0.5.
    draw(receiver(map, 0.5f), quadAt(-1, -1, 1, 1, 0.45f));
    EXPECT_TRUE(shaded(pixelAt(-0.5f, 0), 0.5f));
    // At the focus length the map no longer matters.
    draw(receiver(map, 0.45f), quadAt(-1, -1, 1, 1, 0.45f));
    EXPECT_TRUE(near(pixelAt(-0.5f, 0), 1, 1, 1));
}

TEST_F(ShadowPixelsTest, PercentageCloserFilteringAveragesFourTaps) {
    shadow_.type = 1;
    shadow_.width = shadow_.height = 4;
    std::vector<float> depths(16, 0.75f);
    depths[0] = 0.25f;  // only the bottom-left texel shadows
    Texture2DProxy* map = shadowMap(4, 4, depths);
    draw(receiver(map, 1.0f), quadAt(-1, -1, 1, 1, 0.0f));
    // The pixel over texel (1, 1): its taps fall on texels (0, 0), (0, 2), (2, 0), (2, 2).
    EXPECT_TRUE(shaded(pixelAt(1.5f / 4 * 2 - 1, 1.5f / 4 * 2 - 1), 0.75f));
    // Over texel (2, 2) every tap is lit.
    EXPECT_TRUE(near(pixelAt(2.5f / 4 * 2 - 1, 2.5f / 4 * 2 - 1), 1, 1, 1));
}

TEST_F(ShadowPixelsTest, FadeFactorWeakensDistantOccluders) {
    shadow_.fade = 0.5f;
    Texture2DProxy* map = shadowMap(2, 1, {0.25f, 0.45f});
    draw(receiver(map, 1.0f, 0.5f), quadAt(-1, -1, 1, 1, 0.0f));
    // The receiver sits at 0.5 in the map: k = (0.5 - stored) / 0.5.
    for (auto [x, stored] : {std::array<float, 2>{-0.5f, 0.25f}, {0.5f, 0.45f}}) {
        const float k = (0.5f - stored) / 0.5f;
        float base[3];
        for (int i = 0; i < 3; ++i) base[i] = kShadow[i] + k * (1 - kShadow[i]);
        EXPECT_TRUE(near(pixelAt(x, 0), base[0], base[1], base[2])) << x;
    }
}

TEST_F(ShadowPixelsTest, ShadowCastPacksDepthIntoTheColour) {
    MaterialHolderRT* h = holder();
    GLProgramState* cast = build(kMaterialShadowCast, nullptr, h);
    // Depth (-0.4 + 1) / 2 = 0.3.
    draw(cast, quadAt(-1, -1, 1, 1, -0.4f));
    const testing::Pixel p = pixelAt(0, 0);
    const auto expected = packDepth(0.3f);
    EXPECT_NEAR(p.r, expected[0], 1);
    EXPECT_NEAR(p.g, expected[1], 1);
    EXPECT_NEAR(p.b, expected[2], 1);
    EXPECT_NEAR(p.a, expected[3], 1);
    EXPECT_NEAR(unpackDepth(p.r, p.g, p.b, p.a), 0.3f, 0.004f);
}

TEST_F(MaterialPixelsTest, OutlineExtrudesAlongTheNormal) {
    MaterialHolderRT* h = holder();
    GLProgramState* outline = build(kMaterialOutline, nullptr, h);
    ASSERT_NE(outline, nullptr);
    onRenderThread([&] {
        outline->setUniformFloat("u_outlineWidth", 0.25f);
        outline->setUniformInt("u_isOrthoCam", 1);
        outline->setUniformVec4("u_outlineColor", 1, 0.5f, 0, 1);
        outline->setUniformVec4("u_color", 1, 1, 0.5f, 1);
    });
    // Every vertex moves a quarter to the right along its normal (1, 0, 0).
    draw(outline, quadAt(-0.5f, -0.5f, 0, 0.5f, 0, {1, 0, 0}));
    EXPECT_TRUE(near(pixelAt(0.1f, 0), 1, 0.5f, 0));
    EXPECT_TRUE(near(pixelAt(-0.4f, 0), 0, 0, 0));
}

TEST_F(MaterialPixelsTest, GroundShadowProjectsAlongTheLight) {
    // A projection that shows the ground plane (x, z) on the screen.
    projectionMatrix().m = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    GLProgramState* ground = build(kMaterialGroundShadow, nullptr, holder());
    ASSERT_NE(ground, nullptr);
    onRenderThread([&] {
        ground->setUniformVec3("u_heightAndOffset", 0, 0.1f, 0);
        ground->setUniformVec3("u_lightDir", 0.5f, -1, 0);
        ground->setUniformVec4("u_shadowColor", 0.2f, 0.4f, 0.6f, 1);
    });
    // A quad at height 0.4 spanning x -0.5..0 and z -0.5..0.5 lands at x -0.2..0.3.
    testing::MeshQuad quad = quadAt(-0.5f, -0.5f, 0, 0.5f);
    for (auto& v : quad) {
        v.position[2] = v.position[1];
        v.position[1] = 0.4f;
    }
    draw(ground, quad);
    EXPECT_TRUE(near(pixelAt(0.25f, 0), 0.2f, 0.4f, 0.6f));
    EXPECT_TRUE(near(pixelAt(-0.4f, 0), 0, 0, 0));
}

TEST_F(MaterialPixelsTest, OverlayAndUVAnimation) {
    MeshEffectPassSettings effect;
    effect.overlay = 1;
    effect.overlayTexture = solid(0, 255, 0, 128);
    effect.overlayBlend = 1;
    MeshEffectSettings settings;
    settings.effect = &effect;
    draw(build(kMaterialPositionTexture, &settings, colourHolder(255, 0, 0), true), quadAt(-1, -1, 1, 1));
    const float a = 128 / 255.f;
    EXPECT_TRUE(near(pixelAt(0, 0), 1 - a, a, 0));

    // Shifted by half the texture: the left half shows the right texel, masked to half.
    MeshEffectPassSettings uv;
    uv.uvAnimation = 1;
    uv.uvAnimationMask = 1;
    uv.maskTexture = solid(128, 128, 128, 255);
    MeshEffectSettings uvSettings;
    uvSettings.effect = &uv;
    MaterialHolderRT* modelTextured = holder();
    GLProgramState* animated = build(kMaterialPositionTexture, &uvSettings, modelTextured, true);
    ASSERT_NE(animated, nullptr);
    onRenderThread([&] { animated->setUniformVec2("u_uvAniBias", 0.5f, 0); });
    draw(animated, quadAt(-1, -1, 1, 1), texture(2, 1, {255, 0, 0, 255, 0, 255, 0, 255}, GL_REPEAT));
    EXPECT_TRUE(near(pixelAt(-0.5f, 0), 0, a, 0));
    EXPECT_TRUE(near(pixelAt(0.5f, 0), a, 0, 0));
}

TEST_F(MaterialPixelsTest, BothHueKindsTurnRedGreenAndZeroChangesNothing) {
    for (bool palette : {false, true}) {
        for (float hue : {1 / 3.f, 0.0f}) {
            MeshEffectPassSettings effect;
            effect.hsl = 1;
            effect.hsl2DPalette = palette;
            MeshEffectSettings settings;
            settings.effect = &effect;
            GLProgramState* state = build(kMaterialPositionTexture, &settings, colourHolder(255, 51, 51), true);
            ASSERT_NE(state, nullptr);
            onRenderThread([&] { state->setUniformVec3("u_hsl", hue, 0, 0); });
            draw(state, quadAt(-1, -1, 1, 1));
            // Red with saturation 0.6 (HSL kind) or 0.8 (value kind) keeps it at a third turn.
            if (hue == 0)
                EXPECT_TRUE(near(pixelAt(0, 0), 1, 0.2f, 0.2f)) << palette;
            else
                EXPECT_TRUE(near(pixelAt(0, 0), 0.2f, 1, 0.2f)) << palette;
        }
    }
}

TEST_F(MaterialPixelsTest, EveryPbrModePairGivesAColour) {
    for (std::uint8_t diffuse = 0; diffuse < 5; ++diffuse)
        for (std::uint8_t specular = 0; specular < 4; ++specular) {
            MeshEffectSettings settings;
            settings.pbrUsed = 1;
            settings.lightMask = MeshEffectSettings::packLights(1, 0, 0);
            MaterialHolderRT* h = colourHolder(200, 200, 200);
            h->params.diffuseMode = diffuse;
            h->params.specularMode = specular;
            h->params.roughness = 0.5f;
            GLProgramState* state = build(kMaterialPositionNormalTexture, &settings, h);
            ASSERT_NE(state, nullptr) << int(diffuse) << "," << int(specular);
            onRenderThread([&] {
                state->setUniformVec3("u_AmbientLightSourceColor", 0.2f, 0.2f, 0.2f);
                state->setUniformVec3("u_DirLightSourceColor", 1, 1, 1);
                state->setUniformVec3("u_DirLightSourceDirection", 0, -0.6f, -0.8f);
                state->setUniformVec3("u_eyeWorldPos", 0, 0, 2);
            });
            draw(state, quadAt(-1, -1, 1, 1));
            // At least the ambient share of the albedo; NaN or infinity would not give it.
            const testing::Pixel p = pixelAt(0, 0);
            EXPECT_GE(p.r, 30) << int(diffuse) << "," << int(specular);
        }
}

}  // namespace
}  // namespace engine

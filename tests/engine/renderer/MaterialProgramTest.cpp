// Material program assembly on Mesa: cache keys of the documented examples, the compile matrix
// of every program type with sources against every feature row, program reuse, and custom code
// that moves on.
#include <functional>
#include <map>
#include <string>

#include "engine/base/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "tests/engine/renderer/MaterialDrawSupport.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

using testing::MaterialDrawTest;

// The four code pieces of a container.
struct ShaderCodes {
    // Brace lists fill these by position, so the order matters: in {"", "", "", "x"} the text
    // lands in fragCode, the fragment body.
    std::string vertVarCode, vertCode, fragVarCode, fragCode;
};

// What one feature row changes in a pass.
struct Pass {
    // The settings reach effect and tcolor below only through pointers, which are set per test. A
    // Pass therefore has to stay where it is once those pointers are taken.
    MeshEffectSettings settings;
    MeshEffectPassSettings effect;
    MeshTColorSettings tcolor;
    // Null stands for a pass without a material. The struct neither retains nor releases the
    // holder.
    MaterialHolderRT* holder = nullptr;
    // The first three are passed as arguments to the key and program functions. noDepthTexture
    // instead has to be applied to the process-wide Configuration around a build.
    bool effectsPass = false, tangents = false, secondUV = false, noDepthTexture = false;
    // These values count only while the address of this member is installed with
    // setShadowSettingsSource.
    testing::FakeShadowSettings shadow;
};

// Turns a Pass into either a key (keyOf) or a built program state (buildPass). Only buildPass
// applies the pass's shadow values and depth-texture switch; keyOf uses whatever is in force when
// it is called.
class MaterialProgramTest : public MaterialDrawTest {
protected:
    void SetUp() override {
        MaterialDrawTest::SetUp();
        white_ = solid(255, 255, 255);
        other_ = solid(0, 0, 0);
    }

    // A render twin of shader code, held by the holder only.
    void giveCode(ShaderCodeContainerProxy*& slot, const std::string& key, const ShaderCodes& codes) {
        // The lambda captures by reference and callers go on at once with the filled slot, so this
        // relies on onRenderThread returning only after the lambda has run.
        onRenderThread([&] {
            auto* proxy = new ShaderCodeContainerProxy();
            proxy->key = key;
            proxy->vertVarCode = codes.vertVarCode, proxy->vertCode = codes.vertCode;
            proxy->fragVarCode = codes.fragVarCode, proxy->fragCode = codes.fragCode;
            MaterialHolderRT::replace(slot, proxy);
            // Drops the reference that came with new. It must follow replace, or the proxy could
            // be destroyed before the holder has taken it.
            proxy->release();
        });
    }

    // Builds on the render thread with the pass's shadow values and configuration.
    GLProgramState* buildPass(unsigned type, bool skinned, Pass& pass) {
        // Stays null when the program cannot be built, and callers test for that.
        GLProgramState* state = nullptr;
        Configuration* config = Configuration::getInstance();
        // The switch belongs to the whole process, so its old value is saved here and put back
        // after the build. Otherwise one packed shadow pass would change the keys and programs of
        // later tests.
        const bool depth = config->supportsDepthTexture();
        if (pass.noDepthTexture) config->setSupportsDepthTexture(false);
        onRenderThread([&] {
            // The source points into the caller's Pass, usually a local variable. It is cleared
            // again before the lambda ends so that no pointer to a dead Pass remains.
            setShadowSettingsSource(&pass.shadow);
            state = createMaterialProgramState(type, skinned, pass.tangents, pass.secondUV, &pass.settings, pass.holder,
                                               pass.effectsPass);
            // This reference belongs to the caller, who gives it back with release inside
            // onRenderThread.
            if (state) state->retain();
            setShadowSettingsSource(nullptr);
        });
        config->setSupportsDepthTexture(depth);
        return state;
    }

    // Computes the key on the calling thread and compiles nothing. To get the key buildPass would
    // use for a pass with shadow values or noDepthTexture, the caller must set up both first, as
    // the matrix test does.
    std::string keyOf(unsigned type, bool skinned, Pass& pass) {
        return makeMaterialProgramKey(type, skinned, pass.tangents, pass.secondUV, &pass.settings, pass.holder,
                                      pass.effectsPass)
            .key;
    }

    // Two separate textures, so rows can choose between one texture shared by two slots and a
    // different one in each.
    Texture2DProxy* white_ = nullptr;
    Texture2DProxy* other_ = nullptr;
};

TEST_F(MaterialProgramTest, KeysOfTheDocumentedPasses) {
    Configuration* config = Configuration::getInstance();
    // The literal shadow keys below are written for a configuration with both features, so the
    // test stops here if either is absent.
    ASSERT_TRUE(config->supportsDepthTexture() && config->supportsShadowSampler()) << "Mesa gives both";

    Pass skinnedLit;
    skinnedLit.settings.lightMask = MeshEffectSettings::packLights(1, 0, 0);
    skinnedLit.holder = holder();
    skinnedLit.holder->params.fog = 1;
    MaterialHolderRT::replace(skinnedLit.holder->albedo, white_);
    // The key is the base name followed by feature codes in a fixed order: packLights(1, 0, 0)
    // appears as DL1PL0SL0, then come FOG and ABDT for the albedo texture. Skinning goes into the
    // base name instead.
    EXPECT_EQ(keyOf(kMaterialPositionNormalTexture, true, skinnedLit), "Shader3DSkinPositionNormalTextureDL1PL0SL0FOGABDT");

    Pass faded;
    faded.shadow.fade = 0.5f;
    setShadowSettingsSource(&faded.shadow);
    EXPECT_EQ(keyOf(kMaterialShadowPositionTexture, false, faded), "Shader3DPositionTextureSRSFDT");
    // The same pass is keyed again with its fade still at 0.5, yet SF disappears from the key.
    // This shows that the fade comes from the installed source and not from the Pass.
    setShadowSettingsSource(nullptr);
    EXPECT_EQ(keyOf(kMaterialShadowPositionTexture, false, faded), "Shader3DPositionTextureSRDTSS");

    Pass packed;
    packed.settings.pbrUsed = 1;
    packed.settings.lightMask = MeshEffectSettings::packLights(1, 0, 0);
    packed.holder = holder();
    // The same texture goes into both slots. The program then samples it once as
    // u_metallicRoughnessTex and picks each value through its own channel uniform, which is why
    // u_metallicTex must be absent below.
    MaterialHolderRT::replace(packed.holder->metallic, white_);
    MaterialHolderRT::replace(packed.holder->roughness, white_);
    EXPECT_EQ(keyOf(kMaterialPositionNormalTexture, false, packed), "Shader3DPositionNormalTextureDL1PL0SL0DBURSGGXMRCB");
    GLProgramState* state = buildPass(kMaterialPositionNormalTexture, false, packed);
    ASSERT_NE(state, nullptr);
    onRenderThread([&] {
        for (const char* name : {"u_metallicRoughnessTex", "u_metallicChannel", "u_roughnessChannel", "u_metallic",
                                 "u_specular", "u_roughness"})
            EXPECT_NE(state->getUniformValue(name), nullptr) << name;
        EXPECT_EQ(state->getUniformValue("u_metallicTex"), nullptr);
        // The state has to remember its holder as well as the uniforms made from it.
        EXPECT_EQ(state->getMaterialHolder(), packed.holder);
        state->release();
    });

    Pass unlitPbr = Pass();
    // No light mask is set here. The PBR switch alone must then leave no trace in the key or the
    // defines, so the pass shares the plain program.
    unlitPbr.settings.pbrUsed = 1;
    unlitPbr.holder = holder();
    const MaterialProgramKey noLights = makeMaterialProgramKey(kMaterialPositionNormalTexture, false, false, false,
                                                               &unlitPbr.settings, unlitPbr.holder, false);
    EXPECT_EQ(noLights.key, "Shader3DPositionNormalTexture");
    EXPECT_EQ(noLights.defines.find("MATERIAL_V2"), std::string::npos);

    Pass outline;
    outline.holder = holder();
    outline.holder->params.alphaTest = 1;
    // Lights and fog are set on purpose although the expected keys have no code for them. Outline
    // and shadow cast passes react only to skinning and alpha test, so other settings must not
    // split their programs.
    outline.settings.lightMask = MeshEffectSettings::packLights(2, 1, 0);
    outline.holder->params.fog = 1;
    EXPECT_EQ(keyOf(kMaterialOutline, true, outline), "Shader3DOutlineSkinAT");
    EXPECT_EQ(keyOf(kMaterialShadowCast, true, outline), "Shader3DShadowCastSkinSkinAT");
}

TEST_F(MaterialProgramTest, TheCustomKeyIsDelimitedFromTheFeatureCodes) {
    // Each call starts from a new pass and holder, so only the three arguments can make two keys
    // differ.
    auto customKey = [&](bool fog, const std::string& key, bool albedo) {
        Pass pass;
        pass.holder = holder();
        pass.holder->params.fog = fog;
        if (albedo) MaterialHolderRT::replace(pass.holder->albedo, white_);
        // The code pieces are empty because only the container's key matters here.
        giveCode(pass.holder->customCode, key, {});
        return keyOf(kMaterialPositionTexture, false, pass);
    };
    // Plain concatenation would give FOG + X and FOGX the same ending. The next line does the same
    // for a custom key that ends like the albedo code: X + ABDT against XABDT.
    EXPECT_NE(customKey(true, "X", false), customKey(false, "FOGX", false));
    EXPECT_NE(customKey(false, "X", true), customKey(false, "XABDT", false));
    EXPECT_NE(customKey(false, "a|", true), customKey(false, "a", false));
    EXPECT_EQ(customKey(true, "a|b\\", false), "Shader3DPositionTextureFOG|a\\|b\\\\|");
}

TEST_F(MaterialProgramTest, CubeEnvironmentMapsKeyTheirReflectionModeAndBindTheCubeSampler) {
    struct Case {
        // The one input that varies. It switches the key between ENV and ENVREF and the define
        // between NO_REF_TEX and REF_TEX.
        bool reflectionTexture;
        const char* key;
        const char* define;
    };
    for (const Case& c : {Case{false, "Shader3DPositionNormalTextureDL1PL0SL0ENV", "NO_REF_TEX"},
                          Case{true, "Shader3DPositionNormalTextureDL1PL0SL0ENVREF", "REF_TEX"}}) {
        // Names the case in failure messages, since both run through the same lines.
        SCOPED_TRACE(c.key);
        Pass pass;
        pass.settings.lightMask = MeshEffectSettings::packLights(1, 0, 0);
        pass.settings.reflectionTexture = c.reflectionTexture;
        pass.holder = holder();
        pass.holder->params.hasEnvMap = 1;
        pass.holder->params.envMix = 0.25f;
        // The ordinary white texture will do in the cube slot, because the test only compares the
        // bound pointer and draws nothing.
        MaterialHolderRT::replace(pass.holder->envCube, white_);
        const MaterialProgramKey key = makeMaterialProgramKey(kMaterialPositionNormalTexture, false, false, false,
                                                              &pass.settings, pass.holder, false);
        EXPECT_EQ(key.key, c.key);
        EXPECT_NE(key.defines.find("#define ENV_TEX 1"), std::string::npos);
        EXPECT_NE(key.defines.find(std::string("#define ") + c.define + " 1"), std::string::npos);
        // A cube map must not bring in the paraboloid path. The missing u_panorama below checks
        // the same for the uniforms.
        EXPECT_EQ(key.defines.find("USE_SOURCE_DUAL_PARABOLOID_ARRAY"), std::string::npos);
        GLProgramState* state = buildPass(kMaterialPositionNormalTexture, false, pass);
        ASSERT_NE(state, nullptr);
        onRenderThread([&] {
            const UniformValue* cube = state->getUniformValue("u_envMap");
            // On failure ASSERT_NE returns from the lambda, so cube is not dereferenced when it is
            // null.
            ASSERT_NE(cube, nullptr);
            EXPECT_EQ(cube->getTexture(), white_);
            EXPECT_EQ(state->getUniformValue("u_panorama"), nullptr);
            // The mix is the reflection texture's own without the switch off.
            EXPECT_EQ(state->getUniformValue("u_envMix") != nullptr, !c.reflectionTexture);
            state->release();
        });
    }
}

TEST_F(MaterialProgramTest, AMeshWithoutCoordinatesCannotReceiveShadows) {
    MeshEffectSettings settings;
    // Starts as a non-null marker that is never dereferenced. The final check can pass only if the
    // call really ran and returned null.
    GLProgramState* state = reinterpret_cast<GLProgramState*>(1);
    onRenderThread([&] {
        state = createMeshProgramState("m", MeshVertexLayout{}, true, &settings, nullptr);
    });
    EXPECT_EQ(state, nullptr);
}

TEST_F(MaterialProgramTest, ABrokenProgramIsReportedAndNeverCached) {
    Pass pass;
    pass.holder = holder();
    // Only the fragment body is filled, so the failure comes from the fragment shader.
    giveCode(pass.holder->customCode, "broken", {"", "", "", "this is not GLSL;\n"});
    const std::string key = keyOf(kMaterialPositionTexture, false, pass);
    // Capturing starts before the build, so that the error line it logs is not missed.
    testing::CapturedErrors errors;
    EXPECT_EQ(buildPass(kMaterialPositionTexture, false, pass), nullptr);
    runFrame();  // render-thread lines reach the callback on the game thread
    EXPECT_TRUE(errors.contains("ERROR:type:0 shader create failed!"));
    // Looks up the very key the failed build used. An entry here would hand the broken program to
    // later passes.
    onRenderThread([&] { EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(key), nullptr); });
    // Asked again, it fails again instead of handing out the broken program.
    EXPECT_EQ(buildPass(kMaterialPositionTexture, false, pass), nullptr);
}

TEST_F(MaterialProgramTest, ACachedKeyCompilesNothing) {
    Pass pass;
    pass.settings.lightMask = MeshEffectSettings::packLights(1, 1, 0);
    pass.holder = holder();
    GLProgramState* first = buildPass(kMaterialPositionNormalTexture, false, pass);
    ASSERT_NE(first, nullptr);
    std::size_t programs = 0;
    // Counted after the first build, so any growth by the end comes from the second one.
    onRenderThread([&] { programs = GLProgramCache::getInstance()->size(); });
    GLProgramState* second = buildPass(kMaterialPositionNormalTexture, false, pass);
    ASSERT_NE(second, nullptr);
    onRenderThread([&] {
        // Each build returns its own state, while both states share one program. Uniform values
        // can differ per pass without another compile.
        EXPECT_NE(first, second);
        EXPECT_EQ(first->getGLProgram(), second->getGLProgram());
        EXPECT_EQ(GLProgramCache::getInstance()->size(), programs);
        first->release();
        second->release();
    });
}

TEST_F(MaterialProgramTest, UpdatedCodeRebuildsExactlyTheClonesTakenBeforeIt) {
    ShaderCodeContainer::addShaderCodesToCache("tint", "", "", "", "outColor.rgb *= vec3(0.5);\n", nullptr);
    ShaderCodeContainer* container = ShaderCodeContainer::getShaderCodeFromCache("tint");
    ASSERT_NE(container, nullptr);
    // The twin is the proxy that clones are taken from. Whether a clone is made before or after
    // the update decides if it is out of date.
    ShaderCodeContainerProxy* twin = container->getProxy();
    MaterialHolderRT* before = holder();
    MaterialHolderRT* after = holder();
    // Without the model texture, the drawn colour depends on the custom factor alone.
    before->params.albedoUseModelTex = after->params.albedoUseModelTex = 0;
    // This clone carries the first code, with factor 0.5. It must be taken before the second
    // addShaderCodesToCache call.
    onRenderThread([&] { MaterialHolderRT::replace(before->customCode, twin->clone()); });
    MeshEffectSettings settings;
    GLProgramState* old = build(kMaterialPositionTexture, &settings, before);
    ASSERT_NE(old, nullptr);

    ShaderCodeContainer::addShaderCodesToCache("tint", "", "", "", "outColor.rgb *= vec3(0.25);\n", nullptr);
    // Adding under a known name updates the existing container in place, so its twin and earlier
    // clones stay connected. One update leaves the version at 1.
    EXPECT_EQ(ShaderCodeContainer::getShaderCodeFromCache("tint"), container);
    EXPECT_EQ(container->getVersion(), 1);
    onRenderThread([&] { MaterialHolderRT::replace(after->customCode, twin->clone()); });

    // The clone taken before the update rebuilds once, with the new code ...
    GLProgramState* rebuilt = build(kMaterialPositionTexture, &settings, before);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt->getGLProgram(), old->getGLProgram());
    draw(rebuilt, testing::quadAt(-1, -1, 1, 1));
    // The new code turns white into 0.25. A stale program would show 0.5, and both snippets
    // applied together 0.125.
    EXPECT_TRUE(testing::near(pixelAt(0, 0), 0.25f, 0.25f, 0.25f));
    // ... and neither it nor the clone taken after does so again.
    EXPECT_EQ(build(kMaterialPositionTexture, &settings, before)->getGLProgram(), rebuilt->getGLProgram());
    // Rebuilding replaced the program under the key, so the newer clone finds it and gets the same
    // pointer.
    EXPECT_EQ(build(kMaterialPositionTexture, &settings, after)->getGLProgram(), rebuilt->getGLProgram());
    // The container cache is static and would otherwise carry "tint" into later tests.
    ShaderCodeContainer::clearCache();
    EXPECT_EQ(ShaderCodeContainer::getShaderCodeFromCache("tint"), nullptr);
}

// The feature rows of the matrix; each starts from an empty pass with a holder.
struct Row {
    // More than a label: the matrix also builds rows whose name begins with "lights" without a
    // material.
    std::string name;
    // Receives the pass to change, the fixture, then the white and the black texture. The textures
    // are passed in because the fixture's own members are protected.
    std::function<void(Pass&, MaterialProgramTest&, Texture2DProxy*, Texture2DProxy*)> apply;
};

using Test = MaterialProgramTest;
// Overwrites the whole mask, so a second call replaces the first and does not add to it.
void lights(Pass& p, unsigned d, unsigned pt, unsigned s) { p.settings.lightMask = MeshEffectSettings::packLights(d, pt, s); }

// The parameter is the program type. The whole list of rows runs once for each type.
class CompileMatrixTest : public MaterialProgramTest, public ::testing::WithParamInterface<unsigned> {
public:
    // A public way to the protected giveCode for the row lambdas, which are not members of the
    // fixture.
    void giveCodePublic(ShaderCodeContainerProxy*& slot, const std::string& key, const ShaderCodes& codes) {
        giveCode(slot, key, codes);
    }
};

// Builds the table of hand-written rows, then appends 6 environment, 27 light and 20 PBR rows. The
// lambdas run after this function has returned, so they capture helpers and loop values by copy.
std::vector<Row> rows() {
    using T = Texture2DProxy*;
    // Sets one light of each kind, because PBR without lights falls back to the plain program.
    auto pbr = [](Pass& p, std::uint8_t diffuse, std::uint8_t specular) {
        p.settings.pbrUsed = 1;
        lights(p, 1, 1, 1);
        p.holder->params.diffuseMode = diffuse;
        p.holder->params.specularMode = specular;
    };
    std::vector<Row> list = {
        {"plain", [](Pass&, Test&, T, T) {}},
        {"shadow fade", [](Pass& p, Test&, T, T) { p.shadow.fade = 0.5f; }},
        {"shadow pcf", [](Pass& p, Test&, T, T) { p.shadow.type = 1, p.shadow.width = p.shadow.height = 512; }},
        {"packed shadow map", [](Pass& p, Test&, T, T) { p.noDepthTexture = true; }},
        {"premultiplied alpha", [](Pass& p, Test&, T, T) { p.settings.premultipliedAlpha = 1; }},
        {"t-colour",
         [](Pass& p, Test&, T w, T) {
             p.tcolor.tcolorTexture = w;
             // The declarations go in separately from the colour code that uses them, so the two
             // strings must agree on the uniform names.
             p.tcolor.variantCode = "uniform sampler2D s_ttexture;\nuniform int i_useTColor;\n";
             p.tcolor.colorCode = "if (i_useTColor == 1) outColor *= texture2D(s_ttexture, TextureCoordOut);\n";
             // Points into the same Pass, which is why rows receive it by reference and it may not
             // be copied elsewhere and then outlived.
             p.settings.tcolor = &p.tcolor;
         }},
        {"overlay", [](Pass& p, Test&, T w, T) { p.effect.overlay = 1, p.effect.overlayTexture = w; }},
        {"overlay culling",
         [](Pass& p, Test&, T w, T) { p.effect.overlay = 1, p.effect.overlayTexture = p.effect.overlayAlphaCulling = w; }},
        {"uv animation", [](Pass& p, Test&, T w, T) { p.effect.uvAnimation = 1, p.effect.maskTexture = w; }},
        {"mask uv animation", [](Pass& p, Test&, T w, T) { p.effect.maskUVAnimation = 1, p.effect.colorTexture = w; }},
        {"hsl", [](Pass& p, Test&, T, T) { p.effect.hsl = 1; }},
        {"hsl 2d palette", [](Pass& p, Test&, T, T) { p.effect.hsl = 1, p.effect.hsl2DPalette = 1; }},
        {"overlay premultiplied all effects",
         [](Pass& p, Test&, T w, T) {
             p.settings.premultipliedAlpha = 1;
             p.effect.overlay = p.effect.uvAnimation = p.effect.maskUVAnimation = p.effect.hsl = 1;
             // Only the overlay gets a texture. Both animations are switched on with their own
             // textures left at the default, and must still compile.
             p.effect.overlayTexture = w;
         }},
        {"specular", [](Pass& p, Test&, T, T) { lights(p, 1, 0, 0), p.settings.specular = 1; }},
        {"specular point", [](Pass& p, Test&, T, T) { lights(p, 0, 2, 0), p.settings.specular = 1; }},
        {"specular spot", [](Pass& p, Test&, T, T) { lights(p, 0, 0, 2), p.settings.specular = 1; }},
        {"specular texture", [](Pass& p, Test&, T, T) { lights(p, 1, 0, 0), p.settings.specular = p.settings.specularTexture = 1; }},
        {"fog", [](Pass& p, Test&, T, T) { p.holder->params.fog = 1; }},
        {"normal map", [](Pass& p, Test&, T w, T) { lights(p, 1, 0, 0), p.tangents = true, MaterialHolderRT::replace(p.holder->normal, w); }},
        {"normal map scaled",
         [](Pass& p, Test&, T w, T) {
             lights(p, 1, 0, 0), p.tangents = true, MaterialHolderRT::replace(p.holder->normal, w);
             p.holder->params.normalMix = 0.5f;
         }},
        {"custom code",
         [](Pass& p, Test& t, T, T) {
             // The cast is valid because only CompileMatrixTest runs these rows. The varying is
             // declared in both stages, since the fragment code reads what the vertex code writes.
             static_cast<CompileMatrixTest&>(t).giveCodePublic(
                 p.holder->customCode, "custom",
                 {"varying float v_custom;\n", "v_custom = 0.5;\n", "varying float v_custom;\n",
                  "outColor.rgb *= v_custom;\n"});
         }},
        {"second uv code",
         [](Pass& p, Test& t, T w, T) {
             // The snippet samples u_lightmap at TextureCoord1Out, so it needs both the texture
             // and the second coordinates.
             p.secondUV = true;
             MaterialHolderRT::replace(p.holder->secUV, w);
             static_cast<CompileMatrixTest&>(t).giveCodePublic(
                 p.holder->secUVCode, "secuv", {"", "", "", "outColor.rgb += texture2D(u_lightmap, TextureCoord1Out).rgb;\n"});
         }},
        {"second uv texture without coordinates", [](Pass& p, Test&, T w, T) { MaterialHolderRT::replace(p.holder->secUV, w); }},
        {"second uv texture", [](Pass& p, Test&, T w, T) { p.secondUV = true, MaterialHolderRT::replace(p.holder->secUV, w); }},
        {"albedo texture", [](Pass& p, Test&, T w, T) { MaterialHolderRT::replace(p.holder->albedo, w); }},
        {"empty albedo", [](Pass& p, Test&, T, T) { p.holder->params.albedoUseModelTex = 0; }},
        {"alpha test", [](Pass& p, Test&, T, T) { p.holder->params.alphaTest = 1; }},
        {"outline keeps width", [](Pass& p, Test&, T, T) { p.holder->typeFlags |= 4, p.holder->keepDisplayWidth = 1; }},
        {"pbr metallic roughness map",
         [pbr](Pass& p, Test&, T w, T) {
             pbr(p, 1, 1);
             MaterialHolderRT::replace(p.holder->metallic, w), MaterialHolderRT::replace(p.holder->roughness, w);
         }},
        {"pbr metallic map", [pbr](Pass& p, Test&, T w, T) { pbr(p, 2, 2), MaterialHolderRT::replace(p.holder->metallic, w); }},
        {"pbr roughness map", [pbr](Pass& p, Test&, T w, T) { pbr(p, 3, 3), MaterialHolderRT::replace(p.holder->roughness, w); }},
        {"pbr both maps",
         [pbr](Pass& p, Test&, T w, T o) {
             // Different textures in the two slots, unlike the metallic roughness row, so they
             // cannot be treated as one packed map.
             pbr(p, 4, 0);
             MaterialHolderRT::replace(p.holder->metallic, w), MaterialHolderRT::replace(p.holder->roughness, o);
         }},
        {"pbr modes out of range", [pbr](Pass& p, Test&, T, T) { pbr(p, 9, 9); }},
    };
    // Each environment-map kind alone, with the reflection-texture switch, and on the PBR path.
    using EnvSlot = Texture2DProxy* MaterialHolderRT::*;
    // A pointer to member lets the same three lambdas fill either slot through p.holder->*slot.
    for (auto [kind, slot] : {std::pair<const char*, EnvSlot>{"paraboloid", &MaterialHolderRT::paraboloid},
                              std::pair<const char*, EnvSlot>{"cube", &MaterialHolderRT::envCube}}) {
        const std::string name = std::string(kind) + " env";
        list.push_back({name, [slot](Pass& p, Test&, T w, T) {
                            p.holder->params.hasEnvMap = 1, p.holder->typeFlags |= MaterialHolderRT::kTypeEnvMap;
                            MaterialHolderRT::replace(p.holder->*slot, w);
                        }});
        list.push_back({name + " with reflection switch", [slot](Pass& p, Test&, T w, T) {
                            p.holder->params.hasEnvMap = 1, p.settings.reflectionTexture = 1;
                            MaterialHolderRT::replace(p.holder->*slot, w);
                        }});
        list.push_back({name + " pbr ambient", [pbr, slot](Pass& p, Test&, T w, T) {
                            pbr(p, 0, 0);
                            p.holder->params.hasEnvMap = p.holder->params.envAffectAmbient = 1;
                            MaterialHolderRT::replace(p.holder->*slot, w);
                        }});
    }
    // Covers 0 to 2 lights of each kind, 3 x 3 x 3 = 27 rows. The digits in the name are the
    // counts, so "lights 120" has one directional and two point lights.
    for (unsigned d = 0; d <= 2; ++d)
        for (unsigned pt = 0; pt <= 2; ++pt)
            for (unsigned s = 0; s <= 2; ++s) {
                list.push_back({"lights " + std::to_string(d) + std::to_string(pt) + std::to_string(s),
                                [d, pt, s](Pass& p, Test&, T, T) { lights(p, d, pt, s); }});
            }
    // Diffuse modes 0 to 4 with specular modes 0 to 3 give 20 rows. The out of range row above
    // uses 9 for both.
    for (std::uint8_t diffuse = 0; diffuse < 5; ++diffuse)
        for (std::uint8_t specular = 0; specular < 4; ++specular)
            list.push_back({"pbr modes " + std::to_string(diffuse) + std::to_string(specular), [pbr, diffuse, specular](Pass& p, Test&, T, T) { pbr(p, diffuse, specular); }});
    return list;
}

// Everything a program of the key was compiled from.
std::string sourcesOf(GLProgram* program) {
    // Makes GL calls, so it must run on the render thread. Two places suffice for a vertex and a
    // fragment shader, and count limits the loop to those really attached.
    GLuint shaders[2] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program->getProgram(), 2, &count, shaders);
    std::string text;
    for (GLsizei i = 0; i < count; ++i) text += program->getShaderSource(shaders[i]);
    return text;
}

TEST_P(CompileMatrixTest, EveryFeatureRowLinksAndKeysNeverShareDifferentCode) {
    const unsigned type = GetParam();
    // Local to one run, so keys are compared between the rows and skinning variants of a single
    // program type.
    std::map<std::string, std::string> codeByKey;
    for (const Row& row : rows())
        for (bool skinned : {false, true}) {
            Pass pass;
            pass.holder = holder();
            row.apply(pass, *this, white_, other_);
            // Set after the row has run and for every row, so rows only need to fill in p.effect.
            pass.settings.effect = &pass.effect;
            pass.effectsPass = true;
            // Compiled afresh, so two rows under one key are both seen.
            Configuration* config = Configuration::getInstance();
            const bool depth = config->supportsDepthTexture();
            if (pass.noDepthTexture) config->setSupportsDepthTexture(false);
            // keyOf does not install the pass's environment, so it is done here just as buildPass
            // does it. With another key, the wrong cache entry would be removed below and a stale
            // program could be reused.
            setShadowSettingsSource(&pass.shadow);
            const std::string key = keyOf(type, skinned, pass);
            setShadowSettingsSource(nullptr);
            config->setSupportsDepthTexture(depth);
            onRenderThread([&] { GLProgramCache::getInstance()->removeGLProgram(key); });

            GLProgramState* state = buildPass(type, skinned, pass);
            ASSERT_NE(state, nullptr) << row.name << (skinned ? " skinned" : "");
            if (row.name.rfind("lights", 0) == 0) {
                // Passes without a material (type 4 keeps its own fragment source then).
                Pass bare = pass;
                // The copied settings still point to the effect and tcolor members of pass. That
                // works because pass outlives bare.
                bare.holder = nullptr;
                GLProgramState* plain = buildPass(type, skinned, bare);
                ASSERT_NE(plain, nullptr) << row.name << " without a material";
                onRenderThread([&] { plain->release(); });
            }
            onRenderThread([&] {
                const std::string code = sourcesOf(state->getGLProgram());
                // Configuration switches hold for the whole process; the test changes one.
                auto [entry, added] = codeByKey.emplace(key + (pass.noDepthTexture ? " packed" : ""), code);
                EXPECT_TRUE(added || entry->second == code) << row.name << " shares " << key;
                state->release();
            });
        }
}

// The list is kept by hand and skips 2, 5 and 8. GoogleTest numbers the instances by position, not
// by value, so the test ending in /2 runs type 3.
INSTANTIATE_TEST_SUITE_P(ProgramTypes, CompileMatrixTest, ::testing::Values(0u, 1u, 3u, 4u, 6u, 7u, 9u, 10u, 11u, 12u, 13u));

}  // namespace
}  // namespace engine

// Render effects of meshes drawn by a node as a 3D sprite draws them: UV animation in frames,
// where the draw hands commands (stencil holders, stencil writes, bloom and its mask), the
// reflection switch, programs pinned by custom effects, the alpha-test warning and the cast
// command's record.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/2d/Camera.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/MeshEffectServices.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/Pass.h"
#include "engine/3d/ShadowTexture.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/ShadowTextureProxy.h"
#include "engine/renderer/UniformValue.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/PostProcessRouting.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/3d/MeshDrawSupport.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

// Records where the draw hands its stencil commands; render thread.
struct RoutesSeen : MeshEffectServices {
    // Holder routes have no write mode, so mode keeps its -1 and a route can be compared with a
    // plain {command, reference} pair.
    void addCommandToStencilCmdsHolder(RenderCommand* command, std::uint8_t reference) override {
        holders.push_back({command, reference});
    }
    void addStencilWriteCommand(RenderCommand* command, std::uint8_t reference, std::uint8_t mode) override {
        writes.push_back({command, reference, mode});
    }
    void clear() { holders.clear(), writes.clear(); }
    // The four values are told apart by the tests: the receiver test looks for the first three in
    // its uniform and the ground-shadow test for all four in its material.
    Vec4 shadowColor() const override { return {0.25f, 0.5f, 0.75f, 0.5f}; }
    float groundShadowHeight() const override { return 7.0f; }

    struct Route {
        RenderCommand* command;
        int reference;
        int mode = -1;
        // Commands compare by address, so a route matches only when it carries the very command of
        // the expected holder, not an equal one.
        bool operator==(const Route&) const = default;
    };
    std::vector<Route> holders, writes;
};

// The post-processing chain as the draw sees it, taking what it hands to bloom.
struct BloomSeen : PostProcessRouting {
    std::uint8_t enabledFlags() const override { return bloomOn ? kBloomBit : 0; }
    // Commands for other slots are accepted too but not noted, so a test on bloom sees nothing of
    // them.
    bool addCommand(int slot, RenderCommand* command) override {
        if (slot == kBloomSlot) bloom.push_back(command);
        return true;
    }
    bool addBloomOccluder(RenderCommand* command) override {
        masks.push_back(command);
        return true;
    }
    void addRefractionClient(RefractionClient*) override {}
    void setRefractionUniforms(GLProgramState*) override {}
    void clear() { bloom.clear(), masks.clear(); }

    // Bare addresses, kept only for comparison with the twin's commands. They add up over frames
    // until clear is called, so a test that counts them has to clear before the frame it looks at.
    std::vector<RenderCommand*> bloom, masks;
    bool bloomOn = true;
};

class MeshEffectsTest : public MeshDrawTest {
protected:
    // The hooks are installed on the render thread because the draws that call them run there. The
    // base goes first, as it sets up the window and the running scene, and the chain found in
    // place is kept for TearDown to put back.
    void SetUp() override {
        MeshDrawTest::SetUp();
        onRenderThread([this] {
            setMeshEffectServices(&routes_);
            chainBefore_ = PostProcessRouting::get();
            PostProcessRouting::install(&bloom_);
        });
    }
    // The hooks come out before the base's TearDown, which still runs a frame with the node in the
    // scene. Both are plain pointers to members of this fixture, so they must not stay installed
    // once it is gone.
    void TearDown() override {
        onRenderThread([this] {
            setMeshEffectServices(nullptr);
            PostProcessRouting::install(chainBefore_);
        });
        MeshDrawTest::TearDown();
    }
    // Four texels, two red then two green: filtering stays inside a half.
    Texture2D* redGreenTexture() {
        const std::uint8_t pixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithData(pixels, 16, PixelFormat::RGBA8888, 4, 1, {4, 1}));
        runFrameAndWait();
        // The creation reference goes to the autorelease pool and keep takes its own, which the
        // base's TearDown gives back. The texture therefore lasts for the whole test.
        texture->autorelease();
        return keep(texture);
    }
    RoutesSeen routes_;
    BloomSeen bloom_;
    PostProcessRouting* chainBefore_ = nullptr;
};

// The face spans x from -0.5 to 0.5 with u from 0 to 1, so the pixel at x = -0.3 reads u = 0.2,
// inside the red half. A shift of half a texture moves it to 0.7, inside the green half.
TEST_F(MeshEffectsTest, UVAnimationScrollsTheTextureWithTheManualClockAndStopsWhenOff) {
    Mesh* cube = loadCube(writeCubeC3t("uv.c3t", true));
    node_->lit = false;
    cube->setDiffuseTexture(redGreenTexture());
    EXPECT_TRUE(near(frameAt(-0.3f, 0), 1, 0, 0));
    // Loop limits of -1 let both axes scroll without end, so the limits cannot stop the texture
    // before the clock moves it.
    cube->enableUVAnimation(true, {0.5f, 0}, nullptr, {-1, -1}, {0, 0}, {1, 1});
    cube->setUVAnimationManual(true);
    EXPECT_TRUE(near(frameAt(-0.3f, 0), 1, 0, 0)) << "the clock stands at 0";
    cube->setUVAnimationTime(1.0f, false);
    EXPECT_TRUE(near(frameAt(-0.3f, 0), 0, 1, 0)) << "half a texture further";
    // Had the clock followed the target down to 0.5, the shift would be 0.25 and the pixel would
    // read u = 0.45, which is red. Green therefore shows that the time stayed at 1.
    cube->setUVAnimationTime(0.5f, false);
    EXPECT_TRUE(near(frameAt(-0.3f, 0), 0, 1, 0)) << "a lower target leaves the time";
    cube->enableUVAnimation(false, {}, nullptr, {}, {}, {});
    EXPECT_TRUE(near(frameAt(-0.3f, 0), 1, 0, 0));
    // The effect's settings outlive the switch, which is why the pass can still be reached here;
    // only its program is gone.
    EXPECT_EQ(onTwin(cube, [](MeshProxy& twin) { return twin.getEffectSettings()->zq->pass->getGLProgramState(); }),
              nullptr)
        << "with none of its effects on, the dynamic pass loses its program";
}

TEST_F(MeshEffectsTest, HSLTurnsTheHueOnTheDynamicPassAndOffAgain) {
    Mesh* cube = loadCube(writeCubeC3t("hsl.c3t", true));
    node_->lit = false;
    // A pure primary makes the turn easy to read: from red, 120 degrees lands on green and 240 on
    // blue, with the other two channels at 0 each time.
    cube->setDiffuseTexture(solidTexture(255, 0, 0));
    EXPECT_TRUE(near(frameAt(), 1, 0, 0));
    cube->setHSL(true, 120, 0, 0, false);
    EXPECT_TRUE(near(frameAt(), 0, 1, 0)) << "a third of the hue circle: red becomes green";
    cube->setHSL(true, 240, 0, 0, false);
    EXPECT_TRUE(near(frameAt(), 0, 0, 1)) << "new values alone reach the same program";
    cube->setHSL(false, 0, 0, 0, false);
    EXPECT_TRUE(near(frameAt(), 1, 0, 0));
}

TEST_F(MeshEffectsTest, TypeOneOutlinesAndGroundShadowsGoThroughTheirStencilReferences) {
    Mesh* cube = loadCube(writeCubeC3t("stencil.c3t", true));
    node_->lit = false;
    // Half grey is there for contrast: a ground shadow that took over the node's colour would show
    // 0.5 where the test expects 1.
    node_->colour = {0.5f, 0.5f, 0.5f, 1};
    cube->setOutlineEffect(true, 0.05f, {255, 0, 0, 255}, true, false, 1);
    // The render thread reads this local through a bare pointer, so the source is reset at the end
    // of the test, before the object goes out of scope.
    FakeShadowSettings groundShadows;
    groundShadows.type = 2;
    onRenderThread([&] { setShadowSettingsSource(&groundShadows); });
    cube->setGroundShadow(true, 0, 0, 0);
    frameAt();
    struct Seen {
        std::vector<RoutesSeen::Route> holders, writes;
        std::vector<RenderCommand*> commands;
        dmath::Vec4 groundColour;
    };
    // Everything is copied inside one visit to the render thread, where the routes are written and
    // the holders live. The expected routes are then built from the copied command addresses.
    const Seen seen = onTwin(cube, [this](MeshProxy& twin) {
        Seen s{routes_.holders, routes_.writes, {}, {}};
        for (const auto& holder : twin.getHolders()) s.commands.push_back(&holder->command);
        // The check on the count keeps a wrong number of holders from being indexed; the assertion
        // after the visit then reports it.
        if (twin.getHolders().size() == 3) s.groundColour = twin.getHolders()[2]->command.getDisplayColor();
        return s;
    });
    // This has to be an assertion that stops the test, because the expected routes index commands
    // 0 to 2. The order matters as well: the outline's command is expected with reference 254 and
    // the ground shadow's with 255.
    ASSERT_EQ(seen.commands.size(), 3u) << "main, outline and ground shadow";
    EXPECT_EQ(seen.writes, (std::vector<RoutesSeen::Route>{{seen.commands[0], 254, 1}}))
        << "the owner writes the outline's reference, keeping the content";
    EXPECT_EQ(seen.holders, (std::vector<RoutesSeen::Route>{{seen.commands[1], 254}, {seen.commands[2], 255}}));
    EXPECT_EQ(seen.groundColour.x, 1.0f) << "the ground shadow draws with a white display colour";

    // Routes pile up over frames, so the earlier ones are dropped before the next draw. The type
    // changes in the same visit, on the thread that reads it, and the next frame sees both changes
    // together.
    onRenderThread([&] {
        routes_.clear();
        groundShadows.type = 0;
    });
    frameAt();
    const std::size_t groundRoutes = onTwin(cube, [this](MeshProxy&) { return routes_.holders.size(); });
    // The route that remains belongs to the outline, which does not depend on the ground-shadow
    // type.
    EXPECT_EQ(groundRoutes, 1u) << "without ground shadows the ground holder is queued plainly";
    onRenderThread([] { setShadowSettingsSource(nullptr); });
}

TEST_F(MeshEffectsTest, BloomTakesTheMainCommandOrItsOwnAndTheMaskPassHidesTheGlow) {
    Mesh* cube = loadCube(writeCubeC3t("bloom.c3t", true));
    node_->lit = false;
    struct Sent {
        std::vector<RenderCommand*> bloom, masks, main, own, mask;
    };
    // Draws one frame with empty lists and returns what bloom received next to the commands the
    // twin holds. The settings are used without a null check, so an effect must have been switched
    // on before the first call.
    auto sent = [&] {
        onRenderThread([this] { bloom_.clear(); });
        frameAt();
        return onTwin(cube, [this](MeshProxy& twin) {
            MeshRenderEffects* e = twin.getEffectSettings();
            // own and mask stay empty when the twin has no such command, so the same struct serves
            // the cases with and without them, and the last checks can simply ask for emptiness.
            Sent s{bloom_.bloom, bloom_.masks, {&twin.getMainHolder().command}, {}, {}};
            if (e->bloom && e->bloom->command) s.own = {e->bloom->command.get()};
            if (MeshEffectPass* mask = e->findByFlag(MeshEffectPass::kBloomMask)) s.mask = {&mask->command};
            return s;
        });
    };
    cube->enableBloom(true, nullptr);
    Sent s = sent();
    EXPECT_EQ(s.bloom, s.main) << "without a bloom texture the main command glows";
    EXPECT_TRUE(s.masks.empty());
    // With a texture, bloom gets a command of its own in place of the main one. The list is
    // compared as a whole, so the main command glowing as well would fail the test.
    cube->enableBloom(true, solidTexture(255, 255, 0));
    cube->enableBloomMask(true);
    s = sent();
    ASSERT_EQ(s.own.size(), 1u);
    EXPECT_EQ(s.bloom, s.own) << "the bloom command with its own texture";
    ASSERT_EQ(s.mask.size(), 1u);
    EXPECT_EQ(s.masks, s.mask);
    cube->enableBloom(false, nullptr);
    cube->enableBloomMask(false);
    s = sent();
    EXPECT_TRUE(s.bloom.empty() && s.masks.empty() && s.own.empty() && s.mask.empty());
    // The flag is changed on the render thread because the draw asks for the enabled effects
    // there. The mesh still wants bloom afterwards, so the empty list can only come from the
    // chain's answer.
    onRenderThread([this] { bloom_.bloomOn = false; });
    cube->enableBloom(true, nullptr);
    EXPECT_TRUE(sent().bloom.empty()) << "nothing glows while the chain's bloom is off";
}

TEST_F(MeshEffectsTest, TurningTheReflectionOffDropsItsCodeAndSpecularDefaultsComeFromTheMesh) {
    Mesh* cube = loadCube(writeCubeC3t("env.c3t", true));
    cube->enableEnvTex(true, nullptr, solidTexture(10, 20, 30), 0.5f);
    // The switch reaches the twin through the frame's commands, so a frame has to run before the
    // twin is read.
    frameAt();
    EXPECT_TRUE(onTwin(cube, [](MeshProxy& twin) { return twin.getEffectSettings()->reflectionTexture != 0; }));
    cube->enableEnvTex(false, nullptr, nullptr, 0.5f);
    frameAt();
    struct Reflection {
        bool flag;
        Texture2DProxy *texture, *white;
    };
    // The slot is compared with the shared white texture because switching off leaves that in
    // place and not an empty slot. The flag is what tells such a filler from a real reflection.
    const Reflection off = onTwin(cube, [](MeshProxy& twin) {
        return Reflection{twin.getEffectSettings()->reflectionTexture != 0, twin.getTextureProxy(Mesh::kUsageReflection),
                          Renderer::getInstance()->getOrCreateWhiteTexProxy()};
    });
    EXPECT_FALSE(off.flag) << "a white reflection texture must not be read as full reflection";
    EXPECT_EQ(off.texture, off.white);

    // Negative intensity and power stand for the defaults, which arrive on the twin as 1 and 32.
    cube->enableSpecular(true, -1, -1, nullptr);
    frameAt();
    const std::pair<float, float> specular = onTwin(cube, [](MeshProxy& twin) {
        return std::pair{twin.getEffectSettings()->specularIntensity, twin.getEffectSettings()->specularPower};
    });
    EXPECT_EQ(specular, (std::pair{1.0f, 32.0f}));
}

TEST_F(MeshEffectsTest, ACustomEffectKeepsItsProgramThroughMaterialChangesUntilTheMaterialGoes) {
    Mesh* cube = loadCube(writeCubeC3t("custom.c3t", true));
    node_->lit = false;
    cube->setDiffuseTexture(solidTexture(200, 100, 50));
    // The fragment shader paints plain blue and reads neither texture nor colour, so a single
    // pixel tells whether this program or the mesh's usual one drew the face.
    ShaderState* custom = keep(ShaderState::createWithByteArrays(
        "attribute vec4 a_position;\nvoid main() { gl_Position = CC_MVPMatrix * a_position; }",
        "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }", "", "mesh.custom", false, false));
    // Fog goes on before the custom effect so that switching it off later is a real change of the
    // material. Together with the refresh, that gives the main holder two reasons to rebuild its
    // program while it is pinned.
    cube->enableFog(true);
    frameAt();
    cube->setCustomEffect(custom, {1, 1, 1, 1});
    EXPECT_TRUE(near(frameAt(), 0, 0, 1));
    cube->enableFog(false);
    cube->refreshProxyMaterial();
    EXPECT_TRUE(near(frameAt(), 0, 0, 1)) << "a pinned main holder is not rebuilt";
    // Dropping the material ends the pinning. The diffuse texture belongs to the mesh and
    // survives, so its 200, 100, 50 show again.
    cube->setMaterialObj(nullptr);
    EXPECT_TRUE(near(frameAt(), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f));
}

TEST_F(MeshEffectsTest, AlphaTestOnATransparentMaterialWarnsWithTheTexturePath) {
    Mesh* cube = loadCube(writeCubeC3t("alpha.c3t", true));
    Texture2D* texture = solidTexture(255, 255, 255);
    texture->setPath("skin.png");
    cube->setDiffuseTexture(texture);
    // The warning depends on this flag: alpha test and transparency have to meet on one material.
    // A frame is drawn before the errors are captured, so messages from loading stay out.
    cube->setTransparent(true);
    frameAt();
    CapturedErrors errors;
    cube->enableAlphaTest(true, {0, 0, 0, 1}, {0, 0, -1});
    frameAt();
    runFrameAndWait();  // the render thread's line reaches the game thread's callback
    EXPECT_TRUE(errors.contains("mesh:cube (whose tex is:skin.png) use Alpha Test, should not contain Transparency "
                                "channel!"))
        << errors.joined();
    // The message is only a warning; the alpha test is switched on all the same.
    EXPECT_TRUE(cube->getMaterialObj()->getParams().alphaTest);
}

// The handler's registration record goes out once per process.
TEST_F(MeshEffectsTest, TheCastCommandIsSwitchedByItsRecordRegisteredOnce) {
    // Any earlier test that switched casting on would have used up the one registration, and id 0
    // would be missing from the list. A fresh process makes the result independent of the test
    // order.
    inFreshProcess([&] {
        Mesh* cube = loadCube(writeCubeC3t("cast.c3t", true));
        frameAt();
        const ZQCommandBuffer& buffer = *director()->getCommandBuffer();
        // The frame before has handed off the loading records, so what follows this offset comes
        // from the two switches alone.
        const std::uint32_t start = buffer.getUsedSize();
        cube->setCastShadow(true);
        cube->setCastShadow(true);
        std::vector<std::uint16_t> ids;
        // The walk knows two sizes: whatever is not a registration is taken for a cast record.
        // That holds only while nothing but the cast switches writes between start and the end of
        // the loop.
        for (std::uint32_t offset = start; offset < buffer.getUsedSize();) {
            const std::uint16_t id = readCommandHeader(buffer.writtenAt(offset)).id;
            ids.push_back(id);
            offset += id == core_command::kRegisterHandler ? RegistrationRecord::kSize : MeshCastShadowRecord::kSize;
        }
        // Id 0 registers the handler and 148 switches the cast. The second call writes its record
        // again although the value is the same, but does not register again.
        EXPECT_EQ(ids, (std::vector<std::uint16_t>{0, 148, 148}));
        runFrameAndWait();
        // A frame has carried the records over, so the twin should now own a shadow command with a
        // pass and a program; switching off drops the command again.
        const bool made = onTwin(cube, [](MeshProxy& twin) {
            return twin.getShadowMeshCommand() && twin.getShadowGLProgramState() &&
                   twin.getShadowMeshCommand()->getPass() != nullptr;
        });
        EXPECT_TRUE(made);
        cube->setCastShadow(false);
        runFrameAndWait();
        EXPECT_EQ(onTwin(cube, [](MeshProxy& twin) { return twin.getShadowMeshCommand(); }), nullptr);
    });
}

struct FixedShadowSettings : ShadowMapSettingsSource {
    ShadowMapSettings shadowMapSettings() const override { return {}; }
};

// The ids of the records written since offset (a mesh's shadow values, draws and cast switches).
std::vector<std::uint16_t> recordIdsSince(const ZQCommandBuffer& buffer, std::uint32_t offset) {
    std::vector<std::uint16_t> ids;
    while (offset < buffer.getUsedSize()) {
        const std::uint16_t id = readCommandHeader(buffer.writtenAt(offset)).id;
        ids.push_back(id);
        // The next record is found by adding the size that belongs to this id. An id without a
        // case has no known size, so the walk reports a failure and returns the ids so far, that
        // one included.
        switch (id) {
            case mesh_command::kMeshShadowColor: offset += MeshShadowColorRecord::kSize; break;
            case mesh_command::kMeshShadowFocusLength: offset += MeshShadowFocusLengthRecord::kSize; break;
            case mesh_command::kMeshShadowMatrix: offset += MeshShadowMatrixRecord::kSize; break;
            case mesh_command::kMeshDraw: offset += MeshDrawRecord::kSize; break;
            case core_command::kRegisterHandler: offset += RegistrationRecord::kSize; break;
            case mesh_command::kMeshCastShadow: offset += MeshCastShadowRecord::kSize; break;
            default: ADD_FAILURE() << "record " << id; return ids;
        }
    }
    return ids;
}

TEST_F(MeshEffectsTest, AShadowReceiverGetsItsValuesAfterANewLightAndThenOnlyWhatChanged) {
    Mesh* cube = loadCube(writeCubeC3t("receiver.c3t", true));
    node_->lit = false;
    frameAt();
    FixedShadowSettings settings;
    BaseLight* sun = keep(BaseLight::create(LightType::Directional));
    sun->setDirection({0, -1, -1});
    auto* map = keep(new ShadowTexture(sun, &settings));
    // The object was created with one reference and keep added another. Giving back the first
    // leaves kept_ as the only owner, which releases it in TearDown.
    map->release();
    ASSERT_TRUE(map->init(64, 64));
    // Fitted to a main camera, then a frame's shadow pass that leaves the light camera where it was.
    Camera* eye = keep(Camera::createPerspective(60, 1, 1, 1000));
    eye->setPosition3D({0, 100, 200});
    eye->lookAt({0, 0, 0}, {0, 1, 0});
    // The first pass fits the light camera to the eye. Bringing the eye's matrix up to date and
    // clearing its change mark makes the second pass find an eye that has not moved, so nothing is
    // fitted again.
    map->beginFramePass(eye, false);
    eye->getViewProjectionMatrix(true);
    eye->clearViewChanged();
    map->beginFramePass(eye, false);
    // A refit in this frame could make later draws send shadow values again and blur the id lists
    // below, so the test stops here if one took place.
    ASSERT_FALSE(map->refittedThisFrame());
    cube->setShadowLight(map);

    const ZQCommandBuffer& buffer = *director()->getCommandBuffer();
    // Draws directly, without the node, and reads the ids from the buffer before the frame is
    // handed off. Only the records of this one draw lie after start.
    auto idsOfDraw = [&](std::uint32_t flags) {
        const std::uint32_t start = buffer.getUsedSize();
        cube->draw(0, Mat4(), flags, false, 0, {1, 1, 1, 1}, 0, 0);
        return recordIdsSince(buffer, start);
    };
    using Ids = std::vector<std::uint16_t>;
    EXPECT_EQ(idsOfDraw(0), (Ids{55, 56, 57, 51})) << "a new light sends every value";
    EXPECT_EQ(idsOfDraw(0), (Ids{51}));
    // The flag alone brings the matrix record: the transform passed is the same identity as
    // before. Of the ids, 57 is the shadow matrix and 51 the draw itself.
    EXPECT_EQ(idsOfDraw(0x1), (Ids{57, 51})) << "a moved transform sends the matrix";
    runFrameAndWait();

    struct Receiver {
        bool present = false;
        std::vector<float> colour;
        Texture2DProxy *map = nullptr, *expectedMap = nullptr;
    };
    FrameBufferProxy* lightBuffer = map->getFrameBuffer()->getProxy();
    const Receiver seen = onTwin(cube, [lightBuffer](MeshProxy& twin) {
        Receiver r;
        r.present = twin.getShadowReceiver() != nullptr;
        GLProgramState* state = twin.getMainHolder().pass->getGLProgramState();
        // Without a program or without the uniform the colour stays empty and the comparison after
        // the visit fails, where a bare access would crash the render thread.
        if (const UniformValue* v = state ? state->getUniformValue("u_shadowColor") : nullptr)
            r.colour.assign(v->getFloats(), v->getFloats() + 3);
        if (const UniformValue* v = state ? state->getUniformValue("u_shadowMap") : nullptr) r.map = v->getTexture();
        const RenderTargetBaseProxy* depth = lightBuffer->getDepthTextureStencilTarget();
        // The depth texture is expected when the light's buffer has one, and otherwise the colour
        // target's texture, so the test holds for both kinds of frame buffer.
        r.expectedMap = depth && depth->getTexture() ? depth->getTexture() : lightBuffer->getColorTarget()->getTexture();
        return r;
    });
    EXPECT_TRUE(seen.present);
    EXPECT_EQ(seen.colour, (std::vector<float>{0.25f, 0.5f, 0.75f})) << "the shadow colour of the settings";
    // Checked apart from the comparison, which would also pass if both pointers were null.
    EXPECT_NE(seen.map, nullptr);
    EXPECT_EQ(seen.map, seen.expectedMap) << "the light's frame buffer texture is the shadow map";

    cube->setShadowLight(nullptr);
    runFrameAndWait();
    EXPECT_FALSE(onTwin(cube, [](MeshProxy& twin) { return twin.getShadowReceiver() != nullptr; }));
    EXPECT_EQ(idsOfDraw(0), (Ids{51})) << "no shadow records without a light";
}

// Overlay runs through off, on, and on with a culling texture; hue through off, on, and on with a
// palette. With the two UV switches that makes 3 * 2 * 2 * 3 = 36 settings for each of the four
// vertex types.
TEST_F(MeshEffectsTest, EveryDynamicEffectCombinationCompilesAndLinksForEveryPassType) {
    Texture2DProxy* culling = solid(255, 255, 255);
    for (unsigned type : {kMaterialPositionTexture, kMaterialPosition, kMaterialPositionNormalTexture,
                          kMaterialPositionNormal}) {
        for (int overlay = 0; overlay < 3; ++overlay)
            for (int uv = 0; uv < 2; ++uv)
                for (int masked = 0; masked < 2; ++masked)
                    for (int hsl = 0; hsl < 3; ++hsl) {
                        // Fresh settings for each round keep one combination's switches out of the
                        // next one's program key.
                        MeshRenderEffects settings;
                        ZqEffect* zq = settings.ensureZqEffect();
                        zq->overlay = overlay > 0, zq->overlayAlphaCulling = overlay == 2 ? culling : nullptr;
                        zq->uvAnimation = uv, zq->maskUVAnimation = masked;
                        zq->hsl = hsl > 0, zq->hsl2DPalette = hsl == 2;
                        // With every switch off there is no dynamic program to build, so that
                        // combination is passed over.
                        if (!zq->anyOn()) continue;
                        const MaterialProgramKey key =
                            makeMaterialProgramKey(type, false, false, false, &settings, nullptr, true);
                        // The key goes into the trace so that a failing build names its
                        // combination.
                        SCOPED_TRACE(key.key);
                        EXPECT_NE(build(type, &settings, holder(), true), nullptr);
                        zq->overlayAlphaCulling = nullptr;  // not the effect's own reference
                    }
    }
}

TEST_F(MeshEffectsTest, TheOverlayTechniqueNeedsItsTextureAndNormalsForTheEdgeAndCullsWithTheDummyTexture) {
    // The model is written without normals, which is what the edge needs and will be refused for
    // later on.
    Mesh* flat = loadCube(writeCubeC3t("overlay.c3t", false));
    frameAt();
    CapturedErrors errors;
    MeshOverlaySource source;
    source.effectName = "glow.gfx";
    flat->enableOverlayTechnique(&source);
    // No frame runs between the call and this check, so the message must already come from the
    // game-side call.
    EXPECT_TRUE(errors.contains("ERROR_RES: [glow.gfx] [Other] overlay tex not exist!")) << errors.joined();
    runFrameAndWait();
    EXPECT_EQ(onTwin(flat, [](MeshProxy& twin) { return twin.getEffectSettings() ? twin.getEffectSettings()->zq.get() : nullptr; }),
              nullptr)
        << "nothing is posted without a texture";

    // The same source is completed and used again, now with a texture but no culling texture,
    // although culling is asked for.
    source.texture = solidTexture(0, 0, 255);
    source.edge = true;
    source.alphaCulling = true;
    flat->enableOverlayTechnique(&source);
    EXPECT_TRUE(errors.contains("mesh:cube use overlay effect: glow.gfx but not exist normal data")) << errors.joined();
    flat->setOverlayParams({1, 0, 0, 1}, {2, 3, 4, 5}, 0.5f);
    frameAt();
    struct Overlay {
        // The starting values are the opposite of what is expected, so a result that was never
        // filled in cannot pass.
        bool on = false, edge = true;
        Texture2DProxy *texture = nullptr, *culling = nullptr;
        float cullingValue = 0;
    };
    const Overlay seen = onTwin(flat, [](MeshProxy& twin) {
        const ZqEffect& zq = *twin.getEffectSettings()->zq;
        return Overlay{zq.overlay != 0, zq.overlayEdge != 0, zq.overlayTexture, zq.overlayAlphaCulling,
                       zq.overlayAlphaCullingValue};
    });
    EXPECT_TRUE(seen.on);
    EXPECT_FALSE(seen.edge) << "no edge without normals";
    EXPECT_EQ(seen.texture, source.texture->getProxy());
    // As the source named no culling texture, the shared dummy takes the place, and the program
    // still has something to sample.
    EXPECT_EQ(seen.culling, TextureCache::getInstance()->getDummyTexture()->getProxy());
    EXPECT_EQ(seen.cullingValue, 0.5f);
    flat->enableOverlayTechnique(nullptr);
    frameAt();
    EXPECT_FALSE(onTwin(flat, [](MeshProxy& twin) { return twin.getEffectSettings()->zq->overlay != 0; }));
}

TEST_F(MeshEffectsTest, MaskedUVAnimationKeepsItsFirstTexturesWhenSwitchedOnAgainAndNeedsBoth) {
    Mesh* cube = loadCube(writeCubeC3t("masked.c3t", true));
    // Only the identity of these textures counts; the pairs A and B let the test tell whose
    // textures the twin holds.
    Texture2D *colourA = solidTexture(1, 0, 0), *maskA = solidTexture(2, 0, 0);
    Texture2D *colourB = solidTexture(3, 0, 0), *maskB = solidTexture(4, 0, 0);
    CapturedErrors errors;
    // The first two calls lack one texture each and are answered with a message. The third is the
    // first complete one and sets the textures, space 1 and blend 0.5.
    cube->enableMaskUVAnimation(true, {1, 0}, nullptr, maskA, 0, 0.5f, {-1, -1}, {}, {1, 1});
    cube->enableMaskUVAnimation(true, {1, 0}, colourA, nullptr, 0, 0.5f, {-1, -1}, {}, {1, 1});
    cube->enableMaskUVAnimation(true, {1, 0}, colourA, maskA, 1, 0.5f, {-1, -1}, {}, {1, 1});
    // Switching on again with other values divides them: textures, space and blend stay as the
    // third call set them, while the speed becomes (0, 2) and the limits (3, 3).
    cube->enableMaskUVAnimation(true, {0, 2}, colourB, maskB, 0, 0.25f, {3, 3}, {}, {1, 1});
    frameAt();
    runFrameAndWait();  // the render thread's lines reach the game thread
    EXPECT_TRUE(errors.contains("maskUVAni colorTex not exist")) << errors.joined();
    EXPECT_TRUE(errors.contains("maskUVAni maskTex not exist")) << errors.joined();
    struct Masked {
        Texture2DProxy *colour, *mask;
        int space;
        float blend;
        Vec2 speed, limits;
    };
    const Masked seen = onTwin(cube, [](MeshProxy& twin) {
        const ZqEffect& zq = *twin.getEffectSettings()->zq;
        return Masked{zq.colorTexture, zq.maskTexture, zq.uvSpace, zq.uvBlend, zq.uvSpeed, zq.loopLimits};
    });
    EXPECT_EQ(seen.colour, colourA->getProxy());
    EXPECT_EQ(seen.mask, maskA->getProxy());
    EXPECT_EQ(seen.space, 1);
    EXPECT_EQ(seen.blend, 0.5f);
    EXPECT_EQ(seen.speed.y, 2.0f) << "the animation restarts with the new speeds";
    EXPECT_EQ(seen.limits.x, 3.0f);
}

TEST_F(MeshEffectsTest, GroundShadowsTakeTheSettingsColourAndDefaultHeightAndTheirPassFollowsTheLight) {
    Mesh* cube = loadCube(writeCubeC3t("ground.c3t", true));
    // FLT_MIN is the marker for the default height, which the services give as 7; a real height
    // would be used as passed. The other two numbers are the offsets.
    cube->setGroundShadow(true, FLT_MIN, 2, -3);
    // The ground shadow hangs behind the mesh's own material as the next in its chain. The pointer
    // is good only until the shadow is switched off below, so its values are all read before that.
    const auto* shadow = dynamic_cast<const MaterialObjGroundShadow*>(cube->getMaterialObj()->getNext());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->groundHeight, 7.0f) << "the script's default height takes the settings' height";
    EXPECT_EQ(std::vector<float>(shadow->shadowColor, shadow->shadowColor + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f}));
    // Each part of (-1, -1, -1) scaled to length 1, about -0.577.
    const float d = -1 / std::sqrt(3.0f);
    EXPECT_NEAR(shadow->lightDir[0], d, 1e-6f);
    EXPECT_NEAR(shadow->lightDir[2], d, 1e-6f) << "(-1, -1, -1) without a directional global light";
    EXPECT_EQ(shadow->offsetX, 2);
    cube->setGroundShadow(false, 0, 0, 0);
    EXPECT_EQ(cube->getMaterialObj()->getNext(), nullptr);

    // The instanced batches' pass: made from a ground-shadow program, updated with the light.
    frameAt();
    struct Pass4 {
        std::string name;
        std::vector<float> heightAndOffset;
    };
    const Pass4 seen = onTwin(cube, [](MeshProxy& twin) {
        GLProgramState* state = createMaterialProgramState(kMaterialGroundShadow, false, false, false,
                                                           twin.ensureEffectSettings(), nullptr, false);
        // Height 1 with offsets 4 and 5. The update that follows gives only a new height, so the
        // uniform must end as 9, 4, 5 and not lose the offsets.
        twin.enableGroundShadowPass(true, state, {0, 0, 0, 0.5f}, {0, -1, 0}, false, 1, 4, 5);
        twin.updateGroundShadowUniforms({0, 0, 0, 0.5f}, {0, -1, 0}, 9);
        const MeshEffectPass* pass = twin.getEffectSettings()->findByFlag(MeshEffectPass::kGroundShadow);
        Pass4 p;
        // A missing pass returns the empty result, which fails the name check on the test's thread
        // without touching a null pointer.
        if (!pass) return p;
        p.name = pass->material->getName();
        const UniformValue* v = state->getUniformValue("u_heightAndOffset");
        if (v) p.heightAndOffset.assign(v->getFloats(), v->getFloats() + 3);
        // The pass is removed in the same visit, after its name and values were copied out, so
        // nothing returned points into it.
        twin.enableGroundShadowPass(false, nullptr, {}, {}, false, 0, 0, 0);
        return p;
    });
    EXPECT_EQ(seen.name, "groundShadow");
    EXPECT_EQ(seen.heightAndOffset, (std::vector<float>{9, 4, 5})) << "a new height with the stored offsets";
    EXPECT_EQ(onTwin(cube, [](MeshProxy& twin) { return twin.getEffectSettings()->findByFlag(MeshEffectPass::kGroundShadow); }),
              nullptr);
}

TEST_F(MeshEffectsTest, AColourEffectPinsTheMainProgramUntilItIsRemovedAndNeedsASkin) {
    Mesh* bare = loadCube(writeCubeC3t("colour.c3t", true));
    node_->lit = false;
    CapturedErrors errors;
    // The mesh has no texture yet, so there is nothing to stand in for the missing skin.
    bare->setColorEffectTextures(nullptr, nullptr, nullptr, {1, 1, 1, 1});
    EXPECT_TRUE(errors.contains("Mesh SetColorEffect texProxy is nullptr")) << "no skin and no diffuse texture";

    bare->setDiffuseTexture(solidTexture(200, 100, 50));
    // The program shows which way the switch went: with i_useTColor at 0 it gives the centre of
    // the skin, with 1 plain green. s_ttexture is declared but not sampled.
    ShaderState* replaced = keep(ShaderState::createWithByteArrays(
        "attribute vec4 a_position;\nvoid main() { gl_Position = CC_MVPMatrix * a_position; }",
        "uniform sampler2D s_texture;\nuniform sampler2D s_ttexture;\nuniform int i_useTColor;\n"
        "void main() { gl_FragColor = vec4(texture2D(s_texture, vec2(0.5)).rgb, 1.0) * float(1 - i_useTColor)"
        " + vec4(0.0, 1.0, 0.0, 1.0) * float(i_useTColor); }",
        "", "mesh.tcolor", false, false));
    runFrameAndWait();
    bare->setColorEffectTextures(replaced, nullptr, nullptr, {1, 1, 1, 1});
    EXPECT_TRUE(near(frameAt(), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f)) << "the skin is the diffuse texture";
    // The template's own colour, 9, 9, 9, never reaches the screen, so green can only come from
    // the switch.
    bare->setColorEffectTextures(replaced, nullptr, solidTexture(9, 9, 9), {1, 1, 1, 1});
    EXPECT_TRUE(near(frameAt(), 0, 1, 0)) << "a template switches the T-colour on";
    EXPECT_TRUE(onTwin(bare, [](MeshProxy& twin) { return twin.getMainHolder().material->pinned; }));
    // A null program takes the effect away, and with it the pin on the main material.
    bare->setColorEffectTextures(nullptr, nullptr, nullptr, {1, 1, 1, 1});
    runFrameAndWait();
    EXPECT_FALSE(onTwin(bare, [](MeshProxy& twin) { return twin.getMainHolder().material->pinned; }));
}

}  // namespace
}  // namespace engine::testing

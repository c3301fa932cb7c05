// The scene's shadow passes on the real render thread: the light camera draws the nodes that
// carry the caster bit into the map (a depth texture, or colour with depth packed by the caster
// program when depth textures are missing), only while shadows are active; shadows rise and fall
// with maps, casters and receivers, and falling clears the maps; a mesh caster's shadow shows on
// a mesh receiver in the frame, beside a glowing mesh and a glowing one its bloom mask hides.
#include <array>

#include "engine/renderer/ShadowTextureProxy.h"
#include "spritex/PostProcessManager.h"
#include "tests/spritex/ShadowSceneSupport.h"

namespace engine::testing {
namespace {

TEST_F(ShadowPasses, TheLightCameraDrawsCastersIntoTheMapWhileShadowsAreActive) {
    const bool depthTextures = Configuration::getInstance()->supportsDepthTexture();
    ShadowTestCaster caster;
    ShadowTestReceiver receiver;
    ShadowTexture* map = activate(caster, receiver);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(manager_->isShadowsActive());
    EXPECT_EQ(receiver.map, map) << "the receiver took the new map";
    drawFrames(3);
    const Pixel far = depthTextures ? Pixel{255, 0, 0, 255} : Pixel{255, 255, 255, 255};
    std::vector<Pixel> texels = readMap(map, depthTextures);
    const long cleared = countOf(texels, far);
    EXPECT_GT(cleared, 0) << "the ground around the wall holds the farthest depth";
    EXPECT_LT(cleared, long(texels.size())) << "the wall reached the map";
    if (!depthTextures) { EXPECT_GT(countOf(texels, kRed), 0); }
    EXPECT_EQ(readPixel(32, 24).r, 0) << "the main pass does not draw the caster";

    // Removing the only caster makes shadows fall and clears the map.
    manager_->removeShadowCaster(&caster);
    EXPECT_FALSE(manager_->isShadowsActive());
    drawFrames(2);
    EXPECT_EQ(countOf(readMap(map, depthTextures), far), long(texels.size()));
}

TEST_F(ShadowPasses, WithoutDepthTexturesTheMapIsAColourTarget) {
    Configuration::getInstance()->setSupportsDepthTexture(false);
    ShadowTestCaster caster;
    ShadowTestReceiver receiver;
    ShadowTexture* map = activate(caster, receiver);
    ASSERT_NE(map, nullptr);
    drawFrames(3);
    std::vector<Pixel> texels = readMap(map, false);
    EXPECT_GT(countOf(texels, kRed), 0);
    EXPECT_GT(countOf(texels, Pixel{255, 255, 255, 255}), 0);
    EXPECT_EQ(countOf(texels, kRed) + countOf(texels, Pixel{255, 255, 255, 255}), long(texels.size()));
}

TEST_F(ShadowPasses, ShadowsRiseAndFallWithMapsCastersAndReceivers) {
    ShadowTestCaster caster;
    auto* receiver = new ShadowTestReceiver();
    manager_->addShadowCaster(&caster);
    manager_->addShadowReceiver(receiver, 1);
    EXPECT_FALSE(manager_->isShadowsActive()) << "no map yet";
    ShadowTexture* map = manager_->addShadowLight(light_);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(manager_->addShadowLight(light_), map) << "one map per light";
    EXPECT_TRUE(manager_->isShadowsActive());
    delete receiver;
    EXPECT_FALSE(manager_->isShadowsActive());

    // Removing the light unlinks and drops its receivers.
    ShadowTestReceiver linked;
    manager_->addShadowReceiver(&linked, 1);
    linked.map = map;
    EXPECT_TRUE(manager_->isShadowsActive());
    manager_->removeShadowLight(light_);
    EXPECT_EQ(linked.map, nullptr);
    EXPECT_TRUE(manager_->getReceivers().empty());
    EXPECT_EQ(manager_->findShadowTexture(light_), nullptr);
    EXPECT_FALSE(manager_->isShadowsActive());

    // A light that dies takes its map along.
    BaseLight* dying = BaseLight::create(LightType::Directional);
    dying->retain();
    ASSERT_NE(manager_->addShadowLight(dying), nullptr);
    dying->release();
    drawFrames(2);
    EXPECT_TRUE(manager_->getShadowTextures().empty());
}

// A mesh linked to the map sends its twin's shadow values: all of them on the first draw, then
// only what changed (a moved mesh its matrix).
TEST_F(ShadowPasses, AMeshSendsItsTwinWhatChangedInTheFrame) {
    ShadowTestCaster caster;
    ShadowTestReceiver receiver;
    ShadowTexture* map = activate(caster, receiver);
    ASSERT_NE(map, nullptr);
    manager_->setShadowColor(0.25f, 0.5f, 0.75f, 1.0f);
    manager_->setShadowFadeFactor(0.5f);
    map->refresh();  // the light moved: a full fit
    drawFrames(1);
    ASSERT_TRUE(map->paramsChangedThisFrame());
    ASSERT_TRUE(map->fullFitThisFrame());
    ASSERT_TRUE(map->refittedThisFrame());
    Mesh* mesh = groundSquare(10);
    mesh->retain();
    mesh->setShadowLight(map);
    // The twin's shadow values come with a posted task; the draws below, recorded ahead of a
    // frame's first record, run before that frame's tasks.
    drawFrames(1);
    EXPECT_FALSE(map->paramsChangedThisFrame() || map->fullFitThisFrame() || map->refittedThisFrame())
        << "a still frame";
    struct Sent {
        float colour[3] = {};
        float factor = 0, focus = 0;
        std::array<float, 16> matrix{};
    };
    // What the twin's shadow values hold; a mark of -1 everywhere shows what the next draw sends.
    const auto sent = [&](bool mark) {
        Sent s;
        onRenderThread([&] {
            ShadowTextureProxy* r = mesh->getProxy()->getShadowReceiver();
            ASSERT_NE(r, nullptr);
            std::copy(r->shadowColor, r->shadowColor + 3, s.colour);
            s.factor = r->shadowFactor, s.focus = r->focusLength;
            std::copy(r->lightPVMMatrix.m.begin(), r->lightPVMMatrix.m.end(), s.matrix.begin());
            if (!mark) return;
            std::fill(r->shadowColor, r->shadowColor + 3, -1.0f);
            r->shadowFactor = r->focusLength = -1;
            std::fill(r->lightPVMMatrix.m.begin(), r->lightPVMMatrix.m.end(), -1.0f);
        });
        return s;
    };
    const auto drawMesh = [&](const Mat4& model, std::uint32_t flags) {
        const Mat4 expected = map->getLightCamera()->getViewProjectionMatrix() * model;
        mesh->draw(0, model, flags, false, 0, {1, 1, 1, 1}, 0, 0);
        drawFrames(1);
        return expected;
    };
    const auto expectMatrix = [](const std::array<float, 16>& seen, const float* expected) {
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(seen[std::size_t(i)], expected[i]) << i;
    };

    const float focus = map->getFocusLength();
    const Mat4 first = drawMesh(Mat4::translation(5, 0, 0), 0);
    const Sent all = sent(true);
    EXPECT_FLOAT_EQ(all.colour[0], 0.25f);
    EXPECT_FLOAT_EQ(all.colour[1], 0.5f);
    EXPECT_FLOAT_EQ(all.colour[2], 0.75f);
    EXPECT_FLOAT_EQ(all.factor, 0.5f);
    EXPECT_FLOAT_EQ(all.focus, focus);
    expectMatrix(all.matrix, first.m);

    // A still draw sends nothing; a moved one its matrix alone.
    drawMesh(Mat4::translation(5, 0, 0), 0);
    const Sent still = sent(false);
    EXPECT_EQ((std::array<float, 5>{still.colour[0], still.colour[1], still.colour[2], still.factor, still.focus}),
              (std::array<float, 5>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(still.matrix, (std::array<float, 16>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    const Mat4 moved = drawMesh(Mat4::translation(9, 0, 0), 0x1);
    const Sent matrixOnly = sent(false);
    EXPECT_EQ(matrixOnly.colour[0], -1.0f);
    EXPECT_EQ(matrixOnly.focus, -1.0f);
    expectMatrix(matrixOnly.matrix, moved.m);
    mesh->release();
}

// The unit cube scaled by side and centred at height y; closed, so that it casts whichever faces
// the culling state leaves.
Mesh* cubeAt(float side, float y) {
    CubeArrays cube = cubeArrays();
    for (std::size_t i = 0; i < cube.positions.size(); ++i)
        cube.positions[i] = cube.positions[i] * side + (i % 3 == 1 ? y : 0.0f);
    const float h = side / 2;
    return Mesh::createWithArrays(cube.positions, cube.normals, cube.uvs, cube.indices, AABB{{-h, y - h, -h}, {h, y + h, h}});
}

// A 60-unit cube at height 40 over the ground that only the light camera draws, casting.
class MeshShadows : public ShadowGround {
protected:
    void SetUp() override {
        ShadowGround::SetUp();
        MeshTestNode* block = meshNode(cubeAt(60, 40), ShadowTexture::kLightCameraFlag);
        block->castsShadow = true;
        scene_->addChild(block);
        block->meshes().front()->setCastShadow(true);
    }
};

TEST_F(MeshShadows, AMeshCasterDarkensAMeshReceiverWhereTheLightFallsOnIt) {
    drawFrames(3);
    const Pixel white{255, 255, 255, 255};
    EXPECT_NEAR(seen({0, 0, -40}).r, 64, 4) << "in the shadow: the shadow colour";
    EXPECT_EQ(seen({0, 0, 60}), white) << "in front of the shadow";
    EXPECT_EQ(seen({100, 0, -40}), white) << "beside the shadow";

    ground_->meshes().front()->setShadowLight(nullptr);
    drawFrames(2);
    EXPECT_EQ(seen({0, 0, -40}), white) << "a mesh that stops receiving shows no shadow";
}

TEST_F(MeshShadows, ShadowsAGlowAndAMaskedGlowShareOneScene) {
    installPostProcessing();
    ground_->colour = {0.5f, 0.5f, 0.5f, 1};
    // Two glowing cubes on the ground; a dark cube with the mask switch encloses one, with room
    // to spare for the bloom content's polygon offset at this small size.
    MeshTestNode* glowing = meshNode(cubeAt(20, 10), 2);
    glowing->setPosition3D({70, 0, 40});
    MeshTestNode* hidden = meshNode(cubeAt(20, 10), 2);
    hidden->setPosition3D({-70, 0, 40});
    MeshTestNode* mask = meshNode(cubeAt(50, 25), 2);
    mask->setPosition3D({-70, 0, 40});
    mask->colour = {0, 0, 0, 1};
    for (MeshTestNode* node : {glowing, hidden, mask}) scene_->addChild(node);
    glowing->meshes().front()->enableBloom(true, nullptr);
    hidden->meshes().front()->enableBloom(true, nullptr);
    mask->meshes().front()->enableBloomMask(true);
    PostProcessManager::enableBloomEffect(100, 2, 1.0f, 0);
    drawFrames(4);
    // The glow spreads a few levels over the whole ground.
    const int plain = seen({0, 0, 100}).r;
    EXPECT_NEAR(plain, 128, 6);
    const int shaded = seen({0, 0, -40}).r;
    EXPECT_GT(shaded, plain / 5) << "the cube's shadow: about a quarter of the ground";
    EXPECT_LT(shaded, plain / 3);
    EXPECT_GT(seen({70, 0, 10}).r, 200) << "the ground behind the glowing cube";
    // In front of each cube, mirrored: glow before the glowing one, none before the masked one.
    EXPECT_GT(seen({70, 0, 110}).r, 133);
    EXPECT_NEAR(seen({-70, 0, 110}).r, 128, 2);
    EXPECT_GT(seen({110, 0, 80}).r, 133);
    EXPECT_NEAR(seen({-110, 0, 80}).r, 128, 2);
}

TEST_F(ShadowPasses, TypeTwoTurnsTheShadowLightsIntoTheGroundLight) {
    scene_->addLight(light_);
    manager_->setShadowType(1);
    ASSERT_NE(manager_->findShadowTexture(light_), nullptr);
    manager_->setShadowType(2);
    EXPECT_TRUE(manager_->getShadowTextures().empty());
    EXPECT_EQ(manager_->getGroundLight(), light_);
    manager_->setShadowType(5);  // taken as 0
    EXPECT_EQ(manager_->getShadowType(), 0);
    EXPECT_EQ(manager_->getGroundLight(), nullptr);
    EXPECT_NE(manager_->findShadowTexture(light_), nullptr);
}

TEST_F(ShadowPasses, ALightRegistersItsShadowOnceAndAgainWhenItReentersTheScene) {
    BaseLight* sun = BaseLight::create(LightType::Directional);
    sun->retain();
    sun->enableShadow(true);
    ShadowTexture* map = manager_->findShadowTexture(sun);
    ASSERT_NE(map, nullptr) << "registered outside any scene";
    sun->enableShadow(true);
    EXPECT_EQ(manager_->getShadowTextures().size(), 1u) << "a repeat switch registers nothing";
    EXPECT_EQ(manager_->findShadowTexture(sun), map);

    scene_->addChild(sun);
    sun->removeFromParentAndCleanup(false);
    EXPECT_EQ(manager_->findShadowTexture(sun), nullptr) << "leaving drops the map";
    EXPECT_TRUE(sun->isShadowEnabled());
    scene_->addChild(sun);
    EXPECT_NE(manager_->findShadowTexture(sun), nullptr) << "re-entering casts again";

    sun->enableShadow(false);
    EXPECT_EQ(manager_->findShadowTexture(sun), nullptr);
    sun->removeFromParentAndCleanup(true);
    sun->release();
}

}  // namespace
}  // namespace engine::testing

// The 3D batch node on the real renderer: instanced, merged and plain-sprite drawings of one
// scene, the records an animated batch sends per frame, the palette limit on both threads,
// refused instances, settings posted once per change, and the node's own model records.
#include <algorithm>
#include <atomic>
#include <functional>
#include <tuple>
#include <cfloat>
#include <cstdlib>

#include "engine/3d/Light3D.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/Mesh.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/renderer/Renderer.h"
#include "spritex/GlobalEffectManager.h"
#include "spritex/PostProcessManager.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Sprite3DBatchNode.h"
#include "sprite3d/Sprite3DBatchNodeProxy.h"
#include "sprite3d/Sprite3DBatchRecords.h"
#include "tests/sprite3d/BatchModelFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/ConfigurationOverride.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Counts the batch records the render thread runs, passing each to its handler.
std::atomic<int> g_seen[3];
template <int Slot, std::uint32_t (*Handler)(const std::uint8_t*)>
std::uint32_t counted(const std::uint8_t* record) {
    ++g_seen[Slot];
    return Handler(record);
}

class Sprite3DBatchNodeTest : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        driver_ = readDriverAnswers();
        ASSERT_TRUE(driver_.instancing) << "the GL of the test run draws instanced";
    }
    void TearDown() override {
        if (batch_) batch_->removeFromParent();
        probeConfigurationWith(driver_);
        installSprite3DBatchCommandHandlers();
        Sprite3DTest::TearDown();
    }
    void forceFallback() {
        ProbeAnswers answers = driver_;
        answers.instancing = false;
        probeConfigurationWith(answers);
    }
    Sprite3DBatchNode* makeBatch(const std::string& path) {
        batch_ = keep(Sprite3DBatchNode::create());
        EXPECT_TRUE(batch_->initWithFile(path));
        scene_->addChild(batch_);
        return batch_;
    }
    // An instance sprite, never put in the scene itself.
    Sprite3D* instanceAt(Vec3 position, float scale) {
        Sprite3D* sprite = keep(Sprite3D::create());
        sprite->setPosition3D(position);
        sprite->setScale(scale);
        return sprite;
    }
    void countRecords() {
        for (auto& seen : g_seen) seen = 0;
        installCommandHandler(BatchVertexBufferRecord::kId, &counted<0, RCMD_Sprite3DBatchVertexBuffer_impl>);
        installCommandHandler(BatchDrawRecord::kId, &counted<1, RCMD_Sprite3DBatchDraw_impl>);
        installCommandHandler(BatchMatrixPaletteRecord::kId, &counted<2, RCMD_Sprite3DBatchMatrixPalette_impl>);
    }
    // Records 59, 60 and 61 of one frame.
    std::vector<int> recordsOfAFrame() {
        for (auto& seen : g_seen) seen = 0;
        runFrameAndWait();
        onRenderThread([] {});
        return {g_seen[0].load(), g_seen[1].load(), g_seen[2].load()};
    }
    template <class Read>
    auto onBatchTwin(Read read) {
        decltype(read(*batch_->getProxy())) value{};
        onRenderThread([&] { value = read(*batch_->getProxy()); });
        return value;
    }
    std::vector<Pixel> grid() {
        runFrameAndWait();
        std::vector<Pixel> pixels;
        for (float y : {-0.5f, 0.0f, 0.5f})
            for (float x : {-0.85f, -0.6f, -0.3f, 0.0f, 0.3f, 0.6f, 0.85f}) pixels.push_back(pixelAt(x, y));
        return pixels;
    }
    static void expectSameFrame(const std::vector<Pixel>& a, const std::vector<Pixel>& b, const char* what) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE(std::abs(a[i].r - b[i].r) <= 2 && std::abs(a[i].g - b[i].g) <= 2 && std::abs(a[i].b - b[i].b) <= 2)
                << what << " at sample " << i;
    }

    ProbeAnswers driver_;
    Sprite3DBatchNode* batch_ = nullptr;
};

TEST_F(Sprite3DBatchNodeTest, InstancedMergedAndPlainSpritesDrawTheSameScene) {
    const std::string path = batchStaticModel();
    const std::vector<std::pair<Vec3, float>> placed = {{{-0.6f, 0, 0}, 0.3f}, {{0, 0.5f, 0}, 0.3f}, {{0.6f, 0, 0}, 0.25f}};

    makeBatch(path);
    for (const auto& [position, scale] : placed) ASSERT_TRUE(batch_->addBatchChild(instanceAt(position, scale)));
    const std::vector<Pixel> instanced = grid();
    EXPECT_TRUE(near(pixelAt(-0.6f, 0), 1, 0, 0)) << "an instance";
    EXPECT_TRUE(near(pixelAt(0, 0), 0, 0, 0)) << "between instances";
    EXPECT_TRUE(near(pixelAt(0, 0.5f), 1, 0, 0)) << "the raised instance";
    batch_->removeFromParent();

    for (const auto& [position, scale] : placed) {
        Sprite3D* sprite = show(load(path));
        sprite->setPosition3D(position);
        sprite->setScale(scale);
        sprite->enableCheckAABBVisible(false, false);  // culled by the default camera, not this projection
    }
    expectSameFrame(instanced, grid(), "plain sprites");
    for (Sprite3D* sprite : sprites_) sprite->removeFromParent();
    sprites_.clear();

    forceFallback();
    makeBatch(path);
    ASSERT_FALSE(batch_->isInstancingSupported());
    // The merged meshes read the node's own records, not the model cache's.
    Sprite3DCache::getInstance()->removeAllSpriteData();
    for (const auto& [position, scale] : placed) ASSERT_TRUE(batch_->addBatchChild(instanceAt(position, scale)));
    expectSameFrame(instanced, grid(), "merged meshes");
    ASSERT_FALSE(batch_->getBatchMeshes().empty());
    for (Mesh* mesh : batch_->getBatchMeshes()) EXPECT_EQ(mesh->getName(), "cmbDraw");
}

TEST_F(Sprite3DBatchNodeTest, AHundredAnimatedInstancesSendOnePaletteAndOneDrawAFrameAndMatricesOnlyAfterAMove) {
    const std::string path = batchSkinnedModel();
    makeBatch(path);
    Animation3D* slide = Animation3D::create(path, "");
    ASSERT_NE(slide, nullptr);
    countRecords();
    std::vector<Sprite3D*> instances;
    // Held at the last key: each cube's bone 0.6 along x of its own place.
    for (int i = 0; i < 100; ++i) {
        instances.push_back(instanceAt({i == 0 ? 0.0f : 5.0f, 0, 0}, 1.0f));
        ASSERT_TRUE(batch_->addChildAndAnimation(instances.back(), slide, 30, 30, 30.0f, true, 0, 0));
    }
    EXPECT_EQ(recordsOfAFrame(), (std::vector<int>{2, 1, 1})) << "matrices and bone offsets, draw, palette";
    EXPECT_EQ(batch_->getMatricesPerInstance(), 1);
    EXPECT_EQ(onBatchTwin([](Sprite3DBatchNodeProxy& twin) { return twin.getPaletteRowCount(); }), 300);
    EXPECT_EQ(recordsOfAFrame(), (std::vector<int>{0, 1, 1})) << "nothing moved";
    EXPECT_EQ(onBatchTwin([](Sprite3DBatchNodeProxy& twin) { return twin.getMeshProxies().size(); }), 1u)
        << "one command, for the one mesh";

    EXPECT_TRUE(near(pixelAt(0.6f, 0), 0, 1, 0)) << "the first instance posed at the clip's end";
    EXPECT_TRUE(near(pixelAt(0, 0), 0, 0, 0));
    instances[0]->setPosition3D({-0.6f, 0, 0});
    EXPECT_EQ(recordsOfAFrame(), (std::vector<int>{1, 1, 1})) << "the matrices go again after a move";
    EXPECT_TRUE(near(pixelAt(0, 0), 0, 1, 0)) << "moved to -0.6, posed 0.6 further";
    instances[0]->setVisible(false);
    EXPECT_EQ(recordsOfAFrame(), (std::vector<int>{2, 1, 1})) << "a hidden instance leaves the matrices and offsets";
    EXPECT_TRUE(near(pixelAt(0, 0), 0, 0, 0)) << "and is not drawn";
    EXPECT_EQ(recordsOfAFrame(), (std::vector<int>{0, 1, 1})) << "nothing changed since";
    instances[0]->setVisible(true);
    EXPECT_EQ(recordsOfAFrame(), (std::vector<int>{2, 1, 1}));
    EXPECT_TRUE(near(pixelAt(0, 0), 0, 1, 0)) << "shown again, with its own pose";
}

// A destroyed instance leaves at the next visit, after that frame's update built the palette
// with it: the others still draw with their own poses. RemoveChild takes one out at once.
TEST_F(Sprite3DBatchNodeTest, AnInstanceDestroyedOrRemovedLeavesTheBatchAndTheOthersKeepTheirPoses) {
    const std::string path = batchSkinnedModel();
    makeBatch(path);
    Animation3D* slide = Animation3D::create(path, "");
    ASSERT_NE(slide, nullptr);
    Sprite3D* first = instanceAt({-0.6f, 0, 0}, 1.0f);  // held at the clip's start: where it stands
    Sprite3D* second = instanceAt({0, 0, 0}, 1.0f);     // held at its end: 0.6 further along x
    ASSERT_TRUE(batch_->addChildAndAnimation(first, slide, 0, 0, 30.0f, true, 0, 0));
    ASSERT_TRUE(batch_->addChildAndAnimation(second, slide, 30, 30, 30.0f, true, 0, 0));
    runFrameAndWait();
    EXPECT_TRUE(near(pixelAt(-0.6f, 0), 0, 1, 0));
    EXPECT_TRUE(near(pixelAt(0.6f, 0), 0, 1, 0));
    first->destroy();
    runFrameAndWait();
    EXPECT_EQ(batch_->getInstances(), std::vector<Sprite3D*>{second});
    EXPECT_TRUE(near(pixelAt(-0.6f, 0), 0, 0, 0)) << "the destroyed instance is gone";
    EXPECT_TRUE(near(pixelAt(0, 0), 0, 0, 0)) << "the other is not drawn with the first one's pose";
    EXPECT_TRUE(near(pixelAt(0.6f, 0), 0, 1, 0)) << "but with its own";
    batch_->removeChild(second, true);
    runFrameAndWait();
    EXPECT_TRUE(batch_->getInstances().empty());
    EXPECT_TRUE(near(pixelAt(0.6f, 0), 0, 0, 0));
}

TEST_F(Sprite3DBatchNodeTest, ThePaletteHoldsAtMost340MatricesOnBothThreads) {
    // The twin: 340 matrices are 1,020 rows; 341 are refused with the line and the rows kept.
    makeBatch(batchSkinnedModel());
    const auto paletteRecord = [](std::uint32_t count, float mark) {
        std::vector<std::uint8_t> record(BatchMatrixPaletteRecord::sizeFor(count));
        writeCommandField(record.data(), BatchMatrixPaletteRecord::kCount, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            Mat4 m;
            m.m[12] = mark + float(i);
            std::memcpy(record.data() + BatchMatrixPaletteRecord::kData + 64 * i, m.m, 64);
        }
        return record;
    };
    Sprite3DBatchNodeProxy* twin = batch_->getProxy();
    CapturedErrors errors;
    for (const auto& [count, mark, rows, firstX] :
         {std::tuple{340u, 1.0f, 340 * 3, 1.0f}, std::tuple{341u, 1000.0f, 340 * 3, 1.0f}}) {
        std::vector<std::uint8_t> record = paletteRecord(count, mark);
        writeCommandField(record.data(), BatchMatrixPaletteRecord::kProxy, twin);
        std::uint32_t size = 0;
        onRenderThread([&] { size = RCMD_Sprite3DBatchMatrixPalette_impl(record.data()); });
        EXPECT_EQ(size, 20 + 64 * count);
        EXPECT_EQ(onBatchTwin([](Sprite3DBatchNodeProxy& t) { return t.getPaletteRowCount(); }), rows);
        EXPECT_FLOAT_EQ(onBatchTwin([](Sprite3DBatchNodeProxy& t) { return t.getPaletteRows()[0].w; }), firstX)
            << "row 0 is (m0, m4, m8, m12)";
    }
    runFrameAndWait();  // lines of the render thread reach the log through the game thread
    EXPECT_EQ(errors.count("ERROR: vertex uniform array size over UNIFORM_MAX_ARRAY"), 1) << errors.joined();

    // The node: the 341st one-bone instance would pass the limit and is refused.
    Animation3D* slide = Animation3D::create(batchSkinnedModel(), "");
    for (int i = 0; i < 340; ++i)
        ASSERT_TRUE(batch_->addChildAndAnimation(instanceAt({}, 1), slide, 0, -1, 30.0f, false, 0, 0));
    EXPECT_FALSE(batch_->addChildAndAnimation(instanceAt({}, 1), slide, 0, -1, 30.0f, false, 0, 0));
    EXPECT_EQ(batch_->getInstances().size(), 340u);
    EXPECT_EQ(batch_->getMatrixPalette().size(), 340u);
    EXPECT_TRUE(errors.contains("340 matrices")) << errors.joined();
}

TEST_F(Sprite3DBatchNodeTest, InstancesTheBatchCannotDriveAreRefusedWithALine) {
    const std::string skinned = batchSkinnedModel(), still = batchStaticModel();
    Animation3D* slide = Animation3D::create(skinned, "");
    ASSERT_NE(slide, nullptr);
    struct Case {
        const char* what;
        std::string model;
        bool staticFirst;  // one static instance before the refused call
        bool animatedFirst;
        std::function<bool(Sprite3DBatchNode&, Sprite3D*)> call;
        const char* line;
    };
    const auto animate = [slide](float rate) {
        return [slide, rate](Sprite3DBatchNode& b, Sprite3D* s) { return b.addChildAndAnimation(s, slide, 0, -1, rate, false, 0, 0); };
    };
    const Case cases[] = {
        {"no sprite", skinned, false, false, [](Sprite3DBatchNode& b, Sprite3D*) { return b.addBatchChild(nullptr); }, "no sprite"},
        {"frame rate 0", skinned, false, false, animate(0), "frame rate"},
        {"negative frame rate", skinned, false, false, animate(-30), "frame rate"},
        {"no skeleton", still, false, false, animate(30), "no skeleton"},
        {"static after animated", skinned, false, true, [](Sprite3DBatchNode& b, Sprite3D* s) { return b.addBatchChild(s); }, "animated instances"},
        {"animated after static", skinned, true, false, animate(30), "static instances"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeBatch(c.model);
        if (c.staticFirst) { ASSERT_TRUE(batch_->addBatchChild(instanceAt({}, 1))); }
        if (c.animatedFirst) { ASSERT_TRUE(animate(30)(*batch_, instanceAt({}, 1))); }
        const std::size_t before = batch_->getInstances().size();
        CapturedErrors errors;
        EXPECT_FALSE(c.call(*batch_, instanceAt({}, 1)));
        EXPECT_EQ(batch_->getInstances().size(), before) << "nothing added";
        EXPECT_TRUE(errors.contains(c.line)) << errors.joined();
        batch_->removeFromParent();
    }
}

TEST_F(Sprite3DBatchNodeTest, ASettingPostsOncePerChangeAndReachesTheNextDrawsProgram) {
    makeBatch(batchStaticModel());
    ASSERT_TRUE(batch_->addBatchChild(instanceAt({}, 0.5f)));
    const auto builds = [this] { return onBatchTwin([](Sprite3DBatchNodeProxy& t) { return t.getMainProgramBuilds(); }); };
    runFrameAndWait();
    EXPECT_EQ(builds(), 1);
    batch_->enableFog(true);
    batch_->enableFog(true);
    runFrameAndWait();
    EXPECT_EQ(builds(), 2) << "rebuilt once, at the next draw, with no change of lights";
    runFrameAndWait();
    EXPECT_EQ(builds(), 2);
    EXPECT_TRUE(near(frameAt(), 1, 0, 0)) << "drawn with the fog program";
    batch_->enableFog(false);
    batch_->enableAlphaTest(true);
    EXPECT_TRUE(near(frameAt(), 1, 0, 0)) << "opaque texels pass the alpha test";
    EXPECT_EQ(builds(), 3) << "two settings changed within one frame: one rebuild";
}

TEST_F(Sprite3DBatchNodeTest, WithoutInstancingAnimatedInstancesBecomeClonesPlayingTheirClip) {
    forceFallback();
    const std::string path = batchSkinnedModel();
    makeBatch(path);
    Animation3D* slide = Animation3D::create(path, "");
    Sprite3D* given = instanceAt({0, 0, 0}, 1.0f);
    ASSERT_TRUE(batch_->addChildAndAnimation(given, slide, 30, 30, 30.0f, true, 0, 0));
    EXPECT_TRUE(batch_->getInstances().empty()) << "the given sprite is not kept";
    ASSERT_EQ(batch_->getChildrenCount(), 1u);
    auto* clone = dynamic_cast<Sprite3D*>(batch_->getChildren()[0]);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->getClipState(), nullptr);
    EXPECT_EQ(clone->getClipState()->getState(), Sprite3DClipState::kPlaying);
    clone->enableCheckAABBVisible(false, false);
    batch_->setLightMask(4);
    runFrameAndWait();
    EXPECT_EQ(clone->getLightMask(), 4u) << "the batch's settings reach its clones";
    EXPECT_TRUE(near(frameAt(0.6f, 0), 0, 1, 0)) << "the clone posed by its own clip";
}

TEST_F(Sprite3DBatchNodeTest, GroundShadowCastingTakesOverAShadowMapRegistrationAndItsCameraBit) {
    installGlobalEffects();
    GlobalEffectManager* manager = GlobalEffectManager::getInstance();
    manager->setShadowTextureSize(32, 32);
    manager->setShadowType(0);
    makeBatch(batchSkinnedModel());
    Sprite3D* caster = batch_->getTemplateSprite();
    const auto registrations = [&] {
        const std::vector<ShadowCaster*>& all = manager->getCasters();
        return std::count(all.begin(), all.end(), static_cast<ShadowCaster*>(caster));
    };
    batch_->setCastShadow(true);
    EXPECT_TRUE(batch_->isCastShadowMap());
    EXPECT_EQ(registrations(), 1);
    EXPECT_TRUE(batch_->getCameraMask() & Sprite3D::kShadowCasterCameraBit);

    manager->setShadowType(2);
    batch_->setCastShadow(false);
    EXPECT_TRUE(batch_->isCastShadowMap()) << "nothing to switch off in the ground mode";
    batch_->setCastShadow(true, 5.0f);
    EXPECT_FALSE(batch_->isCastShadowMap());
    EXPECT_TRUE(batch_->isCastGroundShadow());
    EXPECT_EQ(registrations(), 1) << "the shadow-map registration gave way to the ground one";
    EXPECT_FALSE(batch_->getCameraMask() & Sprite3D::kShadowCasterCameraBit);
    batch_->setCastShadow(false);
    EXPECT_EQ(registrations(), 0);
    manager->reset();
}

// A dim ambient light and a half-bright light straight into the screen, both of flag 1: the
// red cube's front face shows 0.2 + 0.5 of its red, lit or not by the same rule as a plain sprite.
TEST_F(Sprite3DBatchNodeTest, ALitBatchMatchesAPlainLitSpriteAndALightOfAnotherMaskLeavesItUnlit) {
    for (BaseLight* light : {static_cast<BaseLight*>(AmbientLight::create(Color3B(51, 51, 51))),
                             static_cast<BaseLight*>(DirectionLight::create({0, 0, -1}, Color3B(128, 128, 128)))}) {
        keep(light)->setLightFlag(1);
        scene_->addChild(light);
    }
    const std::string path = batchStaticModel();
    Sprite3D* plain = show(load(path));
    plain->setPosition3D({0.5f, 0, 0});
    plain->setScale(0.4f);
    plain->enableCheckAABBVisible(false, false);
    plain->setLightMask(1);
    makeBatch(path);
    ASSERT_TRUE(batch_->addBatchChild(instanceAt({-0.5f, 0, 0}, 0.4f)));
    const auto red = [this](float x) { return int(pixelAt(x, 0).r); };
    struct Case {
        const char* what;
        std::uint32_t mask;
        bool specular;
        int low, high;  // the batch's red
        bool likePlain;  // the same red as the plain lit sprite
    };
    const Case cases[] = {
        {"a mask no light has", 2, false, 250, 255, true},
        {"lit by both lights", 1, false, 165, 195, true},
        {"unlit again", 4, false, 250, 255, true},
        {"lit again", 1, false, 165, 195, true},
        {"specular on", 1, true, 165, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        batch_->setLightMask(c.mask);
        batch_->enableSpecular(c.specular, 1.0f, 32.0f, nullptr);
        plain->setLightMask(c.mask);
        // Settings reach the twin through the task queue, lights through the records.
        const bool settled = stepUntil([this] { runFrameAndWait(); }, [&] {
            const int r = red(-0.5f);
            return r >= c.low && r <= c.high && (!c.likePlain || std::abs(r - red(0.5f)) <= 3);
        }, std::chrono::seconds(10));
        EXPECT_TRUE(settled) << "batch red " << red(-0.5f) << ", plain sprite red " << red(0.5f);
        EXPECT_EQ(pixelAt(-0.5f, 0).g, 0);
        EXPECT_NE(onBatchTwin([](Sprite3DBatchNodeProxy& t) { return t.getMainProgramState(); }), nullptr);
    }
}

// Seen from above and in front: a point (x, y, z) shows at screen (x, y - z), nearer the higher
// it is; the stencil layer's full-screen quad in the plane z = 0 still covers the screen. A white
// ground's top lies at y = -0.1, cubes of side 0.2 are centred 0.3 above it, and the light falls
// along (1, -1, 0): the ground shadow on the plane y = 0 of a cube at x spans x + 0.1 to x + 0.5,
// beside the cube. Plain sprites cast at z = 0.45 (their shadows at screen y -0.45), batch
// instances at z = -0.45 (screen y 0.45); a batch's shadow plane lies one unit above its height.
class BatchGroundShadowTest : public Sprite3DBatchNodeTest {
protected:
    using Samples = std::vector<std::pair<float, bool>>;  // screen x, and whether it lies in the shadow

    void SetUp() override {
        Sprite3DBatchNodeTest::SetUp();
        projectionMatrix().m = {1, 0, 0, 0, 0, 1, -0.5f, 0, 0, -1, 0, 0, 0, 0, 0, 1};
        // The scene's render renews the stencil layer of the ground shadows every frame.
        installPostProcessing();
        manager_ = GlobalEffectManager::getInstance();
        manager_->setShadowType(2);
        manager_->setShadowColor(0.2f, 0.4f, 0.6f, 1);
        manager_->addShadowLight(keep(DirectionLight::create({1, -1, 0}, Color3B(255, 255, 255))));
        const std::string png = writeSolidPng("ground_white.png", 4, 4, 255, 255, 255);
        Sprite3D* ground = show(
            load(writeModel("ground.c3t", {nodeJsonList({nodeJson("box", {"a"})}), materialJson(textureJson(png, "DIFFUSE"))})));
        ground->setPosition3D({0, -0.15f, 0});
        ground->setScaleX(2.5f), ground->setScaleY(0.1f), ground->setScaleZ(2.5f);
        ground->enableCheckAABBVisible(false, false);
    }
    void TearDown() override {
        for (Sprite3D* sprite : sprites_) sprite->setCastShadow(false);
        manager_->reset();
        Sprite3DBatchNodeTest::TearDown();
    }
    // A static cube casting onto the plane y = 0.
    Sprite3D* plainCasterAt(float x) {
        Sprite3D* plain = show(load(batchStaticModel()));
        plain->setPosition3D({x, 0.3f, 0.45f});
        plain->setScale(0.2f);
        plain->enableCheckAABBVisible(false, false);
        plain->setCastShadow(true, 0.0f);
        return plain;
    }
    // Steps until the plain row shows its shadow and the batch row its own (none when not cast):
    // the shadow colour inside, the lit ground elsewhere. Then both rows match.
    void expectShadows(const Samples& samples, bool batchCasts) {
        const auto row = [&](float y) {
            std::vector<Pixel> pixels;
            for (const auto& sample : samples) pixels.push_back(pixelAt(sample.first, y));
            return pixels;
        };
        const auto firstWrong = [&](const std::vector<Pixel>& pixels, bool cast) {
            for (std::size_t i = 0; i < samples.size(); ++i)
                if (!(cast && samples[i].second ? near(pixels[i], shadow_.x, shadow_.y, shadow_.z) : near(pixels[i], 1, 1, 1)))
                    return int(i);
            return -1;
        };
        std::vector<Pixel> plainRow, batchRow;
        const bool settled = stepUntil([this] { runFrameAndWait(); }, [&] {
            plainRow = row(-0.45f), batchRow = row(0.45f);
            return firstWrong(plainRow, true) < 0 && firstWrong(batchRow, batchCasts) < 0;
        }, std::chrono::seconds(10));
        EXPECT_TRUE(settled) << "plain row wrong at sample " << firstWrong(plainRow, true) << ", batch row at sample "
                             << firstWrong(batchRow, batchCasts);
        if (batchCasts) expectSameFrame(batchRow, plainRow, "the plain sprite's shadow");
    }

    GlobalEffectManager* manager_ = nullptr;
    Vec3 shadow_{0.2f, 0.4f, 0.6f};  // the colour the shadows should show
};

TEST_F(BatchGroundShadowTest, ABatchInstanceCastsTheGroundShadowOfAPlainSprite) {
    plainCasterAt(-0.3f);
    makeBatch(batchStaticModel());
    ASSERT_TRUE(batch_->addBatchChild(instanceAt({-0.3f, 0.3f, -0.45f}, 0.2f)));
    const Samples samples = {{-0.7f, false}, {-0.3f, false}, {-0.12f, true}, {0.05f, true},
                             {0.15f, true},  {0.3f, false},  {0.7f, false}};
    struct Case {
        const char* what;
        float batchHeight;  // FLT_MIN: the shadow settings' height
        float settingsHeight;
        bool cast;
    };
    const Case cases[] = {
        {"its own height", -1.0f, 5.0f, true},
        {"not cast: the ground is lit again", -1.0f, 5.0f, false},
        {"the shadow settings' height", FLT_MIN, -1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager_->setShadowGroundHeight(c.settingsHeight);
        batch_->setCastShadow(c.cast, c.batchHeight);
        expectShadows(samples, c.cast);
        EXPECT_EQ(onBatchTwin([](Sprite3DBatchNodeProxy& t) { return t.getGroundShadowProgramState() != nullptr; }), c.cast);
    }
    // A new shadow colour reaches the batch's shadows through the casters' refresh, which hands
    // them the settings' height: they stay on their own plane all the same.
    manager_->setShadowColor(0.6f, 0.2f, 0.4f, 1);
    EXPECT_TRUE(stepUntil([this] { runFrameAndWait(); }, [this] {
        return near(pixelAt(0.05f, 0.45f), 0.6f, 0.2f, 0.4f) && near(pixelAt(0.3f, 0.45f), 1, 1, 1);
    }, std::chrono::seconds(10)));
}

// A game changing the shadow colour or the ground light reaches a plain caster's shadow too, which
// stays on the caster's own plane though the settings' height lies far above it.
TEST_F(BatchGroundShadowTest, APlainCastersShadowTakesANewColourAndGroundLightOnItsOwnPlane) {
    Sprite3D* plain = plainCasterAt(-0.3f);
    manager_->setShadowGroundHeight(5.0f);
    const Samples alongX = {{-0.7f, false}, {-0.3f, false}, {-0.12f, true}, {0.05f, true}, {0.15f, true}, {0.3f, false}};
    expectShadows(alongX, false);
    const Samples alongMinusX = {{-0.7f, true}, {-0.5f, true}, {-0.3f, false}, {-0.12f, false}, {0.05f, false}, {0.3f, false}};
    struct Case {
        const char* what;
        std::function<void()> change;
        Vec3 shadow;
        Samples samples;
    };
    const Case cases[] = {
        {"a new shadow colour", [this] { manager_->setShadowColor(0.6f, 0.2f, 0.4f, 1); }, {0.6f, 0.2f, 0.4f}, alongX},
        {"a new ground light falling along -x",
         [this] { manager_->addShadowLight(keep(DirectionLight::create({-1, -1, 0}, Color3B(255, 255, 255)))); },
         {0.6f, 0.2f, 0.4f}, alongMinusX},
        // The material chain goes to the render thread again and must still carry both.
        {"a later send of the material",
         [this, plain] {
             Mesh* mesh = plain->getMeshes().front();
             mesh->getMaterialObj()->setCullFaceEnabled(false);
             ASSERT_TRUE(stepUntil([this] { runFrameAndWait(); }, [this, mesh] {
                 std::uint8_t cull = 1;
                 onRenderThread([&] { cull = mesh->getProxy()->getMainHolder().material->params.cullFaceEnabled; });
                 return cull == 0;
             }, std::chrono::seconds(10)));
         },
         {0.6f, 0.2f, 0.4f}, alongMinusX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        shadow_ = c.shadow;
        expectShadows(c.samples, false);
    }
}

// A game turning its shadow light moves the ground shadow to the new side at once; the old side
// is lit again.
TEST_F(BatchGroundShadowTest, TurningTheShadowLightMovesTheGroundShadow) {
    plainCasterAt(-0.3f);
    DirectionLight* light = DirectionLight::create({1, -1, 0}, Color3B(255, 255, 255));
    scene_->addChild(light);
    light->enableShadow(true);
    const Samples alongX = {{-0.7f, false}, {-0.3f, false}, {-0.12f, true}, {0.05f, true}, {0.15f, true}, {0.3f, false}};
    const Samples alongMinusX = {{-0.7f, true}, {-0.5f, true}, {-0.3f, false}, {-0.12f, false}, {0.05f, false}, {0.3f, false}};
    expectShadows(alongX, false);
    const struct {
        const char* what;
        Vec3 rotation;
        Vec3 position;
        Samples samples;
    } turns[] = {
        {"turned to fall along -x", {-45, 90, 0}, {0, 0, 0}, alongMinusX},
        {"turned back and moved", {-45, -90, 0}, {0.5f, 2, 1}, alongX},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.what);
        light->setRotation3D(turn.rotation);
        light->setPosition3D(turn.position);
        expectShadows(turn.samples, false);
    }
    light->enableShadow(false);
    light->removeFromParent();
}

// Only a shadow-casting light's change of transform refreshes the casters, once per visit that
// sees it.
TEST_F(BatchGroundShadowTest, OnlyAMovedShadowLightRefreshesTheCasters) {
    struct Counting : ShadowCaster {
        void refreshGroundShadows() override { ++refreshes; }
        int refreshes = 0;
    } caster;
    manager_->addShadowCaster(&caster);
    DirectionLight* plainLight = DirectionLight::create({1, -1, 0}, Color3B(255, 255, 255));
    DirectionLight* shadowLight = DirectionLight::create({1, -1, 0}, Color3B(255, 255, 255));
    scene_->addChild(plainLight);
    scene_->addChild(shadowLight);
    shadowLight->enableShadow(true);
    runFrameAndWait();
    caster.refreshes = 0;
    plainLight->setRotation3D({-45, 90, 0});
    runFrameAndWait();
    EXPECT_EQ(caster.refreshes, 0) << "a light without shadows moved";
    runFrameAndWait();
    EXPECT_EQ(caster.refreshes, 0) << "nothing moved";
    shadowLight->setPosition3D({1, 2, 3});
    runFrameAndWait();
    EXPECT_EQ(caster.refreshes, 1) << "the shadow light moved";
    shadowLight->enableShadow(false);
    manager_->removeShadowCaster(&caster);
    plainLight->removeFromParent();
    shadowLight->removeFromParent();
}

TEST_F(BatchGroundShadowTest, WithoutInstancingTheMergedMeshesCastTheSameShadow) {
    forceFallback();
    plainCasterAt(-0.3f);
    makeBatch(batchStaticModel());
    ASSERT_TRUE(batch_->addBatchChild(instanceAt({-0.3f, 0.3f, -0.45f}, 0.2f)));
    batch_->setCastShadow(true, -1.0f);
    expectShadows({{-0.7f, false}, {-0.3f, false}, {-0.12f, true}, {0.05f, true}, {0.15f, true}, {0.3f, false}}, true);
    for (Mesh* mesh : batch_->getBatchMeshes()) EXPECT_EQ(mesh->getName(), "cmbDraw");
}

// Clear texels cast no shadow once alpha test is on: the switch reaches the ground-shadow program.
TEST_F(BatchGroundShadowTest, AlphaTestLeavesTheShadowOfClearTexelsOut) {
    plainCasterAt(-0.3f);
    const std::string clear = writeSolidPng("batch_clear.png", 4, 4, 255, 0, 0, 0);
    makeBatch(writeModel("batch_clear.c3t", {nodeJsonList({nodeJson("box", {"a"})}), materialJson(textureJson(clear, "DIFFUSE"))}));
    ASSERT_TRUE(batch_->addBatchChild(instanceAt({-0.3f, 0.3f, -0.45f}, 0.2f)));
    batch_->setCastShadow(true, -1.0f);
    const Samples samples = {{-0.3f, false}, {-0.12f, true}, {0.05f, true}, {0.15f, true}, {0.3f, false}};
    expectShadows(samples, true);
    batch_->enableAlphaTest(true);
    expectShadows(samples, false);
}

// The instance's bone, held at the clip's end, carries the cube 0.6 x 0.2 to the right: its shadow
// is the one of a plain cube at x -0.18, not of the bind pose at -0.3.
TEST_F(BatchGroundShadowTest, AnAnimatedBatchCastsTheShadowOfItsPosedInstances) {
    plainCasterAt(-0.18f);
    const std::string path = batchSkinnedModel();
    makeBatch(path);
    Animation3D* slide = Animation3D::create(path, "");
    ASSERT_NE(slide, nullptr);
    ASSERT_TRUE(batch_->addChildAndAnimation(instanceAt({-0.3f, 0.3f, -0.45f}, 0.2f), slide, 30, 30, 30.0f, true, 0, 0));
    batch_->setCastShadow(true, -1.0f);
    expectShadows({{-0.3f, false}, {-0.15f, false}, {0.0f, true}, {0.15f, true}, {0.27f, true}, {0.4f, false}, {0.7f, false}},
                  true);
}

}  // namespace
}  // namespace engine::testing

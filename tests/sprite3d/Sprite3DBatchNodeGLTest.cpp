// The 3D batch node on the real renderer: instanced, merged and plain-sprite drawings of one
// scene, the records an animated batch sends per frame, the palette limit on both threads,
// refused instances, settings posted once per change, and the node's own model records.
#include <atomic>
#include <cfloat>
#include <cstdlib>

#include "engine/3d/Mesh.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/renderer/Renderer.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/Sprite3DBatchNode.h"
#include "sprite3d/Sprite3DBatchNodeProxy.h"
#include "sprite3d/Sprite3DBatchRecords.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/ConfigurationOverride.h"

namespace engine::testing {
namespace {

// Counts the batch records the render thread runs, passing each to its handler.
std::atomic<int> g_seen[3];
template <int Slot, std::uint32_t (*Handler)(const std::uint8_t*)>
std::uint32_t counted(const std::uint8_t* record) {
    ++g_seen[Slot];
    return Handler(record);
}

const std::string kBoundPart =
    R"({"meshpartid": "a", "materialid": "m", "bones": [{"node": "root", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]})";
// The root bone slides 0.6 along x over 30 frames.
const std::string kSlide = R"([{"id": "slide", "maxFrame": 30, "bones": [{"boneId": "root", "keyframes": [
    {"keyframe": 0, "translation": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
    {"keyframe": 30, "translation": [0.6, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}]}]}])";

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
    std::string staticModel() {
        const std::string png = writeSolidPng("batch_red.png", 4, 4, 255, 0, 0);
        return writeModel("batch_static.c3t", {nodeJsonList({nodeJson("box", {"a"})}), materialJson(textureJson(png, "DIFFUSE"))});
    }
    std::string skinnedModel() {
        const std::string png = writeSolidPng("batch_green.png", 4, 4, 0, 255, 0);
        const std::string nodes =
            nodeJsonList({R"({"id": "body", "parts": [)" + kBoundPart + "]}", R"({"id": "root", "skeleton": true})"});
        return writeModel("batch_skinned.c3t", {nodes, materialJson(textureJson(png, "DIFFUSE")), {"a"}, true, kSlide});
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
    const std::string path = staticModel();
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
    const std::string path = skinnedModel();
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
    EXPECT_EQ(recordsOfAFrame(), (std::vector<int>{0, 1, 1})) << "hiding an instance is no move";
    EXPECT_TRUE(near(pixelAt(0, 0), 0, 1, 0)) << "and it still draws";
}

}  // namespace
}  // namespace engine::testing

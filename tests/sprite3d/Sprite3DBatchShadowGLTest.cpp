// 3D batches casting into shadow maps on the real renderer: an instanced batch, static or
// skinned by its clip, or merged into meshes of its own without instancing, darkens a receiving
// ground as a plain 3D sprite of its model does, with the map a depth texture or colour with the
// depth packed in; a moved instance moves its shadow, and a batch the main camera sees too draws
// there at its new place.
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "sprite3d/Animation3D.h"
#include "sprite3d/Sprite3DBatchNode.h"
#include "tests/sprite3d/BatchModelFixtures.h"
#include "tests/spritex/ShadowSceneSupport.h"
#include "tests/support/ConfigurationOverride.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

constexpr Pixel kWhite{255, 255, 255, 255};

// The map as a depth texture (true) or as colour with the depth packed in (false).
class BatchShadows : public ShadowGround, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        depthTextureMap_ = GetParam();
        ShadowGround::SetUp();
        driver_ = readDriverAnswers();
        if (GetParam() && !Configuration::getInstance()->supportsDepthTexture()) GTEST_SKIP() << "no depth textures";
    }
    void TearDown() override {
        if (!driver_.version.empty()) probeConfigurationWith(driver_);
        for (Node* node : held_) {
            node->removeFromParent();
            node->release();
        }
        held_.clear();
        Sprite3DCache::getInstance()->removeAllSpriteData();
        ShadowGround::TearDown();
    }
    template <class T>
    T* hold(T* node) {
        if (node) node->retain(), held_.push_back(node);
        return node;
    }
    // The shadow's darkness at the window pixels of ground points.
    std::vector<int> reds(const std::vector<Vec3>& points) {
        std::vector<int> out;
        for (const Vec3& point : points) out.push_back(seen(point).r);
        return out;
    }
    // Without instancing the batch merges its instances into meshes of its own.
    void useInstancing(bool on) {
        ProbeAnswers answers = driver_;
        answers.instancing = on;
        probeConfigurationWith(answers);
        if (!depthTextureMap_) Configuration::getInstance()->setSupportsDepthTexture(false);
    }
    // Frames until the ground points are in shadow (or lit).
    bool settle(const std::vector<Vec3>& shaded, const std::vector<Vec3>& lit) {
        return stepUntil([this] { runFrameAndWait(); }, [&] {
            for (int red : reds(shaded))
                if (red > 100) return false;
            for (const Vec3& point : lit)
                if (!(seen(point) == kWhite)) return false;
            return true;
        }, std::chrono::seconds(30));
    }

    ProbeAnswers driver_;
    std::vector<Node*> held_;
};

// Ground points under a 60-unit caster centred at (x, 40, z), well inside its shadow.
std::vector<Vec3> underCasterAt(float x, float z) {
    std::vector<Vec3> points;
    for (float dz : {-80.0f, -40.0f, -5.0f})
        for (float dx : {-15.0f, 15.0f}) points.push_back({x + dx, 0, z + dz});
    return points;
}

TEST_P(BatchShadows, ABatchShadesTheGroundAsAPlainSpriteOfItsModelDoes) {
    struct Case {
        const char* what;
        bool animated;
        bool merged;  // without instancing
        Pixel colour;  // of the model's texture
    };
    const Case cases[] = {{"static instances", false, false, kRed},
                          {"instances skinned by their clip", true, false, kGreen},
                          {"merged meshes", false, true, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useInstancing(!c.merged);
        const std::string path = c.animated ? batchSkinnedModel() : batchStaticModel();
        Sprite3D* plain = hold(Sprite3D::create(path));
        ASSERT_NE(plain, nullptr);
        plain->setPosition3D({-70, 40, 0});
        plain->setScale(60);
        scene_->addChild(plain);
        Sprite3DBatchNode* batch = hold(Sprite3DBatchNode::create());
        ASSERT_TRUE(batch->initWithFile(path));
        ASSERT_EQ(batch->isInstancingSupported(), !c.merged);
        scene_->addChild(batch);
        Sprite3D* instance = hold(Sprite3D::create());
        instance->setScale(60);
        if (c.animated) {
            // Held at the clip's end, which moves the cube 0.6 model units (36 here) along x.
            instance->setPosition3D({70 - 36, 40, 0});
            Animation3D* slide = Animation3D::create(path, "");
            ASSERT_TRUE(batch->addChildAndAnimation(instance, slide, 30, 30, 30.0f, true, 0, 0));
        } else {
            instance->setPosition3D({70, 40, 0});
            ASSERT_TRUE(batch->addBatchChild(instance));
        }
        plain->setCastShadow(true);
        batch->setCastShadow(true);
        // Only the light camera draws the casters, so the ground shows their whole shadows.
        plain->setCameraMask(ShadowTexture::kLightCameraFlag);
        batch->setCameraMask(ShadowTexture::kLightCameraFlag);

        const std::vector<Vec3> plainShadow = underCasterAt(-70, 0), batchShadow = underCasterAt(70, 0);
        // Between the shadows, and in front of them.
        const std::vector<Vec3> lit = {{0, 0, -40}, {70, 0, 60}, {-70, 0, 60}};
        std::vector<Vec3> both = plainShadow;
        both.insert(both.end(), batchShadow.begin(), batchShadow.end());
        EXPECT_TRUE(settle(both, lit)) << "plain " << ::testing::PrintToString(reds(plainShadow)) << ", batch "
                                       << ::testing::PrintToString(reds(batchShadow));
        const std::vector<int> plainReds = reds(plainShadow), batchReds = reds(batchShadow);
        for (std::size_t i = 0; i < plainReds.size(); ++i) {
            EXPECT_NEAR(plainReds[i], 64, 4) << "the plain sprite's shadow at " << i;
            EXPECT_NEAR(batchReds[i], plainReds[i], 2) << "the batch's shadow at " << i;
        }

        // The instance matrices go again and the cast draws with them.
        instance->setPosition3D(instance->getPosition3D() + Vec3{0, 0, 40});
        EXPECT_TRUE(settle(underCasterAt(70, 40), {{70, 0, -80}, {0, 0, -40}}))
            << "moved " << ::testing::PrintToString(reds(underCasterAt(70, 40)));

        // Seen by the main camera as well: two draws a frame, and both take a moved instance.
        batch->setCameraMask(std::uint16_t(ShadowTexture::kLightCameraFlag | 2));
        const auto top = [&](float x) { return seen({x, 70, 40}) == c.colour; };
        EXPECT_TRUE(stepUntil([this] { runFrameAndWait(); }, [&] { return top(80); }, std::chrono::seconds(30)))
            << "the cube's top " << ::testing::PrintToString(seen({80, 70, 40}));
        instance->setPosition3D(instance->getPosition3D() + Vec3{-70, 0, 0});
        const auto moved = [&] { return top(10) && !top(80); };
        EXPECT_TRUE(stepUntil([this] { runFrameAndWait(); }, moved, std::chrono::seconds(30)))
            << "moved to x 0: " << ::testing::PrintToString(seen({10, 70, 40})) << ", left x 70: "
            << ::testing::PrintToString(seen({80, 70, 40}));

        plain->setCastShadow(false);
        batch->setCastShadow(false);
        plain->removeFromParent();
        batch->removeFromParent();
    }
}

INSTANTIATE_TEST_SUITE_P(MapKinds, BatchShadows, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "DepthTexture" : "PackedColour");
                         });

}  // namespace
}  // namespace engine::testing

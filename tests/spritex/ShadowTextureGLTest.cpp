// Shadow maps on the running program: the light camera and its frame buffer, full fits and
// follow steps of the light camera as the main camera moves, and the light types that make no map.
#include <cmath>

#include "engine/2d/Camera.h"
#include "engine/3d/Light3D.h"
#include "engine/3d/ShadowTexture.h"
#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

struct FixedSettings : ShadowMapSettingsSource {
    ShadowMapSettings values;
    ShadowMapSettings shadowMapSettings() const override { return values; }
};

class ShadowTextureFit : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        settings_.values.minDrawDistance = 300;
        main_ = Camera::createPerspective(60, 64.0f / 48.0f, 1, 1000);
        main_->retain();
        main_->setPosition3D({0, 100, 200});
        main_->lookAt({0, 0, 0}, {0, 1, 0});
        light_ = BaseLight::create(LightType::Directional);
        light_->retain();
        light_->setDirection({0, -1, -1});
    }
    void TearDown() override {
        light_->release();
        main_->release();
        RenderGroupPixels::TearDown();
    }
    // The light camera sits focusLength from the target along the way to the light.
    static void expectAlongLight(const ShadowTexture& map, const Vec3& target) {
        const Vec3 offset = map.getLightCamera()->getPosition3D() - target;
        EXPECT_NEAR(offset.length(), map.getFocusLength(), 0.05f);
        EXPECT_NEAR(offset.x, 0, 0.05f);
        EXPECT_NEAR(offset.y, offset.z, 0.05f) << "up and back, against the light's (0, -1, -1)";
    }

    FixedSettings settings_;
    Camera* main_ = nullptr;
    BaseLight* light_ = nullptr;
};

TEST_F(ShadowTextureFit, FullFitsAndFollowStepsPlaceTheLightCamera) {
    ShadowTexture map(light_, &settings_);
    ASSERT_TRUE(map.init(256.7f, 128.2f));
    Camera* lightCamera = map.getLightCamera();
    ASSERT_NE(lightCamera, nullptr);
    EXPECT_EQ(lightCamera->getCameraFlag(), ShadowTexture::kLightCameraFlag);
    ASSERT_NE(map.getFrameBuffer(), nullptr);
    EXPECT_EQ(map.getFrameBuffer()->getWidth(), 256u);
    EXPECT_EQ(map.getFrameBuffer()->getHeight(), 128u);

    // First pass: a full fit.
    EXPECT_TRUE(map.beginFramePass(main_, true));
    EXPECT_TRUE(map.refittedThisFrame());
    EXPECT_TRUE(map.fullFitThisFrame());
    EXPECT_TRUE(map.paramsChangedThisFrame());
    EXPECT_GT(map.getFocusLength(), 100.0f);
    const Vec3 before = lightCamera->getPosition3D();
    EXPECT_NEAR(lightCamera->getFarPlane(), map.getFocusLength() * 2, 0.01f);

    // Along the ground only: a follow step that moves the light camera by the same amount.
    main_->setPosition3D({50, 100, 200});
    EXPECT_TRUE(map.beginFramePass(main_, false));
    EXPECT_TRUE(map.refittedThisFrame());
    EXPECT_FALSE(map.fullFitThisFrame());
    EXPECT_FALSE(map.paramsChangedThisFrame());
    const Vec3 moved = lightCamera->getPosition3D() - before;
    EXPECT_NEAR(moved.x, 50, 0.05f);
    EXPECT_NEAR(moved.y, 0, 0.05f);
    EXPECT_NEAR(moved.z, 0, 0.05f);

    // Higher above the ground: a full fit with a longer view.
    const float focus = map.getFocusLength();
    main_->setPosition3D({50, 160, 200});
    main_->lookAt({50, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(map.beginFramePass(main_, false));
    EXPECT_TRUE(map.fullFitThisFrame());
    EXPECT_NE(map.getFocusLength(), focus);

    // The light changed: a full fit even without a move.
    map.refresh();
    EXPECT_TRUE(map.beginFramePass(main_, false));
    EXPECT_TRUE(map.fullFitThisFrame());
}

TEST_F(ShadowTextureFit, TheFitLooksAtTheGroundHalfwayUpTheView) {
    ShadowTexture map(light_, &settings_);
    ASSERT_TRUE(map.init(64, 64));
    ASSERT_TRUE(map.updateLightCamera(main_));
    // The target lies on the ground: its point under the light camera along the light.
    const Vec3 position = map.getLightCamera()->getPosition3D();
    const Vec3 target = position - Vec3{0, 1, 1} * (map.getFocusLength() / std::sqrt(2.0f));
    EXPECT_NEAR(target.y, 0, 0.05f);
    expectAlongLight(map, target);
}

TEST_F(ShadowTextureFit, ALookAboveTheHorizonMakesNoFit) {
    main_->lookAt({0, 400, -100}, {0, 1, 0});  // the bottom edge 15 degrees above the horizon
    ShadowTexture map(light_, &settings_);
    ASSERT_TRUE(map.init(64, 64));
    EXPECT_FALSE(map.beginFramePass(main_, false));
    EXPECT_FALSE(map.isFitValid());
    EXPECT_FALSE(map.needsRefit()) << "the next attempt waits for a move or a light change";
}

TEST_F(ShadowTextureFit, OnlyDirectionalLightsMakeMaps) {
    setDebugCheckEnabled(true);
    for (LightType type : {LightType::Point, LightType::Ambient, LightType::Spot}) {
        SCOPED_TRACE(int(type));
        BaseLight* light = BaseLight::create(type);
        ShadowTexture map(light, &settings_);
        ASSERT_TRUE(map.init(64, 64));
        CapturedErrors errors;
        EXPECT_FALSE(map.updateLightCamera(main_));
        EXPECT_FALSE(map.isFitValid());
        EXPECT_EQ(errors.count("ERROR:Other light type not support shadow!!"), type == LightType::Spot ? 0 : 1);
    }
    ShadowTexture none(nullptr, &settings_);
    EXPECT_FALSE(none.init(64, 64));
    EXPECT_EQ(none.getLightCamera(), nullptr);
}

}  // namespace
}  // namespace engine::testing

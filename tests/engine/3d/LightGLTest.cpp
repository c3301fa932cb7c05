// Lights as scene nodes: defaults, scene membership, flags, direction and colour conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/3d/MeshDrawSupport.h"

namespace engine::testing {
namespace {

// Checks that a light's settings reach the places that read them: its own getters, its node
// rotation, and the light list and flag mask of the running scene. The fixture adds two helpers to
// the inherited scene: one tells whether a light is registered exactly once, the other compares
// vectors within a tolerance. The change mark is consumed by reading it, so tests that look for a
// later change first take the one left by creation or by an earlier setter.
class LightTest : public MeshDrawTest {
protected:
    // Compares the count with 1 rather than looking for presence, so a light registered twice
    // fails the check just as a missing one does.
    bool listed(BaseLight* light) const {
        const auto& lights = scene_->getLights();
        return std::count(lights.begin(), lights.end(), static_cast<SceneLight*>(light)) == 1;
    }
    // Directions come back through a rotation, so exact equality would be too strict. EXPECT_NEAR
    // does not stop the test, so all three components are compared even when x is already off.
    static void expectNear(Vec3 got, Vec3 want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
        EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
    }
};

TEST_F(LightTest, NewLightsHoldTheirDefaultsAndCreationArguments) {
    BaseLight* plain = keep(BaseLight::create(LightType::Directional));
    EXPECT_EQ(plain->getIntensity(), 1.0f);
    EXPECT_EQ(plain->getLightFlag(), 1u);
    EXPECT_TRUE(plain->isLightEnabled());
    EXPECT_FALSE(plain->isShadowEnabled());
    EXPECT_TRUE(plain->takeLightChanged()) << "a new light counts as changed";
    EXPECT_FALSE(plain->takeLightChanged());
    expectNear(plain->getDirection(), {0, 0, -1}, "unrotated");

    PointLight* point = keep(PointLight::create({1, 2, 3}, Color3B(10, 20, 30), 7));
    EXPECT_EQ(point->getLightType(), LightType::Point);
    expectNear(point->getPositionInWorld(), {1, 2, 3}, "point position");
    EXPECT_EQ(point->getRange(), 7.0f);
    EXPECT_EQ(point->getDisplayedColor(), Color3B(10, 20, 30));

    // The first vector is the direction and not the position, unlike PointLight::create above: the
    // check below expects (1, 0, 0) back as direction. The angles are radians, 0.5 inner and 0.75
    // outer, as their cosines show.
    SpotLight* spot = keep(SpotLight::create({1, 0, 0}, {0, 0, 0}, Color3B(1, 2, 3), 0.5f, 0.75f, 4));
    EXPECT_EQ(spot->getLightType(), LightType::Spot);
    EXPECT_EQ(spot->getInnerAngle(), 0.5f);
    EXPECT_FLOAT_EQ(spot->getInnerCos(), float(std::cos(0.5)));
    EXPECT_FLOAT_EQ(spot->getOuterCos(), float(std::cos(0.75)));
    EXPECT_EQ(spot->getRange(), 4.0f);
    expectNear(spot->getDirection(), {1, 0, 0}, "spot direction");

    AmbientLight* ambient = keep(AmbientLight::create(Color3B(5, 6, 7)));
    EXPECT_EQ(ambient->getLightType(), LightType::Ambient);
    EXPECT_EQ(ambient->getDisplayedColor(), Color3B(5, 6, 7));
}

TEST_F(LightTest, OnlyEnabledRunningLightsAreInTheScenesList) {
    BaseLight* light = keep(BaseLight::create(LightType::Point));
    // Lights start enabled, so this has to come before addChild to exercise entering the scene
    // while disabled.
    light->setEnabled(false);
    scene_->addChild(light);
    EXPECT_FALSE(listed(light)) << "a disabled light stays out on entering";
    light->setEnabled(true);
    EXPECT_TRUE(listed(light)) << "enabling a running light adds it";
    light->setEnabled(true);
    EXPECT_TRUE(listed(light)) << "listed once";
    light->setEnabled(false);
    EXPECT_FALSE(listed(light));
    // Listed again first, so that the removal below has an entry to drop.
    light->setEnabled(true);
    light->removeFromParentAndCleanup(false);
    EXPECT_FALSE(listed(light)) << "leaving the scene drops it";

    BaseLight* outside = keep(BaseLight::create(LightType::Point));
    // Off and on again, because a new light is already enabled and a lone setEnabled(true) would
    // change nothing.
    outside->setEnabled(false);
    outside->setEnabled(true);
    EXPECT_FALSE(listed(outside)) << "a light that is not running joins nothing";
}

TEST_F(LightTest, TheFlagChangesTheScenesMaskAtOnceWithoutCountingAsAChange) {
    BaseLight* light = keep(BaseLight::create(LightType::Directional));
    scene_->addChild(light);
    // Takes the mark left by creation; otherwise the check after setLightFlag would see that one.
    light->takeLightChanged();
    light->setLightFlag(4);
    EXPECT_EQ(scene_->getLightMask(), 4u);
    EXPECT_FALSE(light->takeLightChanged());

    BaseLight* outside = keep(BaseLight::create(LightType::Directional));
    // Outside the scene the flag is stored on the light alone: it reads back 8 while the scene's
    // mask stays 4.
    outside->setLightFlag(8);
    EXPECT_EQ(outside->getLightFlag(), 8u);
    EXPECT_EQ(scene_->getLightMask(), 4u);
}

TEST_F(LightTest, ADirectionTurnsTheNodeSoThatItsNegatedZAxisFollows) {
    struct Case {
        Vec3 given, expected;
    };
    // Inputs need not be unit length: (3, -4, 0) has length 5 and reads back as (0.6, -0.8, 0).
    // (0, 0, 5) asks for the exact opposite of the unrotated direction, a half turn.
    const Case cases[] = {
        {{0, 0, -1}, {0, 0, -1}}, {{1, 0, 0}, {1, 0, 0}},         {{0, -1, 0}, {0, -1, 0}},
        {{0, 0, 5}, {0, 0, 1}},   {{3, -4, 0}, {0.6f, -0.8f, 0}}, {{1, 1, 1}, Vec3{1, 1, 1}.normalized()},
    };
    for (const Case& c : cases) {
        BaseLight* light = keep(BaseLight::create(LightType::Directional));
        light->setDirection(c.given);
        expectNear(light->getDirection(), c.expected, "own direction");
        expectNear(light->getDirectionInWorld(), c.expected, "world direction without a parent");
    }
    BaseLight* unturned = keep(BaseLight::create(LightType::Directional));
    unturned->setDirection({0, 0, -1});
    expectNear(unturned->getRotation3D(), {0, 0, 0}, "(0, 0, -1) leaves the node unturned");

    // Under a parent turned a quarter about y the world direction turns with it.
    Node* parent = keep(Node::create());
    // A turn of +90 degrees about y takes x to z * sin(90), so the child's (0, 0, -1) becomes (-1,
    // 0, 0) in the world while its own direction is unaffected.
    parent->setRotation3D({0, 90, 0});
    BaseLight* child = BaseLight::create(LightType::Directional);
    parent->addChild(child);
    expectNear(child->getDirection(), {0, 0, -1}, "own");
    expectNear(child->getDirectionInWorld(), {-1, 0, 0}, "world");
}

TEST_F(LightTest, GammaCorrectionStoresColoursLinear) {
    Configuration* config = Configuration::getInstance();
    BaseLight* light = keep(BaseLight::create(LightType::Ambient));
    light->setColor(Color3B(255, 128, 0));
    EXPECT_EQ(light->getDisplayedColor(), Color3B(255, 128, 0));
    config->setConfigInfo("gl.gamma_correct", true);
    // Drops the mark of the first setColor, so the last check can only be met by the second one.
    light->takeLightChanged();
    light->setColor(Color3B(255, 128, 0));
    // Switched off before the checks, since the configuration is a shared instance that outlives
    // the test. It also shows that the conversion happened in setColor: the colour still reads
    // back linear, with 128 (about 0.50) stored as 55 (about 0.22) and the end points 255 and 0
    // unchanged.
    config->setConfigInfo("gl.gamma_correct", false);
    EXPECT_EQ(light->getDisplayedColor(), Color3B(255, 55, 0));
    EXPECT_TRUE(light->takeLightChanged());
}

}  // namespace
}  // namespace engine::testing

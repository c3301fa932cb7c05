// Scene lights reaching a cube through its lights record: each kind against CPU Lambert values,
// the ambient-only paths, the configured maxima, and which light changes rebuild programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/3d/MeshDrawSupport.h"

namespace engine::testing {
namespace {

constexpr float kAmbient = 0.1f;

class MeshLightsTest : public MeshDrawTest {
protected:
    // A white cube under an ambient light of kAmbient.
    Mesh* whiteCube() {
        Mesh* cube = loadCube(writeCubeC3b("lit.c3b", true));
        cube->setDiffuseTexture(solidTexture(255, 255, 255));
        addLight(LightType::Ambient, 255, 255, 255, kAmbient);
        return cube;
    }
    // The direction is the way the light travels, so (0, 0, -1) meets the +z face head on. For
    // that face the Lambert cosine is the negated z: (0, -0.6, -0.8) gives 0.8.
    BaseLight* sun(std::uint8_t r, std::uint8_t g, std::uint8_t b, Vec3 direction) {
        BaseLight* light = addLight(LightType::Directional, r, g, b);
        light->setDirection(direction);
        return light;
    }
    // How the +z face's pixel at NDC (x, y) (world z 0.5) sees a light on the axis at height z.
    struct Seen {
        float length, cosine;
    };
    // The face normal is +z, so the cosine is the height difference over the distance. For a light
    // at 1.5 straight above the pixel, both the length and the cosine are 1.
    static Seen seenFrom(float x, float y, float lightZ) {
        const auto c = centreOf(x, y);
        const float dz = lightZ - 0.5f;
        const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + dz * dz);
        return {length, dz / length};
    }
};

TEST_F(MeshLightsTest, PointAndSpotLightsFollowLambertWithTheirFalloff) {
    setLightLimits(1, 1, 1);
    whiteCube();
    BaseLight* point = addLight(LightType::Point, 255, 255, 255);
    point->setPosition3D({0, 0, 1.5f});
    point->setRange(2.0f);
    for (auto [x, y] : {std::array<float, 2>{0.25f, 0.25f}, {-0.375f, -0.25f}}) {
        const Seen s = seenFrom(x, y, 1.5f);
        // The factor 0.25 is 1 / range² for the range of 2, so it must change along with setRange.
        // At distance 1 the attenuation is 0.75.
        const float attenuation = std::clamp(1 - s.length * s.length * 0.25f, 0.0f, 1.0f);
        const float value = kAmbient + attenuation * s.cosine;
        EXPECT_TRUE(near(frameAt(x, y), value, value, value)) << "point " << x << "," << y;
    }
    // The point light has to go before the spot is measured, because the expected values below
    // count the ambient light and one other light.
    scene_->removeLight(point);

    BaseLight* spot = addLight(LightType::Spot, 255, 255, 255);
    spot->setPosition3D({0, 0, 1.5f});
    spot->setDirection({0, 0, -1});
    spot->setRange(2.0f);
    spot->setInnerAngle(std::acos(0.95f));
    spot->setOuterAngle(std::acos(0.85f));
    for (auto [x, y] : {std::array<float, 2>{0, 0}, {0.4f, 0.2f}, {0.45f, 0.45f}}) {
        const Seen s = seenFrom(x, y, 1.5f);
        // The angles are compared as cosines, so the inner limit 0.95 is the larger number. A
        // cosine of 0.9 gives t = 0.5 and a smooth step of 0.25 x 2 = 0.5; at 0.85 or below only
        // the ambient part remains.
        const float t = std::clamp((s.cosine - 0.85f) / (0.95f - 0.85f), 0.0f, 1.0f);
        const float attenuation = std::clamp((1 - s.length * s.length * 0.25f) * t * t * (3 - 2 * t), 0.0f, 1.0f);
        const float value = kAmbient + attenuation * s.cosine;
        EXPECT_TRUE(near(frameAt(x, y), value, value, value)) << "spot " << x << "," << y;
    }
}

TEST_F(MeshLightsTest, AmbientLightAloneAndMeshesWithoutNormals) {
    struct Case {
        const char* what;
        bool normals;
        bool directional;
        float expected[3];
        std::uint32_t counts;
    };
    // Two ambient lights, (255, 0, 0) and (0, 255, 0): together (1, 1, 0). The texture is 0.8 grey.
    const Case cases[] = {
        {"normals, ambient only: no light code, the texture as it is", true, false, {0.8f, 0.8f, 0.8f}, 2u << 24},
        {"no normals: the ambient sum tints the colour", false, false, {0.8f, 0.8f, 0}, 2u << 24},
        {"no normals: a directional light is neither taken nor counted", false, true, {0.8f, 0.8f, 0}, 2u << 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh* cube = loadCube(writeCubeC3b(c.normals ? "n.c3b" : "f.c3b", c.normals));
        cube->setDiffuseTexture(solidTexture(204, 204, 204));
        std::vector<BaseLight*> lights = {addLight(LightType::Ambient, 255, 0, 0), addLight(LightType::Ambient, 0, 255, 0)};
        if (c.directional) lights.push_back(sun(255, 255, 255, {0, 0, -1}));
        EXPECT_TRUE(near(frameAt(), c.expected[0], c.expected[1], c.expected[2]));
        cube->setVisible(true);
        std::vector<SeenMeshRecord> records = drawRecords(cube);
        ASSERT_FALSE(records.empty());
        // The first record here need not be a lights record, as the frame above may already have
        // sent them. The counts are therefore checked only if it is one.
        if (records.front().id == mesh_command::kMeshSetLights) { EXPECT_EQ(records.front().lightCounts, c.counts); }
        cube->setVisible(false);
        cube->setVisible(true);  // shown again: the lights go with the next draw, changed or not
        records = drawRecords(cube);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].id, mesh_command::kMeshSetLights);
        EXPECT_EQ(records[0].lightCounts, c.counts);
        float ambient[3] = {};
        // The record is raw bytes, so the floats are copied out rather than read through a cast
        // pointer.
        std::memcpy(ambient, records[0].bytes + MeshSetLightsRecord::kAmbient, sizeof ambient);
        EXPECT_EQ((std::vector<float>(ambient, ambient + 3)), (std::vector<float>{1, 1, 0}));
        cube->setVisible(false);
        // Cases share one scene. Hiding the cube and removing its lights keeps them out of the
        // next case's colours and counts.
        for (BaseLight* light : lights) scene_->removeLight(light);
    }
}

TEST_F(MeshLightsTest, LightsOverTheMaximaAndLightsTheSpriteDoesNotTakeAreDropped) {
    setLightLimits(1, 0, 0);
    Mesh* cube = whiteCube();
    // The disabled light and the one with another flag are added before the red one. If either
    // used up the single directional place, the red light would be lost and the colour check would
    // fail.
    BaseLight* off = sun(0, 0, 255, {0, 0, -1});
    off->setEnabled(false);
    BaseLight* elsewhere = sun(0, 255, 0, {0, 0, -1});
    elsewhere->setLightFlag(2);
    sun(255, 0, 0, {0, -0.6f, -0.8f});
    sun(0, 0, 255, {0, 0, -1});  // over the maximum of one
    // A mask of 1 shares no bit with flag 2, so the green light does not apply to this node. The
    // red light adds 0.8 to the ambient 0.1, and green and blue stay at 0.1.
    node_->lightMask = 1;
    EXPECT_TRUE(near(frameAt(), kAmbient + 0.8f, kAmbient, kAmbient));
    cube->setVisible(false);
    cube->setVisible(true);
    const std::vector<SeenMeshRecord> records = drawRecords(cube);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().lightCounts, (1u << 24) | 1u) << "one ambient and one directional light";
}

TEST_F(MeshLightsTest, AMovingLightIsSentWithoutRebuildingUntilTheCountsChange) {
    setLightLimits(2, 0, 0);
    Mesh* cube = whiteCube();
    BaseLight* first = sun(255, 255, 255, {0, 0, -1});
    BaseLight* second = sun(255, 255, 255, {0, 0, -1});
    // The sum 0.1 + 1 + 1 is above the range of a colour channel, so the frame reads plain white.
    EXPECT_TRUE(near(frameAt(), 1, 1, 1));
    GLProgramState* built = mainProgram(cube);
    ASSERT_NE(built, nullptr);

    first->setDirection({0, -0.6f, -0.8f});
    // A black light adds nothing to the colour but still counts as a light, so the program for two
    // lights stays in use and the face reads 0.1 + 0.8.
    second->setColor(Color3B(0, 0, 0));
    EXPECT_TRUE(near(frameAt(), kAmbient + 0.8f, kAmbient + 0.8f, kAmbient + 0.8f)) << "the new arrays reach the shader";
    EXPECT_EQ(mainProgram(cube), built) << "a moved light rebuilds nothing";

    // Both lights share flag 1, so the effective mask stays when one goes off while the other
    // moves; the count of lights does not stay.
    second->setEnabled(false);
    first->setDirection({0, 0, -1});
    // The light switched off was already black, so the colour cannot show that it has gone. The
    // changed program and the count below do.
    EXPECT_TRUE(near(frameAt(), 1, 1, 1));
    EXPECT_NE(mainProgram(cube), built) << "one light fewer needs the program of one light";
    cube->setVisible(false);
    cube->setVisible(true);
    const std::vector<SeenMeshRecord> records = drawRecords(cube);
    ASSERT_FALSE(records.empty());
    // The low byte holds the directional count; the mask removes the ambient count in the top
    // byte.
    EXPECT_EQ(records.front().lightCounts & 0xFF, 1u);
}

}  // namespace
}  // namespace engine::testing

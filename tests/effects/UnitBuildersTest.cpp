// What the unit builders make of live units: motion-aligned, upright and mirrored bases, and
// the two Euler orders of nested effects and models.
#include "effects/EffectRes.h"
#include "effects/UnitBuilders.h"
#include "effects/UnitMath.h"
#include "tests/effects/EmitterFixtures.h"

#include <numeric>

namespace Eff3D::testing {
namespace {

using engine::Mat4;
using engine::Vec3;

// Matrices are stored by columns, so column c starts at m[4c]; its fourth element is left out.
Vec3 column(const Mat4& m, int c) { return {m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}; }

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(EmitterTest, MotionAlignedUnitsAreHiddenForTwoStepsThenFollowTheirMotion) {
    res.m_OrientMode = 2;
    res.m_UseShape = true;
    res.m_UseVelocity = true;
    make({.limit = 1});
    steps(1);
    CEffectUnitStore& s = emitter->Store();
    const std::uint16_t i = s.Live().at(0);
    s.m_Velocity[i] = {0.1f, 0, 0};
    s.m_LastDir[i] = {0, 0.5f, 0};
    emitter->Update(&effect, nullptr);
    // Hiding shows in the matrix: its first axis is zero, while the unit itself stays live.
    expectNear(column(s.m_WorldMatrix[i], 0), {0, 0, 0});
    steps(1);
    emitter->Update(&effect, nullptr);
    expectNear(column(s.m_WorldMatrix[i], 0), {0, 0, 0});
    steps(1);  // the third step: moving along +X only, y keeps the previous direction's value
    EXPECT_EQ(s.m_LastDir[i], (Vec3{1, 0.5f, 0}));
    // Replaced by a direction of length 1 along X, so that the expected first axis is exactly (1,
    // 0, 0).
    s.m_LastDir[i] = {1, 0, 0};
    emitter->Update(&effect, nullptr);
    expectNear(column(s.m_WorldMatrix[i], 0), {1, 0, 0});
    expectNear(unit_math::Translation(s.m_WorldMatrix[i]), s.m_Position[i]);
}

TEST_F(EmitterTest, UprightUnitsStandOnTheVerticalAndFaceTheView) {
    res.m_OrientMode = 3;
    res.m_Width = res.m_Height = 10;
    make({.limit = 1});
    steps(1);
    emitter->Update(&effect, nullptr);  // no camera: the view runs along -Z
    const Mat4& w = emitter->Store().m_WorldMatrix[emitter->Store().Live().at(0)];
    // Width and height of 10 give half extents of 5. The third column stands on the vertical, the
    // second runs along the view direction -Z.
    expectNear(column(w, 0), {-5, 0, 0});
    expectNear(column(w, 1), {0, 0, -0.5f});
    expectNear(column(w, 2), {0, 5, 0});
}

TEST_F(EmitterTest, AReversedResourceMirrorsBirthBasesAndTheView) {
    auto* reversed = new CEffectRes("r.gfx", true, "");
    effect.m_Res = reversed;  // the effect releases it
    EXPECT_EQ(GetCameraViewDir(nullptr, effect), (Vec3{0, 0, 1}));
    effect.SetWorldTransform(Mat4::translation(0, 0, 5));
    res.m_Independent = true;
    make({.limit = 1});
    steps(1);
    CEffectUnitStore& s = emitter->Store();
    const std::uint16_t i = s.Live().at(0);
    // The birth matrix keeps the effect's transform as it is; the mirroring comes in when the
    // world matrix is built and turns z = 5 into -5.
    EXPECT_EQ(s.m_BirthMatrix[i], Mat4::translation(0, 0, 5));
    emitter->Update(&effect, nullptr);
    expectNear(unit_math::Translation(s.m_WorldMatrix[i]), {0, 0, -5});
}

TEST(UnitBuilders, NestedEulerOrdersDiffer) {
    CEffectUnitStore s(1);
    s.AllocPosition();
    s.AllocScale();
    s.AllocEuler();
    s.AllocOriginMatrix();
    s.AllocWorldMatrix();
    // Order matters: TakeFree makes the slot live, and ResetSpawned then works on the live list.
    s.TakeFree(1);
    s.ResetSpawned(s.Live().data(), 1);
    s.m_Euler[0] = {1.5707964f, 1.5707964f, 0};
    CalcUnitsWorldEulerXYZ(s, Mat4{});
    // Both angles are 90°. Here Y acts first and takes +Z to +X, which the turn about X leaves
    // alone; in the YXZ order X acts first and takes +Z to -Y, which Y leaves alone.
    expectNear(s.m_WorldMatrix[0].transformVector({0, 0, 1}), {1, 0, 0});
    CalcUnitsWorldEulerYXZ(s, Mat4{});
    expectNear(s.m_WorldMatrix[0].transformVector({0, 0, 1}), {0, -1, 0});
}

}  // namespace
}  // namespace Eff3D::testing

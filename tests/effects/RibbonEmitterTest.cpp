// Ribbon trails: 60 Hz samples bounded by the unit's life, dropped close samples, the reset jump,
// the head between samples, bounds; the emitters' trails and the joined ribbon's UV scroll.
#include "effects/Effect3D.h"
#include "effects/RibbonEmitter.h"
#include "tests/effects/EmitterFixtures.h"

namespace Eff3D::testing {
namespace {

using engine::Vec3;
constexpr float kStep = CEmitter::kStep;

// Points run from the oldest to the newest, and an ordinal is the value pointCounter had when the
// sample was taken, so gaps show which samples were dropped.
std::vector<float> ordinals(const CRibbonEffect2& r) {
    std::vector<float> out;
    for (const RibbonPoint& p : r.points) out.push_back(p.ordinal);
    return out;
}

TEST(RibbonTrail, SamplesAreBoundedByTheLifeAndCloseSamplesAreDropped) {
    CRibbonEffect2 r(0, 0.5f);
    EXPECT_EQ(r.maxPoints, 31);
    // Each whole step takes one sample. A life of 0.5 s at 60 Hz is 30 steps, and one more point
    // gives 31; of 40 samples the 9 oldest go, leaving ordinals 9 to 39.
    for (int k = 0; k < 40; ++k) r.AddPoint({float(k), 0, 0}, {}, 2, kStep);
    ASSERT_EQ(r.points.size(), 31u);
    EXPECT_EQ(r.points.front().ordinal, 9.0f);
    EXPECT_EQ(r.points.back().ordinal, 39.0f);
    EXPECT_EQ(r.pointCounter, 40);
    // A unit standing still adds nothing more, and leaves its bounds as they are.
    const Vec3 lo = r.boundsMin, hi = r.boundsMax;
    r.AddPoint({39.01f, 0, 0}, {}, 2, kStep);
    EXPECT_EQ(r.points.size(), 31u);
    EXPECT_EQ(r.pointCounter, 40);
    EXPECT_EQ(r.boundsMin, lo);
    EXPECT_EQ(r.boundsMax, hi);
    // The box still reaches x = 0 although the oldest kept sample is at x = 9: it has not shrunk
    // with the samples pushed out.
    EXPECT_EQ(lo, Vec3(0, 0, 0));
    EXPECT_EQ(hi, Vec3(39, 0, 0));
}

TEST(RibbonTrail, TheHeadFollowsTheUnitBetweenSamplesWithAFullLife) {
    CRibbonEffect2 r(0, 1.0f);
    r.AddPoint({1, 0, 0}, {0, 0, 1}, 2, kStep);
    r.AgePoints(0.25f);
    // Half a step is too short for a new sample, so the newest point is moved instead, and its
    // life, aged to 0.75, goes back to 1.
    r.AddPoint({5, 0, 0}, {0, 0, 2}, 2, kStep / 2);
    ASSERT_EQ(r.points.size(), 1u);
    EXPECT_EQ(r.points.back().worldPos, Vec3(5, 0, 0));
    EXPECT_EQ(r.points.back().localPos, Vec3(0, 0, 2));
    EXPECT_EQ(r.points.back().life, 1.0f);
    // The remainder carries: the next half step samples.
    r.AddPoint({9, 0, 0}, {}, 2, kStep / 2 + 1e-6f);
    // The 1e-6 added above makes sure that two halves reach a whole step despite float rounding.
    EXPECT_EQ(ordinals(r), std::vector<float>({0, 1}));
}

TEST(RibbonTrail, AJumpPastTheResetDistanceRestartsTheTrailAtThePoint) {
    CRibbonEffect2 r(0, 1.0f);
    // Squared, so the limit is a distance of 10. The move from 0 to 5 gives 25 and stays; the one
    // to (50, 3, 0) gives 2025 + 9 = 2034 and clears the trail before the point is added, which
    // still gets ordinal 2.
    r.resetDistanceSq = 100;
    r.AddPoint({0, 0, 0}, {}, 2, kStep);
    r.AddPoint({5, 0, 0}, {}, 2, kStep);
    r.AddPoint({50, 3, 0}, {}, 2, kStep);
    EXPECT_EQ(ordinals(r), std::vector<float>({2}));
    EXPECT_EQ(r.boundsMin, Vec3(50, 3, 0));
    EXPECT_EQ(r.boundsMax, Vec3(50, 3, 0));
}

TEST(RibbonTrail, AgedPointsGoWhereverTheyStandAndAnEmptyTrailHasNoBox) {
    CRibbonEffect2 r(0, 1.0f);
    EXPECT_FALSE(r.HasBounds());
    r.AddPoint({0, 0, 0}, {}, 2, kStep);
    r.AddPoint({1, 0, 0}, {}, 2, kStep);
    r.AddPoint({2, 0, 0}, {}, 2, kStep);
    // The middle point gets the shortest life, so removal has to work inside the trail and not
    // just from its old end.
    r.points[1].life = 0.1f;
    r.AgePoints(0.1f);
    EXPECT_EQ(ordinals(r), std::vector<float>({0, 2}));
    EXPECT_NEAR(r.points[0].life, 0.9f, 1e-6f);
    r.ResetTrail();
    EXPECT_TRUE(r.points.empty());
    EXPECT_FALSE(r.HasBounds());
    // ResetTrail leaves the counter running, so later samples do not reuse ordinals.
    EXPECT_EQ(r.pointCounter, 3);
}

TEST(RibbonTrail, PointPositionWeighsTheMatrixPlaceAgainstTheWorldPlace) {
    CRibbonEffect2 r(0, 1.0f);
    r.matrix = engine::Mat4::translation(10, 0, 0);
    r.followFactor = 0.25f;
    // The matrix moves the local (2, 0, 0) to (12, 0, 0), weighted 0.25; the world (0, 4, 0) is
    // weighted 0.75. Together: x = 3, y = 3.
    EXPECT_EQ(r.PointPosition({2, 0, 0}, {0, 4, 0}), Vec3(3, 3, 0));
}

class RibbonEmitterTest : public EmitterTest {
protected:
    void SetUp() override {
        EmitterTest::SetUp();
        SetOneBurst(ribbonRes, 500, 2);
        ribbonRes.m_RibbonSegmentSq = 400;
        ribbonRes.m_RibbonBlend = 0.5f;
        ribbonRes.m_RibbonNarrow = true;
    }
    CRibbonEmitterRes ribbonRes{nullptr, CEmitterRes::kRibbon};
};

TEST_F(RibbonEmitterTest, UnitsTrailTheirWorldPlacesThroughTheStepsWithoutARunningOwner) {
    CRibbonEmitter e(&effect, &ribbonRes, 4, 2);
    effect.m_AABB.reset();
    for (int k = 0; k < 5; ++k) {
        effect.SetWorldTransform(engine::Mat4::translation(float(k), 0, -float(k)));
        e.Tick(kStep, true);
        e.Refresh(nullptr);  // must not advance the trails a second time
    }
    ASSERT_EQ(e.LiveCount(), 2u);
    for (std::uint16_t i : e.Store().Live()) {
        const CRibbonEffect2& r = *e.Ribbon(i);
        EXPECT_EQ(r.lifetime, 0.5f);
        EXPECT_EQ(r.maxPoints, 31);
        EXPECT_EQ(r.followFactor, 0.5f);
        EXPECT_EQ(r.resetDistanceSq, 400.0f);
        EXPECT_EQ(r.twoVertices, 1);
        EXPECT_EQ(r.matrix, engine::Mat4::translation(4, 0, -4));
        ASSERT_EQ(r.points.size(), 5u);
        EXPECT_EQ(r.points.front().worldPos, Vec3(0, 0, 0));
        EXPECT_EQ(r.points.back().worldPos, Vec3(4, 0, -4));
        EXPECT_EQ(r.points.back().width, 50.0f);
    }
    EXPECT_EQ(effect.m_AABB.min, Vec3(0, 0, -4));
    EXPECT_EQ(effect.m_AABB.max, Vec3(4, 0, 0));
    // Units that die take their ribbons with them; no trail box is merged afterwards.
    for (int k = 0; k < 40; ++k) e.Tick(kStep, false);
    EXPECT_EQ(e.LiveCount(), 0u);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(e.Store().m_Unit[i], nullptr);
}

TEST_F(RibbonEmitterTest, ARunningOwnerAdvancesTrailsInTheUpdateAndAPausedOneInTheSteps) {
    Effect3D* owner = Effect3D::create();
    ASSERT_NE(owner, nullptr);
    owner->retain();
    CEffect ownedEffect(owner);
    CRibbonEmitter e(&ownedEffect, &ribbonRes, 4, 2);
    const auto pointsOfFirst = [&] { return e.Ribbon(e.Store().Live()[0])->points.size(); };
    for (int paused = 0; paused < 2; ++paused) {
        SCOPED_TRACE(paused);
        owner->setPause(paused != 0, false);
        // No unit exists before the first step, so there is no ribbon to ask.
        const std::size_t before = e.LiveCount() ? pointsOfFirst() : 0;
        // The effect moves from x = 1 to x = 2 between the rounds; standing still, the new sample
        // would be dropped as too close.
        ownedEffect.SetWorldTransform(engine::Mat4::translation(float(paused) + 1, 0, 0));
        e.Tick(kStep, true);
        ASSERT_EQ(e.LiveCount(), 2u);
        // Running round: 0 points after the step, 1 after the update. Paused round: 2 after the
        // step, still 2 after the update. Sampling in both places would advance a trail twice per
        // frame.
        EXPECT_EQ(pointsOfFirst(), paused ? before + 1 : before) << "the step samples only for a paused owner";
        const std::size_t afterStep = pointsOfFirst();
        e.Refresh(nullptr);
        EXPECT_EQ(pointsOfFirst(), paused ? afterStep : afterStep + 1) << "the update samples only for a running one";
    }
    owner->release();
}

TEST_F(RibbonEmitterTest, AnEmptyTrailLeavesTheEffectBoxAlone) {
    CRibbonEmitter e(&effect, &ribbonRes, 4, 2);
    e.Tick(kStep, true);
    ASSERT_EQ(e.LiveCount(), 2u);
    for (std::uint16_t i : e.Store().Live()) e.Ribbon(i)->ResetTrail();
    effect.m_AABB.reset();
    // Zero time takes no new sample, so the trails stay empty, and the reset box must come back
    // unchanged.
    e.AdvanceRibbons(0, &effect, nullptr);
    EXPECT_EQ(effect.m_AABB, engine::AABB());
}

TEST_F(RibbonEmitterTest, JoinedRibbonScrollKeepsTheFractionAndBoundsTheUnits) {
    CRibbonEmitterJoinRes joinRes{nullptr, CEmitterRes::kRibbonJoin};
    joinRes.m_RibbonTexRepeat = true;
    joinRes.m_RibbonTexScale = 0.3f;
    joinRes.m_JoinDistanceSq = 9;
    CRibbonEmitterJoin join(&effect, &joinRes, 8, 0);
    EXPECT_EQ(join.m_Join->hideDistanceSq, 9.0f);
    EXPECT_EQ(join.m_Join->emitter, &join);
    const std::uint16_t dead[5] = {0, 1, 2, 3, 4};
    // Five released units at 0.3 each scroll by 1.5, of which only the fraction 0.5 is kept.
    join.ReleaseUnits(&effect, dead, 5);
    EXPECT_NEAR(join.m_UVScroll, 0.5f, 1e-5f);
    joinRes.m_RibbonTexRepeat = false;
    CRibbonEmitterJoin plain(&effect, &joinRes, 8, 0);
    plain.ReleaseUnits(&effect, dead, 5);
    EXPECT_EQ(plain.m_UVScroll, 0.0f);

    effect.SetWorldTransform(engine::Mat4::translation(-3, 2, 1));
    effect.m_AABB.reset();
    // No step has run on this emitter, so the box is a single point, the effect's own translation.
    join.Update(&effect, nullptr);
    EXPECT_EQ(join.m_Join->matrix, engine::Mat4::translation(-3, 2, 1));
    EXPECT_EQ(effect.m_AABB.min, Vec3(-3, 2, 1));
    EXPECT_EQ(effect.m_AABB.max, Vec3(-3, 2, 1));
}

}  // namespace
}  // namespace Eff3D::testing

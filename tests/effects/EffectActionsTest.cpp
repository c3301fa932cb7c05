// What the emitter actions give new units and what the effect-unit actions do per step.
#include "effects/EffectActions.h"
#include "effects/EmitterResKinds.h"
#include "effects/UnitStore.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace Eff3D::testing {
namespace {

using engine::Vec3;

// Runs emitter actions and effect-unit actions against a small unit store and reads the store's
// arrays back. The Units helper joins both paths: emit passes an emission time, step passes a step
// length and an emitter resource, and both hand over the same slot indices. An optional array is
// allocated before an action uses it, and several tests reset the units again afterwards so that
// the new array has its start values. Where chance must not matter a range has equal bounds; where
// it does, the expected value is rebuilt from the draws in m_Random.
constexpr float kPi = 3.14159265f;

// A store with every unit live (slot order 0..n-1) and reset as at emission.
struct Units {
    // Allocation comes before the reset, so the reset runs with the position and scale arrays in
    // place. A test that allocates a further array and relies on its start values has to call
    // ResetSpawned again.
    explicit Units(std::uint32_t n) : store(n), indices(n) {
        std::iota(indices.begin(), indices.end(), std::uint16_t(0));
        store.AllocPosition();
        store.AllocScale();
        store.ResetSpawned(indices.data(), n);
    }
    void emit(const CEmitterAction& a, float time = 0) { a.Apply(store, indices.data(), indices.size(), time); }
    void step(const CEffectUnitAction& a, const CEmitterRes& res, std::uint32_t ms = 16) {
        a.Apply(ms, store, indices.data(), indices.size(), res);
    }
    CEffectUnitStore store;
    std::vector<std::uint16_t> indices;
};

// Compares each component with an absolute tolerance of 1e-4, which absorbs the rounding of kPi
// and of the sine and cosine.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The position in the point list lives in the action, so both bursts must go through the same
// object. Slots 0 and 1 take points 1 and 2; the second burst goes on with point 3 and then wraps
// to point 1.
TEST(EmitterActions, PointsInTurnContinueAcrossBursts) {
    CEmitterArea2Action area;
    area.m_Points = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    CEffectUnitStore store(4);
    store.AllocPosition();
    store.AllocScale();
    const std::uint16_t first[] = {0, 1}, second[] = {2, 3};
    store.ResetSpawned(first, 2);
    store.ResetSpawned(second, 2);
    area.Apply(store, first, 2, 0);
    area.Apply(store, second, 2, 100);
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) xs.push_back(store.m_Position[i].x);
    EXPECT_EQ(xs, std::vector<float>({1, 2, 3, 1}));
}

TEST(EmitterActions, SpawnAreasPlaceUnitsOnTheirShapes) {
    // Seeded before the units exist, so that the draws behind the spread check repeat on every
    // run.
    engine::srand15(7);
    Units u(64);
    u.store.AllocDirection();
    CEmitterArea1Action box;
    box.m_HalfSize = {1, 0, 2};
    u.emit(box);
    // The bounds below would also hold if every unit sat at the centre, so at least one has to
    // land in the outer half of the box.
    bool spreadX = false;
    for (std::uint16_t i : u.indices) {
        const Vec3 p = u.store.m_Position[i];
        EXPECT_LE(std::fabs(p.x), 1.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_LE(std::fabs(p.z), 2.0f);
        spreadX = spreadX || std::fabs(p.x) > 0.5f;
    }
    EXPECT_TRUE(spreadX);

    CEmitterArea4Action shell;  // radius 0: at the centre, yet a unit direction of speed 1
    // The units still hold their box positions here, so the exact zeros below show that the shell
    // replaces a position instead of adding to it.
    u.emit(shell);
    for (std::uint16_t i : u.indices) {
        EXPECT_EQ(u.store.m_Position[i], (Vec3{0, 0, 0}));
        const engine::Vec4 d = u.store.m_Direction[i];
        EXPECT_NEAR(Vec3(d.x, d.y, d.z).length(), 1.0f, 1e-5f);
        EXPECT_EQ(d.w, 1.0f);
    }

    CEmitterArea5Action ring;
    ring.m_Radius = 2, ring.m_RadiusRange = 1;
    u.emit(ring);
    for (std::uint16_t i : u.indices) {
        const Vec3 p = u.store.m_Position[i];
        EXPECT_EQ(p.y, 0.0f);
        // The radius is the base plus the range times the unit's stored draw: a draw of 0.25 gives
        // 2 + 1 * 0.25 = 2.25.
        EXPECT_NEAR(p.length(), 2.0f + u.store.m_Random[i].m_Rand0.x, 1e-4f);
    }

    CEmitterArea6Action cone;  // no tilt: straight up at the drawn radius, whatever the azimuth
    cone.m_RadiusMin = 1, cone.m_RadiusMax = 3, cone.m_AzimuthMax = 6;
    u.emit(cone);
    // The draw spans minimum to maximum, so 0.25 gives a height of 1 + (3 - 1) * 0.25 = 1.5.
    for (std::uint16_t i : u.indices)
        expectNear(u.store.m_Position[i], {0, 1 + 2 * u.store.m_Random[i].m_Rand0.x, 0});
}

// Both actions scale with the emission time in milliseconds: 0.01 * 500 moves the unit by 5, and
// kPi / 1000 * 1000 is a half turn, taking x = 1 to x = -1. The spin axis has length 2, and the
// result must still be a pure rotation.
TEST(EmitterActions, TravelAndSpinFollowTheEmissionTime) {
    Units u(1);
    CEmitterVelocityAction travel;
    travel.m_Velocity = {0.01f, 0, 0};
    u.emit(travel, 500);
    expectNear(u.store.m_Position[0], {5, 0, 0});

    Units v(1);
    v.store.m_Position[0] = {1, 0, 0};
    CEmitterRotateAction spin(kPi / 1000, {0, 2, 0}, {0, 0, 0});
    v.emit(spin, 1000);
    expectNear(v.store.m_Position[0], {-1, 0, 0});
    EXPECT_FALSE(spin.ReapplyOnRestart());
    EXPECT_TRUE(CEmitterOffAction().ReapplyOnRestart());
}

TEST(EmitterActions, SelfRotationsBuildTheOriginMatrix) {
    Units u(1);
    u.store.AllocOriginMatrix();
    CEmitterSelfRotateAction one;  // one axis, range [0, 0]: the base matrix itself
    one.m_Matrix = engine::Mat4::translation(1, 2, 3);
    u.emit(one);
    EXPECT_EQ(u.store.m_OriginMatrix[0], one.m_Matrix);

    CEmitterSelfRotateActionXYZ xyz;  // a fixed quarter turn about Z
    // Equal bounds leave nothing to the draw, so the X axis must land on the Y axis.
    xyz.m_AngleMin = xyz.m_AngleMax = {0, 0, kPi / 2};
    u.emit(xyz);
    expectNear(u.store.m_OriginMatrix[0].transformVector({1, 0, 0}), {0, 1, 0});

    // The reversed form turns about Y before X: (x then y) differs from (y then x).
    CEmitterSelfRotateActionXYZ plain;
    CEmitterSelfRotateActionXYZZReversed reversed;
    // In fixed axes, plain carries Z to X by its Y turn, and the X turn then leaves it there.
    // Reversed carries Z to -Y by its X turn, which the Y turn leaves alone. The order named above
    // is therefore that of axes that turn along with the unit.
    plain.m_AngleMin = plain.m_AngleMax = reversed.m_AngleMin = reversed.m_AngleMax = {kPi / 2, kPi / 2, 0};
    u.emit(plain);
    const Vec3 a = u.store.m_OriginMatrix[0].transformVector({0, 0, 1});
    u.emit(reversed);
    const Vec3 b = u.store.m_OriginMatrix[0].transformVector({0, 0, 1});
    expectNear(a, {1, 0, 0});
    expectNear(b, {0, -1, 0});
}

TEST(EmitterActions, TextureGridStartsHandleEmptyAndReversedRanges) {
    Units u(8);
    u.store.AllocTexGrid();
    CEmitterTexGridDelayAction delay;
    delay.m_DelayMin = delay.m_DelayMax = 100;
    u.emit(delay);
    for (std::uint16_t i : u.indices) EXPECT_EQ(u.store.m_TexGrid[i].m_Delay, 100);
    delay.m_DelayMin = 200, delay.m_DelayMax = 100;  // bounds the wrong way round
    u.emit(delay);
    for (std::uint16_t i : u.indices) {
        EXPECT_GE(u.store.m_TexGrid[i].m_Delay, 100);
        EXPECT_LE(u.store.m_TexGrid[i].m_Delay, 200);
    }
    CEmitterTexGridRandomAction none;  // a grid of zero frames
    // Starts from a frame other than 0, so that the 0 below has to come from the action.
    u.store.m_TexGrid[0].m_Frame = 3;
    u.emit(none);
    EXPECT_EQ(u.store.m_TexGrid[0].m_Frame, 0);
}

TEST(UnitActions, ColourClampsAboveAndTruncates) {
    Units u(1);
    u.store.AllocColor();
    CQuadEmitterRes res(nullptr, 1);
    // Equal bounds fix the colour: 300 is held at 255, and 254.9 becomes 254, where rounding would
    // give 255.
    CEffectUnitColorAction colour({{0, {300, 254.9f, 0, 255}, {300, 254.9f, 0, 255}}});
    u.step(colour, res);
    EXPECT_EQ(u.store.m_Color[0], (engine::Color4B{255, 254, 0, 255}));
}

TEST(UnitActions, SpinsAndOrbitsMoveTheirUnits) {
    CQuadEmitterRes res(nullptr, 1);
    Units model(1);  // no angle array, an Euler array: the spin goes to Euler y
    model.store.AllocEuler();
    model.store.ResetSpawned(model.indices.data(), 1);
    // A rate of 0.01 per millisecond over the 16 ms step gives the expected 0.16.
    CEffectUnitRotation1Action spin({{0, 0.01f, 0.01f}});
    model.step(spin, res);
    expectNear(model.store.m_Euler[0], {0, 0.16f, 0});

    Units orbit(1);  // a radial rate of -0.1 per ms collapses the unit onto the centre
    orbit.store.m_Position[0] = {3, 0, 0};
    // The unit stands 2 away from the centre at x = 1. Taking 0.1 * 16 = 1.6 off as a distance
    // would leave 0.4, yet the unit must end on the centre, which fits a rate relative to the
    // radius that stops at zero instead of passing through.
    CEffectUnitRotateAction rotate({{0, 0.001f, 0.001f}}, {{0, -0.1f}}, {0, 1, 0}, {1, 0, 0});
    orbit.step(rotate, res);
    expectNear(orbit.store.m_Position[0], {1, 0, 0});
}

TEST(UnitActions, GridFramesAdvanceByWholeFrameTimes) {
    CQuadEmitterRes res(nullptr, 1);
    Units u(1);
    u.store.AllocTexGrid();
    u.store.ResetSpawned(u.indices.data(), 1);
    CEffectUnitTexGridAction grid;
    grid.m_FrameCount = 4, grid.m_FrameTime = 32;
    std::vector<int> frames;
    // The frame follows the time before each step: the third step starts at 32 ms and shows frame
    // 1, and the ninth starts at 128 ms, four frame times, and wraps to frame 0.
    for (int k = 0; k < 10; ++k) {
        u.step(grid, res);
        frames.push_back(u.store.m_TexGrid[0].m_Frame);
    }
    EXPECT_EQ(frames, std::vector<int>({0, 0, 1, 1, 2, 2, 3, 3, 0, 0}));

    grid.m_FrameTime = 10;  // below the 16 ms minimum
    u.store.ResetSpawned(u.indices.data(), 1);
    u.step(grid, res);
    u.step(grid, res);
    EXPECT_EQ(u.store.m_TexGrid[0].m_Frame, 1);

    CEffectUnitTexGridAction empty;  // zero frames keep frame 0
    empty.m_FrameTime = 16;
    for (int k = 0; k < 4; ++k) u.step(empty, res);
    EXPECT_EQ(u.store.m_TexGrid[0].m_Frame, 0);

    u.store.ResetSpawned(u.indices.data(), 1);  // a start delay holds the frame
    u.store.m_TexGrid[0].m_Delay = 100;
    u.store.m_Age[0] = 90;
    // These five steps cover 80 ms, yet the age stays at 90 because the action does not advance
    // it, so the delay of 100 still holds.
    for (int k = 0; k < 5; ++k) u.step(grid, res);
    EXPECT_EQ(u.store.m_TexGrid[0].m_Frame, 0);
    u.store.m_Age[0] = 100;
    // Held steps bank no time. Once the age reaches the delay, the first step shows frame 0 and
    // the second frame 1, as after a reset.
    for (int k = 0; k < 2; ++k) u.step(grid, res);
    EXPECT_EQ(u.store.m_TexGrid[0].m_Frame, 1);
}

TEST(UnitActions, UVScrollingWrapsOncePerStep) {
    CQuadEmitterRes res(nullptr, 1);
    Units u(1);
    u.store.AllocUVOffset();
    u.store.ResetSpawned(u.indices.data(), 1);
    // A 16 ms step adds the key value as it is: 0.75 + 0.75 = 1.5 wraps to 0.5. Multiplied by the
    // milliseconds it would add 12 and wrap to 0.
    CEffectUnitUVIncAction scroll({{0, 0.75f, 0}});
    u.step(scroll, res, 16);
    u.step(scroll, res, 16);
    EXPECT_FLOAT_EQ(u.store.m_UVOffset[0].x, 0.5f);
    EXPECT_FLOAT_EQ(u.store.m_UVOffset[0].y, 0.0f);
}

TEST(UnitActions, VelocityIsReadEightMillisecondsEarly) {
    CQuadEmitterRes res(nullptr, 1);
    Units u(1);
    u.store.AllocVelocity();
    CEffectUnitVelocityAction velocity({{0, 1, 1}, {100, 2, 2}}, {{0, 0, 0}}, {{0, 0, 0}});
    struct Case {
        int age;
        float vx;
    };
    // Age 58 reads the track at 50, halfway between 1 and 2. Age 0 would read before the first key
    // and must give that key's value, not wrap to a huge time.
    for (const Case c : {Case{0, 1.0f}, Case{8, 1.0f}, Case{58, 1.5f}}) {
        u.store.m_Age[0] = std::uint16_t(c.age);
        u.step(velocity, res);
        EXPECT_FLOAT_EQ(u.store.m_Velocity[0].x, c.vx) << c.age;
    }
}

// Both actions are built through the same calls, so the key values alone decide whether the axes
// share a draw. Bounds equal on all three axes give identical scales; a differing upper bound
// gives each axis its own part of m_Rand5.
TEST(UnitActions, UniformScaleKeysShareOneRandom) {
    CQuadEmitterRes res(nullptr, 1);
    Units u(32);
    const std::vector<Vec3RangeKey> uniformKeys = {{0, {1, 1, 1}, {2, 2, 2}}};
    CEffectUnitScaleAction uniform(uniformKeys, CValueTrack(BuildUniformKeys(uniformKeys)));
    u.step(uniform, res);
    for (std::uint16_t i : u.indices) {
        EXPECT_EQ(u.store.m_Scale[i].x, u.store.m_Scale[i].y);
        EXPECT_EQ(u.store.m_Scale[i].x, u.store.m_Scale[i].z);
    }
    const std::vector<Vec3RangeKey> freeKeys = {{0, {1, 1, 1}, {2, 3, 4}}};
    CEffectUnitScaleAction apart(freeKeys, CValueTrack(BuildUniformKeys(freeKeys)));
    u.step(apart, res);
    bool differ = false;
    for (std::uint16_t i : u.indices) {
        const Vec3 r = u.store.m_Random[i].m_Rand5, s = u.store.m_Scale[i];
        expectNear(s, {1 + r.x, 1 + 2 * r.y, 1 + 3 * r.z});
        // Without unequal draws the formula above could not tell separate randoms from a shared
        // one.
        differ = differ || r.x != r.y;
    }
    EXPECT_TRUE(differ);
}

TEST(UnitActions, LifeRelativeKeysScaleWithTheUnitsLife) {
    CQuadEmitterRes res(nullptr, 1);
    res.m_LifeRelative = true;
    res.m_LifeMax = 1000;
    Units u(1);
    u.store.AllocColor();
    CEffectUnitColorAction colour({{0, {0, 0, 0, 0}, {0, 0, 0, 0}}, {1000, {200, 0, 0, 0}, {200, 0, 0, 0}}});
    u.store.m_Life[0] = 500;
    u.store.m_Age[0] = 500;
    // Age 500 of a 500 ms life is the whole life, so the keys are read at 500 * 1000 / 500 = 1000
    // and give 200.
    u.step(colour, res);
    EXPECT_EQ(u.store.m_Color[0].r, 200);
    res.m_LifeMax = 0;  // no longest life: the plain timeline, never a NaN colour
    // Age 500 is now read directly, halfway between the keys, which gives 100.
    u.step(colour, res);
    EXPECT_EQ(u.store.m_Color[0].r, 100);
}

}  // namespace
}  // namespace Eff3D::testing

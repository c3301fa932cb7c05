// The emitter clock, emission, life modes, prewarm, reset and finish, and the unit store's slots.
#include "tests/effects/EmitterFixtures.h"

#include <climits>

namespace Eff3D::testing {
namespace {

// A step is 16 ms, so 31 steps reach 496 and the burst is not due yet. Step 32 reaches 512, and
// the unit is born with the 12 ms by which the burst is late as its age.
TEST_F(EmitterTest, DelayedFirstBurstComesAtTheStepPastTheDelayWithItsLateness) {
    make({.delay = 500});
    steps(31);
    EXPECT_EQ(emitter->LiveCount(), 0u);
    steps(1);  // elapsed 512
    EXPECT_EQ(emitter->m_ElapsedMs, 512u);
    EXPECT_EQ(ages(), std::vector<int>({12}));
}

TEST_F(EmitterTest, BurstsKeepTheirSpacingAndStopAtTheLimitWithoutCuttingABurst) {
    // The limit is tested before a burst, not for each unit. At 224 ms the count is 6, below 7, so
    // the burst due at 200 comes whole and makes 9.
    make({.lifeMin = 250, .lifeMax = 250, .burstMin = 3, .burstMax = 3, .limit = 7});
    steps(1);
    EXPECT_EQ(emitter->LiveCount(), 3u);
    steps(6);  // 112 ms: the burst of 100 is 12 ms late
    EXPECT_EQ(emitter->LiveCount(), 6u);
    EXPECT_EQ(ages(), std::vector<int>({112, 112, 112, 12, 12, 12}));
    steps(7);  // 224 ms
    EXPECT_EQ(emitter->m_EmitCount, 9u);
    // The limit is reached, but units are still alive, and an emitter is finished only when both
    // emission and lives have ended.
    EXPECT_FALSE(emitter->IsFinished());
    steps(30);
    EXPECT_EQ(emitter->LiveCount(), 0u);
    EXPECT_EQ(emitter->m_EmitCount, 9u);
    EXPECT_TRUE(emitter->IsFinished());
}

TEST_F(EmitterTest, CatchingUpBurstsInOneLongTickKeepsTheirSpacing) {
    make({.intervalMin = 16, .intervalMax = 16, .limit = 3});
    // Of 3.5 steps, three whole ones run, 48 ms in all, and the half step adds no age. The bursts
    // belong to 0, 16 and 32 ms, so the ages are 48, 32 and 16 instead of three equal ones.
    emitter->Tick(CEmitter::kStep * 3.5f, true);  // three steps in one update
    EXPECT_EQ(ages(), std::vector<int>({48, 32, 16}));
}

TEST_F(EmitterTest, AFullStoreEmitsWhatFitsAndAnEmptyIntervalNeverLoopsForever) {
    make({.burstMin = 10, .burstMax = 10, .capacity = 4});
    steps(1);
    EXPECT_EQ(emitter->LiveCount(), 4u);
    // Counts units really born: 4 of the 10 asked for, since no slot was left for the other 6.
    EXPECT_EQ(emitter->m_EmitCount, 4u);
    // Looping, without an interval key (range 0): the free slots fill at once, then the step ends.
    make({.intervalMin = 0, .intervalMax = 0, .burstMin = 2, .burstMax = 2, .loop = 1, .capacity = 5});
    steps(3);
    EXPECT_EQ(emitter->LiveCount(), 5u);
}

TEST_F(EmitterTest, LifeModesAgeUnitsAsTheirModeSays) {
    // Restart: born at age 0 (the delay puts the burst on a step), 16, ..., 96, then back to 0
    // with the reapplied spawn actions.
    make({.lifeMin = 100, .lifeMax = 100, .delay = 16, .lifeMode = CEmitter::kRestart, .limit = 1});
    CEmitterOffAction off;
    off.m_Offset = {1, 2, 3};
    CEmitterVelocityAction travel;
    travel.m_Velocity = {1, 0, 0};
    // Order matters to the check below: the offset places the unit and the velocity then moves it
    // along x.
    res.m_EmitterActions = {&off, &travel};
    std::vector<int> seen;
    for (int k = 0; k < 8; ++k) {
        steps(1);
        seen.push_back(ages().at(0));
    }
    EXPECT_EQ(seen, std::vector<int>({0, 16, 32, 48, 64, 80, 96, 0}));
    const std::uint16_t unit = emitter->Store().Live()[0];
    // The bare offset: the travel of the first life is gone. The scale is 0 after a restart,
    // whereas a newly emitted unit starts at 1.
    EXPECT_EQ(emitter->Store().m_Position[unit], (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(emitter->Store().m_Scale[unit], (engine::Vec3{0, 0, 0}));
    // res outlives the test body, so it must not keep pointers to the local actions.
    res.m_EmitterActions.clear();

    // Wrap: life 100, age 96 + 16 gives 12; life 0 wraps as life 1.
    make({.lifeMin = 100, .lifeMax = 100, .lifeMode = CEmitter::kWrap, .limit = 1});
    steps(1);
    emitter->Store().m_Age[emitter->Store().Live()[0]] = 96;
    steps(1);
    EXPECT_EQ(ages(), std::vector<int>({12}));
    make({.lifeMin = 0, .lifeMax = 0, .lifeMode = CEmitter::kWrap, .limit = 1});
    steps(2);
    EXPECT_EQ(ages(), std::vector<int>({0}));

    // Clamp: the age stops at the life.
    make({.lifeMin = 40, .lifeMax = 40, .lifeMode = CEmitter::kClamp, .limit = 1});
    steps(5);
    EXPECT_EQ(ages(), std::vector<int>({40}));
}

TEST_F(EmitterTest, LongLivesAreCutToSixteenBitsAndStillEnd) {
    make({.lifeMin = 70000, .lifeMax = 70000, .limit = 1});
    steps(1);
    EXPECT_EQ(emitter->Store().m_Life[emitter->Store().Live()[0]], 65535);
    // 65535 / 16 + 1 is 4096 steps, which add 65536 ms, one more than sixteen bits hold. An age
    // cut to sixteen bits before the comparison would start again at 0 and the unit would not die.
    steps(65535 / 16 + 1);
    EXPECT_EQ(emitter->LiveCount(), 0u);
    EXPECT_TRUE(emitter->IsFinished());
}

// The step becomes the time scale over 60 when the scale lies between 0 and 1 and the frame is
// shorter than kStep: 0.5 / 60 is 1 / 120. A longer frame, a scale of 1 or a stopped clock at 0
// keeps the full step.
TEST_F(EmitterTest, SlowMotionShortensTheStepOnlyForShortFrames) {
    struct Case {
        float timeScale, dt, step;
    };
    const Case cases[] = {{0.5f, 1 / 120.0f, 1 / 120.0f}, {0.5f, 1 / 30.0f, CEmitter::kStep},
                          {1.0f, 1 / 120.0f, CEmitter::kStep}, {0.0f, 1 / 120.0f, CEmitter::kStep},
                          {0.25f, 1 / 480.0f, 0.25f / 60.0f}};
    engine::Scheduler* scheduler = engine::getGameScheduler();
    for (const Case& c : cases) {
        scheduler->setTimeScale(c.timeScale);
        EXPECT_FLOAT_EQ(CEmitter::StepFor(c.dt), c.step) << c.timeScale << " " << c.dt;
    }
    scheduler->setTimeScale(0.5f);
    make({.intervalMin = 8, .intervalMax = 8});
    emitter->Tick(1 / 120.0f, true);
    // 1 / 120 of a second is 8.33 ms, and the clock counts 8 whole ones.
    EXPECT_EQ(emitter->m_ElapsedMs, 8u);
}

TEST_F(EmitterTest, ResetReleasesEveryLiveUnitOnceAndStops) {
    make({.burstMin = 3, .burstMax = 3});
    steps(1);
    // A copy, because Reset empties the list it comes from.
    const std::vector<std::uint16_t> live = emitter->Store().Live();
    emitter->Reset();
    // All units go back in one call, not one call for each.
    EXPECT_EQ(emitter->releaseCalls, 1);
    EXPECT_EQ(emitter->released, live);
    EXPECT_EQ(emitter->LiveCount(), 0u);
    EXPECT_TRUE(emitter->IsFinished());
    steps(3);  // stopped: no tick
    EXPECT_EQ(emitter->m_ElapsedMs, 0u);
}

TEST_F(EmitterTest, PrewarmRunsUntilOneUnitPastItsTarget) {
    res.m_Prewarm = true;
    make({.lifeMin = 1000, .lifeMax = 2000, .intervalMin = 100, .intervalMax = 200, .capacity = 40, .limit = 50});
    // The target is the shortest life over the longest interval, and the run goes on until the
    // live count exceeds it, hence 6 units for a target of 5.
    emitter->Prewarm();  // target min(40, 1000 / 200) = 5
    EXPECT_EQ(emitter->LiveCount(), 6u);
    // Without an interval bound the target is the smaller of limit and capacity (no division by
    // zero); a target the emitter cannot pass runs the whole step limit.
    make({.lifeMin = 5000, .lifeMax = 5000, .intervalMin = 0, .intervalMax = 0, .capacity = 20, .limit = 9});
    emitter->Prewarm();
    EXPECT_EQ(emitter->LiveCount(), 9u);
    EXPECT_EQ(emitter->m_ElapsedMs, std::uint32_t(res.m_PrewarmSteps + 2) * 16u);
    // The step limit ends a prewarm that cannot reach its target.
    res.m_PrewarmSteps = 3;
    make({.delay = 100000, .capacity = 7, .limit = 9});
    emitter->Prewarm();
    // No unit is born before the delay, so the limit of 3 steps ends the run. Two more steps than
    // the limit are made, 5 in all, which is 80 ms.
    EXPECT_EQ(emitter->m_ElapsedMs, 5u * 16u);
}

// With capacity 3 the store is full after three steps. The fourth unit can be born only because
// deaths are handled before emission within a step. It gets slot 1 and joins the live list at its
// end.
TEST_F(EmitterTest, SlotsComeFromTheEndOfTheFreeListAndDeadSlotsAreReusedFirst) {
    make({.lifeMin = 1000, .lifeMax = 1000, .intervalMin = 16, .intervalMax = 16, .capacity = 3, .limit = 4});
    steps(3);
    EXPECT_EQ(emitter->Store().Live(), std::vector<std::uint16_t>({2, 1, 0}));
    emitter->Store().m_Life[1] = 1;  // slot 1 dies at the next step
    steps(1);
    EXPECT_EQ(emitter->released, std::vector<std::uint16_t>({1}));
    EXPECT_EQ(emitter->Store().Live(), std::vector<std::uint16_t>({2, 0, 1}));
}

TEST_F(EmitterTest, NewUnitsStartFromTheResetValues) {
    res.m_UseColor = true;
    make({});
    // Runs as the first action on a new unit and copies what it finds. The fields are mutable
    // because Apply is const, and the position starts at 9 so that a probe that is never called
    // fails.
    struct Probe : CEmitterAction {
        void Apply(CEffectUnitStore& s, const std::uint16_t* i, std::size_t, float) const override {
            position = s.m_Position[i[0]], scale = s.m_Scale[i[0]], colour = s.m_Color[i[0]];
        }
        mutable engine::Vec3 position{9, 9, 9}, scale;
        mutable engine::Color4B colour;
    } probe;
    res.m_EmitterActions = {&probe};
    steps(1);
    res.m_EmitterActions.clear();
    EXPECT_EQ(probe.position, (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(probe.scale, (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(probe.colour, (engine::Color4B{255, 255, 255, 255}));
}

// The span from INT_MIN to INT_MAX holds 2^32 values, which is 0 in 32 bits, so a modulo by it
// would divide by zero. The draw is then added to the lower bound as it is.
TEST(EmitterRandom, RangesAreOrderedAndTheFullRangeDoesNotDivideByZero) {
    SetRandRangeState(0);
    const std::uint32_t first = (2491234u * 10807u) >> 1;
    EXPECT_EQ(RandRange(INT_MIN, INT_MAX), std::uint32_t(INT_MIN) + first);
    EXPECT_EQ(RandRange(5, 5), 5u);
    for (int k = 0; k < 50; ++k) {
        // Swapped bounds have to give the same range as ordered ones.
        const std::uint32_t v = RandRange(10, 1);
        EXPECT_GE(v, 1u);
        EXPECT_LE(v, 10u);
    }
}

TEST(EmitterCapacity, CapacitiesOutsideSixteenBitIndicesAreCut) {
    CQuadEmitterRes res(nullptr, 1);
    struct Case {
        int lo, hi;
        std::uint32_t capacity;
    };
    // Equal bounds take chance out of the draw. 65536 is the largest useful capacity, since
    // sixteen-bit indices reach slots 0 to 65535; a negative one becomes 0.
    for (const Case& c : {Case{-5, -5, 0}, Case{70000, 70000, 65536}, Case{12, 12, 12}}) {
        res.m_EuMax[0] = c.lo, res.m_EuMax[1] = c.hi;
        EXPECT_EQ(DrawUnitCapacity(res), c.capacity) << c.lo;
    }
}

}  // namespace
}  // namespace Eff3D::testing

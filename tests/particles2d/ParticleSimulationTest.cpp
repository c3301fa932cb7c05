// The twin's time step driven directly (no render thread needed): emission, ageing, removal,
// both emitter modes, rotation along the motion, key frames, random colours and texture cells.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "files/PlistValue.h"
#include "particles2d/ParticleSystemProxy.h"

namespace engine {
namespace {

// Records the cell updates the step asks for.
class CellRecordingTwin : public ParticleSystemProxy {
public:
    CellRecordingTwin() : ParticleSystemProxy(nullptr) {}
    // Stands in for the writing of texture coordinates. The cell index is already stored when the
    // step calls this, and repeated cells are recorded as they come.
    void updateParticleUV(std::int32_t index) override { cells.push_back(arrays.cellIndex[index]); }
    std::vector<std::uint32_t> cells;
};

// Start and end values are equal, so colour and size stay constant unless a test changes them.
ParticleParams params(float life) {
    ParticleParams p;
    p.life = life;
    p.startColor = {1, 1, 1, 1};
    p.endColor = {1, 1, 1, 1};
    p.startSize = p.endSize = 10;
    return p;
}

// A gravity twin of the total with the life, emitting at the rate.
void setUp(ParticleSystemProxy& twin, std::int32_t total, float life, float rate, std::int32_t frames = 0,
           bool gravity = true) {
    // The arrays must exist before any step, and their layout has to match the emitter mode chosen
    // below. Rate and position type are assigned after applyParams, so the values given here are
    // the ones that stand.
    ASSERT_TRUE(twin.allocate(total, frames, gravity));
    ParticleParams p = params(life);
    p.emitterMode = gravity ? kParticleGravity : kParticleRadius;
    twin.applyParams(p);
    twin.emissionRate = rate;
    twin.positionType = kParticleGrouped;
}

// Steps with the node untransformed at the origin and neutral colour factors.
void step(ParticleSystemProxy& twin, float dt) { twin.update(dt, Mat4(), {0, 0}, {1, 1, 1, 1}); }

TEST(ParticleSimulation, EmissionCounterStopsAtTheTotalAndNeverBursts) {
    ParticleSystemProxy twin(nullptr);
    setUp(twin, 10, 100, 10);
    step(twin, 0.25f);
    // At 10 per second one particle costs 0.1 s. A step of 0.25 s pays for two and leaves 0.05 s
    // in the counter.
    EXPECT_EQ(twin.particleCount, 2);
    EXPECT_NEAR(twin.emitCounter, 0.05f, 1e-5f);
    for (int i = 0; i < 8; ++i) step(twin, 0.25f);
    EXPECT_EQ(twin.particleCount, 10);
    const float full = twin.emitCounter;
    for (int i = 0; i < 20; ++i) step(twin, 0.25f);
    EXPECT_EQ(twin.particleCount, 10);
    EXPECT_FLOAT_EQ(twin.emitCounter, full) << "a full system does not save up emission";
    // All die at once: the next step emits what one step earns, not a burst.
    twin.applyState(true, true, false);
    step(twin, 0.25f);
    // One step earns 0.25 / 0.1 = 2.5 particles; with the small remainder in the counter that
    // makes 3 at most.
    EXPECT_LE(twin.particleCount, 3);
}

TEST(ParticleSimulation, GravityAccumulatesIntoTheDirection) {
    ParticleSystemProxy twin(nullptr);
    setUp(twin, 1, 100, 1000);
    twin.gravity = {0, -10};
    const float dt = 0.1f;
    // The particle is born in the first step and already accelerated by it, so after n steps dirY
    // is -10 * n * 0.1. The direction is updated before the position: moving first would drop the
    // last term of the sum and give -1.0 instead of -1.5.
    for (int n = 1; n <= 5; ++n) {
        step(twin, dt);
        ASSERT_EQ(twin.particleCount, 1);
        EXPECT_NEAR(twin.arrays.dirX[0], 0, 1e-6f);
        EXPECT_NEAR(twin.arrays.dirY[0], -10 * n * dt, 1e-4f) << n;
    }
    // The position is the sum of the directions times dt: 0.1 * (1 + 2 + 3 + 4 + 5) * -10 * 0.1.
    EXPECT_NEAR(twin.arrays.posY[0], -1.5f, 1e-4f);
}

TEST(ParticleSimulation, AParticleAtTheOriginGetsNoRadialOrTangentialPull) {
    ParticleSystemProxy twin(nullptr);
    setUp(twin, 1, 100, 1024);
    twin.radialAccel = 50;
    twin.tangentialAccel = 30;
    step(twin, 0.0f);
    ASSERT_EQ(twin.particleCount, 0) << "a zero step emits nothing";
    // At the origin the direction outwards has no length and cannot be normalised, so both pulls
    // must come out as exactly zero, not as NaN.
    step(twin, 1.0f / 512);  // emitted at the origin
    ASSERT_EQ(twin.particleCount, 1);
    EXPECT_EQ(twin.arrays.dirX[0], 0);
    EXPECT_EQ(twin.arrays.dirY[0], 0);
    // At (2, 0) the unit vector outwards is (1, 0) and the tangent (0, 1). One second therefore
    // adds 50 to dirX and 30 to dirY, whatever the distance.
    twin.arrays.posX[0] = 2;
    twin.arrays.posY[0] = 0;
    twin.emissionRate = 0;
    step(twin, 1.0f);
    EXPECT_NEAR(twin.arrays.dirX[0], 50, 1e-4f) << "radial along +x";
    EXPECT_NEAR(twin.arrays.dirY[0], 30, 1e-4f) << "tangential along +y";
}

TEST(ParticleSimulation, RadiusModeKeepsOrChangesItsRadiusAndFacesItsMotion) {
    struct Case {
        float startRadius, endRadius, rotatePerSecond;
        float radiusAfter;   // after one second
        float rotation;      // rotation along the motion, angle 0
    };
    // An end radius of -1 means that the start radius is kept. At angle 0 the base direction is 90
    // degrees, and a change of radius turns the particle by 90 to one side or the other.
    const Case cases[] = {
        {10, -1, 0, 10, 90},     // kept radius, no turn: the base direction
        {10, 4, 0, 4, 0},        // shrinking: base - 90
        {10, 16, 0, 16, 180},    // growing: base + 90
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endRadius);
        ParticleSystemProxy twin(nullptr);
        setUp(twin, 1, 1.0f, 1e6f, 0, false);
        twin.startRadius = c.startRadius;
        twin.endRadius = c.endRadius;
        twin.rotatePerSecond = c.rotatePerSecond;
        twin.rotationIsDir = true;
        // A tiny step still emits, since 1e6 * 0.0001 = 100 particles are due and the total caps
        // them at one.
        step(twin, 0.0001f);
        ASSERT_EQ(twin.particleCount, 1);
        EXPECT_NEAR(twin.arrays.rotation[0], c.rotation, 1e-3f);
        // With the rotation taken from the motion, the particle gets no spin of its own.
        EXPECT_EQ(twin.arrays.deltaRotation[0], 0);
        twin.emissionRate = 0;
        // The age becomes 0.0001 + 0.9998 = 0.9999, just short of the life of 1, so the particle
        // can still be read while its radius has practically reached the end value.
        step(twin, 0.9998f);
        EXPECT_NEAR(twin.arrays.radius[0], c.radiusAfter, 1e-2f);
        EXPECT_NEAR(twin.arrays.posX[0], -c.radiusAfter, 1e-2f) << "angle 0 lies on -x";
    }
}

TEST(ParticleSimulation, GridCellsRunOverTheLifeUVLoopNumTimes) {
    CellRecordingTwin twin;
    setUp(twin, 1, 1.0f, 64.0f);
    twin.textureUNum = twin.textureVNum = 2;
    twin.cellCount = 4;
    twin.UVLoopNum = 2;
    step(twin, 0.0625f);  // born, then aged by the same step
    twin.emissionRate = 0;
    // Fifteen steps of 1/16 s make 0.9375 s, so the particle never reaches its life of 1. Two
    // loops over four cells give eight cells of 1/8 s, and the last one seen is int(0.9375 * 8) =
    // 7.
    for (int i = 0; i < 14; ++i) step(twin, 0.0625f);
    ASSERT_FALSE(twin.cells.empty());
    EXPECT_EQ(twin.cells.front(), 0u) << "a newborn shows cell 0";
    std::vector<std::uint32_t> distinct;
    for (std::uint32_t c : twin.cells)
        if (distinct.empty() || distinct.back() != c) distinct.push_back(c);
    // The index runs on into the second loop instead of starting again at 0. Wrapping it to the
    // grid is left to the texture coordinate update, which is replaced here.
    EXPECT_EQ(distinct, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(ParticleSimulation, RemovalSwapsTheLastLiveParticleIntoTheHole) {
    ParticleSystemProxy twin(nullptr);
    setUp(twin, 4, 100, 1024);
    step(twin, 1.0f / 128);
    ASSERT_EQ(twin.particleCount, 4);
    // Without this the step would refill the freed slots and hide the result of the removal.
    twin.emissionRate = 0;
    // Lives 5, 0.5, 5, 0.5 with markers in posX: slot 1 dies and slot 3 (dying too) is skipped.
    const float lives[] = {5, 0.5f, 5, 0.5f};
    for (int i = 0; i < 4; ++i) {
        twin.arrays.timeToLive[i] = lives[i];
        twin.arrays.posX[i] = float(i * 100);
        // A zero direction keeps the markers in posX where they are during the step.
        twin.arrays.dirX[i] = twin.arrays.dirY[i] = 0;
    }
    step(twin, 1.0f);
    ASSERT_EQ(twin.particleCount, 2);
    EXPECT_EQ(twin.arrays.posX[0], 0);
    EXPECT_EQ(twin.arrays.posX[1], 200) << "slot 2 moved into the hole at 1";
    // 5 - 1 = 4 shows that the moved particle was aged exactly once; ageing it again in its new
    // slot would give 3.
    EXPECT_FLOAT_EQ(twin.arrays.timeToLive[1], 4);
}

TEST(ParticleSimulation, TheEndIsReportedOnceEmissionStoppedAndAllAreGone) {
    ParticleSystemProxy twin(nullptr);
    setUp(twin, 5, 0.5f, 100);
    step(twin, 0.1f);
    ASSERT_GT(twin.particleCount, 0);
    twin.applyState(false, false, true);
    // The age is now at most 0.3 s of a 0.5 s life, so stopping the emission has not ended the
    // system yet.
    step(twin, 0.2f);
    EXPECT_FALSE(twin.isFinished()) << "particles still live";
    step(twin, 1.0f);
    EXPECT_EQ(twin.particleCount, 0);
    EXPECT_TRUE(twin.isFinished());
    twin.applyState(true, false, false);
    EXPECT_FALSE(twin.isFinished());
    // Kill: every live particle goes with the next step.
    step(twin, 0.1f);
    ASSERT_GT(twin.particleCount, 0);
    twin.applyState(false, true, true);
    // A zero step ages nothing, so the particles disappear through the kill flag alone. The
    // emission counter is cleared as well.
    step(twin, 0.0f);
    EXPECT_EQ(twin.particleCount, 0);
    EXPECT_EQ(twin.emitCounter, 0);
}

TEST(ParticleSimulation, SynchronousFlagsShareOneDrawAmongTheirComponents) {
    ParticleSystemProxy twin(nullptr);
    // Base and variance of 0.5 span exactly 0 to 1, the range checked below.
    const Color4F base{0.5f, 0.5f, 0.5f, 0.5f}, variance{0.5f, 0.5f, 0.5f, 0.5f};
    for (int i = 0; i < 20; ++i) {
        const Color4F all = twin.randomColor(base, variance, 7);
        EXPECT_EQ(all.r, all.g);
        EXPECT_EQ(all.g, all.b);
        // Flag value 5 ties red to blue and says nothing about green; 7 ties all three.
        const Color4F redBlue = twin.randomColor(base, variance, 5);
        EXPECT_EQ(redBlue.r, redBlue.b);
        const Color4F none = twin.randomColor(base, variance, 0);
        EXPECT_FALSE(none.r == none.g && none.g == none.b) << "three independent draws";
        for (float c : {none.r, none.g, none.b, none.a}) EXPECT_TRUE(c >= 0 && c <= 1);
    }
}

Value number(double v) { return Value(v); }

// A key frame entry of a particle file: its life index, colour and size.
Value keyFrame(float index, Color4F c, float size) {
    ValueMap colour, sized, frame;
    colour.set("colorRed", number(c.r)), colour.set("colorGreen", number(c.g));
    colour.set("colorBlue", number(c.b)), colour.set("colorAlpha", number(c.a));
    sized.set("particleSize", number(size));
    frame.set("lifeTimeIndex", number(index));
    frame.set("color", Value(std::move(colour)));
    frame.set("size", Value(std::move(sized)));
    return Value(std::move(frame));
}

TEST(ParticleSimulation, KeyFramesInPercentPlaceTheFramesAndBlendTheColours) {
    ParticleSystemProxy twin(nullptr);
    ASSERT_TRUE(twin.allocate(1, 2, true));
    ParticleParams p = params(4.0f);
    p.startColor = {0, 0, 0, 1};
    p.endColor = {1, 1, 1, 1};
    ValueMap frames, file;
    // Inserted out of order on purpose, as the twin has to sort the frames by life index.
    frames.set("late", keyFrame(0.75f, {0, 1, 0, 1}, 30));
    frames.set("early", keyFrame(0.25f, {1, 0, 0, 1}, 10));
    file.set("frames", Value(std::move(frames)));
    file.set("useFrameLifeInPercent", Value(true));
    ASSERT_TRUE(twin.initWithDictionary(file, p, 1e6f, false));
    twin.positionType = kParticleGrouped;
    ASSERT_EQ(twin.frames().size(), 2u);
    EXPECT_EQ(twin.frames()[0].lifeTimeIndex, 0.25f) << "sorted by life index";
    step(twin, 0.0001f);
    ASSERT_EQ(twin.particleCount, 1);
    // In percent mode the index is a share of the life: 0.25 * 4 = 1 s and 0.75 * 4 = 3 s.
    EXPECT_NEAR(twin.arrays.frameTime[0], 1.0f, 1e-5f);
    EXPECT_NEAR(twin.arrays.frameTime[1], 3.0f, 1e-5f);
    twin.emissionRate = 0;
    step(twin, 0.4999f);  // half way to the first frame: from black towards red
    EXPECT_NEAR(twin.arrays.colorR[0], 0.5f, 1e-3f);
    EXPECT_NEAR(twin.arrays.colorG[0], 0.0f, 1e-3f);
    step(twin, 0.5f);  // at the first frame
    // The age is 2 s, midway between the frames at 1 s and 3 s, so the size is midway between 10
    // and 30 too.
    step(twin, 1.0f);  // half way from red to green
    EXPECT_NEAR(twin.arrays.colorR[0], 0.5f, 1e-3f);
    EXPECT_NEAR(twin.arrays.colorG[0], 0.5f, 1e-3f);
    EXPECT_NEAR(twin.arrays.size[0], 20.0f, 1e-2f);
    // The age is 3.5 s, and the last stretch runs from the frame at 3 s to the end of life at 4 s.
    // Green stays 1 because both ends have it.
    step(twin, 1.5f);  // half way from green to the end colour (white)
    EXPECT_NEAR(twin.arrays.colorR[0], 0.5f, 1e-3f);
    EXPECT_NEAR(twin.arrays.colorG[0], 1.0f, 1e-3f);
    EXPECT_EQ(twin.particleCount, 1);
    step(twin, 0.6f);
    EXPECT_EQ(twin.particleCount, 0) << "dies at its total life";
}

TEST(ParticleSimulation, TheTotalNeverExceedsTheArrays) {
    ParticleSystemProxy twin(nullptr);
    setUp(twin, 10, 100, 1000);
    // This twin does not grow its arrays, so the total is held at the 10 slots allocated.
    twin.setTotalParticles(100);
    EXPECT_EQ(twin.totalParticles, 10);
    step(twin, 1.0f);
    EXPECT_EQ(twin.particleCount, 10);
    twin.setTotalParticles(4);
    // Lowering the total cuts the live count at once, without waiting for a step.
    EXPECT_EQ(twin.particleCount, 4);
}

}  // namespace
}  // namespace engine

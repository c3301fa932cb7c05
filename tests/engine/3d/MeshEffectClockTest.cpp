// The dynamic effect's clock and UV bias: frame time or a manual target drives the time, and
// each axis scrolls until it has run its loops.
#include <gtest/gtest.h>

#include "engine/3d/MeshRenderEffects.h"

namespace engine::testing {
namespace {

// One run of the clock at speed 1 along x and -1 along y, with the same limit on both axes. The
// expected bias and counter are given for x; the test negates the bias for y, while the counter is
// the same on both.
struct LoopCase {
    const char* what;
    float limit;
    std::vector<float> frames;  // frame times
    float bias;                 // after the frames, speed 1
    float counter;
};

TEST(MeshEffectClockTest, TheBiasScrollsUntilTheAxisHasRunItsLoopsAtAnyFrameRate) {
    // The fourth case passes its limit inside a step: 1.5, then 3.25 gives loop 3 and bias 0.25,
    // and the further 0.5 changes neither.
    const LoopCase cases[] = {
        {"limit 0 never scrolls", 0, {0.25f, 0.25f}, 0, 0},
        {"no limit keeps scrolling", -1, {2.0f, 2.0f, 1.25f}, 0.25f, 5},
        {"limit 3 scrolls through loop 3", 3, {1.0f, 1.0f, 1.0f}, 0, 3},
        {"limit 3 stops where the last update put it", 3, {1.5f, 1.75f, 0.5f}, 0.25f, 3},
        {"limit 3 with small frames ends on the loop", 3, std::vector<float>(14, 0.25f), 0, 3},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.what);
        ZqEffect zq;
        zq.uvAnimation = 1;
        zq.uvSpeed = {1, -1};
        zq.loopLimits = {c.limit, c.limit};
        for (float frame : c.frames) {
            // Time moves before the bias, since the bias is worked out from the time reached.
            zq.advanceTime(frame);
            zq.updateBias();
        }
        EXPECT_FLOAT_EQ(zq.uvBias.x, c.bias);
        EXPECT_FLOAT_EQ(zq.uvBias.y, -c.bias) << "the fraction keeps the sign of a negative speed";
        EXPECT_FLOAT_EQ(zq.loopCounters.x, c.counter);
        EXPECT_FLOAT_EQ(zq.loopCounters.y, c.counter);
    }
}

TEST(MeshEffectClockTest, FrameTimeWrapsAtAnHourAndManualTimeOnlyRisesToItsTarget) {
    ZqEffect zq;
    zq.advanceTime(3599.5f);
    zq.advanceTime(1.0f);
    EXPECT_FLOAT_EQ(zq.time, 0.5f);
    zq.advanceTime(-2.0f);
    EXPECT_FLOAT_EQ(zq.time, 0.5f) << "no step back";

    zq.manualTime = true;
    zq.advanceTime(10.0f);
    EXPECT_FLOAT_EQ(zq.time, 0.5f) << "frame time does not move a manual clock";
    zq.timeTarget = 2.0f;
    zq.advanceTime(0);
    // The target's rise from 0 to 2 comes on top of the 0.5 that frame time had left.
    EXPECT_FLOAT_EQ(zq.time, 2.5f);
    zq.timeTarget = 1.0f;  // a lower target
    zq.advanceTime(0);
    EXPECT_FLOAT_EQ(zq.time, 2.5f);
}

}  // namespace
}  // namespace engine::testing

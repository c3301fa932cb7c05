/*
 * Checks what a keyed curve answers for a time in each evaluation mode. Times outside the keys
 * take the nearest end key, and a single key answers for every time. Values are written into a
 * buffer of the caller's that needs one float per component. Modes that cannot be served leave
 * that buffer as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sprite3d/AnimationCurve.h"
#include "tests/sprite3d/SkeletonFixtures.h"

namespace engine {
namespace {

class AnimationCurveTest : public test::RefPoolTest {};

TEST_F(AnimationCurveTest, EveryModeEvaluatesBetweenAndBeyondTheKeys) {
    const float times[] = {0, 0.5f, 1};
    const float values[] = {0, 10, 20};
    const auto* curve = AnimationCurve<1>::create(times, values, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float time;
        EvaluateType type;
        float expected;
    };
    // At 0.6 the time is a fifth of the way from 0.5 to 1, so linear gives 10 + 0.2 * 10 = 12. At
    // 0.25 both keys are equally near and the earlier one wins.
    const Case cases[] = {
        {0.25f, EvaluateType::Linear, 5},     {0.25f, EvaluateType::Nearest, 0},
        {0.3f, EvaluateType::Nearest, 10},    {0.75f, EvaluateType::LinearOrNearest, 15},
        {0.6f, EvaluateType::Linear, 12},     {-1, EvaluateType::Linear, 0},
        {2, EvaluateType::Nearest, 20},       {1, EvaluateType::Linear, 20},
        {nan, EvaluateType::Linear, 0},  // a time that is not a number answers the first key
    };
    for (const Case& c : cases) {
        float out = -99;
        curve->evaluate(c.time, &out, c.type);
        EXPECT_FLOAT_EQ(out, c.expected) << c.time << " mode " << int(c.type);
    }
    // A mode without a function, or none of the five, writes nothing.
    float untouched = -99;
    curve->evaluate(0.25f, &untouched, EvaluateType::UserFunction);
    curve->evaluate(0.25f, &untouched, EvaluateType(7));
    EXPECT_EQ(untouched, -99);
}

TEST_F(AnimationCurveTest, LinearOrNearestSnapsBetweenKeysCloserThanTheSwitch) {
    const float times[] = {0, 0.02f, 0.07f};
    const float values[] = {0, 10, 20};
    const auto* curve = AnimationCurve<1>::create(times, values, 3);
    float out = 0;
    // Three quarters of the way to the second key, linear would give 7.5, so 10 proves the snap.
    curve->evaluate(0.015f, &out, EvaluateType::LinearOrNearest);  // keys 0.02 apart: nearest
    EXPECT_FLOAT_EQ(out, 10);
    curve->evaluate(0.045f, &out, EvaluateType::LinearOrNearest);  // 0.05 apart: linear
    EXPECT_FLOAT_EQ(out, 15);
}

TEST_F(AnimationCurveTest, OneKeyAnswersForEveryTimeAndVectorsInterpolatePerComponent) {
    const float one[] = {0.4f};
    const float pose[] = {1, 2, 3};
    const auto* still = AnimationCurve<3>::create(one, pose, 1);
    for (float time : {0.0f, 0.4f, 0.9f}) {
        float out[3] = {};
        still->evaluate(time, out, EvaluateType::Linear);
        EXPECT_EQ(Vec3(out[0], out[1], out[2]), Vec3(1, 2, 3));
    }
    const float h = std::sqrt(0.5f);
    const float times[] = {0, 1};
    // Two quaternions, no turn and a quarter turn about z. Slerp at 0.5 gives an eighth of a turn,
    // whose z part is the sine of pi / 8.
    const float quarterTurn[] = {0, 0, 0, 1, 0, 0, h, h};
    auto* turn = AnimationCurve<4>::create(times, quarterTurn, 2);
    float q[4];
    turn->evaluate(0.5f, q, EvaluateType::QuatSlerp);
    const float s = std::sin(kPi / 8), c = std::cos(kPi / 8);
    EXPECT_NEAR(q[2], s, 1e-5f);
    EXPECT_NEAR(q[3], c, 1e-5f);
    // The result is about (0, 0, 0.354, 0.854) with length 0.92, so a caller that needs a unit
    // rotation must normalise it or use slerp.
    turn->evaluate(0.5f, q, EvaluateType::Linear);  // component by component, not normalised
    EXPECT_NEAR(q[2], h / 2, 1e-6f);
    EXPECT_NEAR(q[3], (1 + h) / 2, 1e-6f);
    // The function gets the time as passed and writes the output itself: 0.25 * 2 = 0.5.
    turn->evaluateFunction = [](float time, float* out) { out[0] = time * 2; };
    turn->evaluate(0.25f, q, EvaluateType::UserFunction);
    EXPECT_FLOAT_EQ(q[0], 0.5f);
}

}  // namespace
}  // namespace engine

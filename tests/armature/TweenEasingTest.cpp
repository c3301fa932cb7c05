// Easing numbers against their curves at sample points, with the bounce's later arcs, which
// a wrong parabola moves far from the values below.
#include "armature/TweenEasing.h"

#include <gtest/gtest.h>

namespace armature::test {
namespace {

TEST(TweenEasing, EachNumberFollowsItsCurve) {
    struct Case {
        int easing;
        float t;
        float eased;
    };
    const Case cases[] = {
        {kLinear, 0.3f, 0.3f},
        {99, 0.3f, 0.3f},
        {-1, 0.3f, 0.3f},
        {kSineIn, 0.5f, 0.29289322f},
        {kQuadIn, 0.5f, 0.25f},
        {kQuadOut, 0.5f, 0.75f},
        {kCubicInOut, 0.25f, 0.0625f},
        {kCubicInOut, 0.75f, 0.9375f},
        {kExpoIn, 0.5f, 0.03125f},
        {kCircOut, 0.5f, 0.8660254f},
        {kBackIn, 0.5f, -0.0876975f},
        {kBounceOut, 0.2f, 0.3025f},
        {kBounceOut, 0.6f, 0.7725f},
        {kBounceOut, 0.85f, 0.94515625f},
        {kBounceOut, 0.95f, 0.98453125f},
        {kBounceIn, 0.3f, 0.069375f},
        {kBounceInOut, 0.25f, 0.1171875f},
        {kBounceInOut, 0.75f, 0.8828125f},
        {kBounceOut, 0.0f, 0.0f},
        {kElasticIn, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(easeTween(c.easing, c.t), c.eased, 1e-5f) << "easing " << c.easing << " at " << c.t;
}

}  // namespace
}  // namespace armature::test

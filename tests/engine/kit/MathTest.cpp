/*
 * Checks the matrix, quaternion, rectangle and colour arithmetic, and the node transforms built on
 * it. Expected values are either worked out by hand or come from a second route to the same
 * result, such as a matrix times its inverse or the general product beside its shortcut. Matrices
 * are stored by columns, with the translation in m[12] to m[14], and act on column vectors, so the
 * rightmost factor applies first. Quaternions are compared up to sign where the calculation may
 * return either, because q and -q are the same rotation.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"
#include "engine/kit/NodeTransform.h"

namespace engine {
namespace {

void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(KitMath, InverseUndoesAffineAndProjectiveMatrices) {
    // The first sample is affine; the perspective one has a last row other than 0 0 0 1, so an
    // inverse that assumed an affine matrix would fail on it.
    const Mat4 samples[] = {Mat4::translation(3, -2, 5) * Mat4::rotationX(0.7f) * Mat4::scale(2, 3, 4),
                            Mat4::perspective(60, 1.5f, 1, 1000), Mat4::orthographic(0, 640, 0, 480, -1024, 1024)};
    for (const Mat4& m : samples) {
        const Mat4 product = m * m.inverse();
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], Mat4().m[i], 1e-4f) << i;
    }
    // With m[0] at 0 the first column is all zeros and no inverse exists. The result is then the
    // identity, not infinities, so a caller cannot tell this case from a true identity by the
    // result alone.
    Mat4 singular;
    singular.m[0] = 0;
    EXPECT_TRUE(singular.inverse().isIdentity());
}

TEST(KitMath, DeterminantAndQuaternionProduct) {
    // Translation and rotation leave volume alone, so only the scales count: 2 * 3 * 4 = 24.
    EXPECT_NEAR((Mat4::translation(3, -2, 5) * Mat4::rotationX(0.7f) * Mat4::scale(2, 3, 4)).determinant(), 24, 1e-4f);
    Mat4 swapped = Mat4::scale(1, 1, 1);
    swapped.m[0] = 0, swapped.m[1] = 1, swapped.m[4] = 1, swapped.m[5] = 0;  // x and y exchanged
    EXPECT_EQ(swapped.determinant(), -1);
    // Two quarter turns about z make a half turn; the product applies the right one first.
    const float h = std::sqrt(0.5f);
    // A quaternion holds the sine and cosine of half the angle, so a quarter turn uses those of 45
    // degrees, both sqrt(0.5).
    const Quaternion quarterZ{0, 0, h, h}, quarterX{h, 0, 0, h};
    const Quaternion half = quarterZ * quarterZ;
    EXPECT_NEAR(half.z, 1, 1e-6f);
    EXPECT_NEAR(half.w, 0, 1e-6f);
    // The vector shows the order. The turn about x takes y to z, and the turn about z leaves that
    // in place. The other order would give (-1, 0, 0).
    const Vec3 turned = Mat4::rotation(quarterZ * quarterX).transformVector({0, 1, 0});
    const Vec3 stepwise = Mat4::rotation(quarterZ).transformVector(Mat4::rotation(quarterX).transformVector({0, 1, 0}));
    EXPECT_NEAR((turned - stepwise).length(), 0, 1e-6f);
    EXPECT_NEAR((turned - Vec3(0, 0, 1)).length(), 0, 1e-6f);
}

// The overlap test accepts a gap of 0.00005 but not one of 0.001. The intersection is stricter:
// where there is no shared area it returns the all-zero rectangle, not a strip of zero width at
// the shared edge.
TEST(KitMath, RectOverlapToleratesTouchingEdgesWithinRounding) {
    const Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.intersectsRect(Rect(10.00005f, 0, 5, 5)));
    EXPECT_FALSE(a.intersectsRect(Rect(10.001f, 0, 5, 5)));
    EXPECT_EQ(rectIntersection(a, Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    EXPECT_EQ(rectIntersection(a, Rect(20, 20, 1, 1)), Rect(0, 0, 0, 0));
    // Touching rectangles share an edge but no area.
    EXPECT_EQ(rectIntersection(a, Rect(10, 0, 5, 5)), Rect(0, 0, 0, 0));
    EXPECT_EQ(rectIntersection(Rect(3, 3, 4, 4), Rect(3, 7, 4, 2)), Rect(0, 0, 0, 0));
}

TEST(KitMath, DecomposeGivesBackScaleRotationAndTranslation) {
    // Both z angles are equal on purpose: when they differ, quaternionFromNodeAngles returns the
    // identity, as the skew test below shows.
    const Quaternion q = quaternionFromNodeAngles(20, 30, 40, 40);
    const Mat4 m = Mat4::translation(1, 2, 3) * Mat4::rotation(q) * Mat4::scale(2, 3, 4);
    Vec3 scale, translation;
    Quaternion rotation;
    ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
    expectNear(scale, {2, 3, 4});
    expectNear(translation, {1, 2, 3});
    // Decomposing may give q or -q, so the signs are matched by w before comparing.
    const float sign = rotation.w * q.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(rotation.x * sign, q.x, 1e-4f);
    EXPECT_NEAR(rotation.w * sign, q.w, 1e-4f);
}

// Colours, opacities and counts worked out in floats: what a plain cast leaves undefined.
TEST(KitMath, SaturatingIntTruncatesAndPinsWhatAnIntCannotHold) {
    // INT_MAX has no exact float; the nearest is 2147483648, one too large for an int. The last
    // two positive cases stand on either side of that limit: 2147483648 is pinned, while
    // 2147483520, the next float below, converts exactly.
    const struct {
        float value;
        int expected;
    } cases[] = {
        {2.9f, 2},          {-2.9f, -2},         {NAN, 0},           {-NAN, 0},
        {INFINITY, INT_MAX}, {-INFINITY, INT_MIN}, {1e20f, INT_MAX},   {-1e20f, INT_MIN},
        {2147483648.0f, INT_MAX}, {-2147483648.0f, INT_MIN}, {2147483520.0f, 2147483520},
    };
    for (const auto& c : cases) EXPECT_EQ(saturatingInt(c.value), c.expected) << c.value;
}

// The bytes of colours worked out in floats: a channel of 0 to 1 keeps the byte a cast of its
// int gives, a value of 0 to 255 is clamped; NaN and infinities give bytes too.
TEST(KitMath, ColourBytesOfAnyFloatAreDefined) {
    // The channel column is value * 255, cut to an int, with its low byte kept: 200.7 gives 51178,
    // and 51178 mod 256 = 234; -0.5 gives -127, whose low byte is 129. The infinities first become
    // INT_MAX and INT_MIN, with low bytes 255 and 0. The clamped column does not scale, so 0.5
    // gives 0 and 300 gives 255.
    const struct {
        float value;
        int channel, clamped;
    } cases[] = {
        {0.5f, 127, 0}, {1.0f, 255, 1}, {200.7f, 234, 200}, {-0.5f, 129, 0},
        {NAN, 0, 0},    {INFINITY, 255, 255}, {-INFINITY, 0, 0}, {300.0f, 212, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(channelByte(c.value), c.channel) << c.value;
        EXPECT_EQ(clampedByte(c.value), c.clamped) << c.value;
    }
    EXPECT_EQ(bytesOf(Color4F{1, 0.5f, NAN, 0}), (Color4B{255, 127, 0, 0}));
}

TEST(KitMath, SlerpTurnsAtAnEvenRateAlongTheShorterArc) {
    const float h = std::sqrt(0.5f);
    const Quaternion quarterZ(0, 0, h, h);
    struct Case {
        Quaternion from, to;
        float t;
        Quaternion expected;
    };
    // A quarter of the 90 degree turn is 22.5 degrees, pi / 8, and the quaternion holds half of
    // that, pi / 16.
    const float e = std::sin(kPi / 16), c = std::cos(kPi / 16);
    // Equal ends are a case of their own: the angle between them is 0, and the usual division by
    // its sine would give NaN.
    const Case cases[] = {
        {{}, quarterZ, 0, {}},
        {{}, quarterZ, 1, quarterZ},
        {{}, quarterZ, 0.25f, {0, 0, e, c}},  // a quarter of 90 degrees
        // The other sign of the same end rotation takes the same short way.
        {{}, {0, 0, -h, -h}, 0.25f, {0, 0, e, c}},
        {quarterZ, quarterZ, 0.5f, quarterZ},
    };
    for (const Case& k : cases) {
        const Quaternion q = slerp(k.from, k.to, k.t);
        const float sign = q.dot(k.expected) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(q.x * sign, k.expected.x, 1e-5f);
        EXPECT_NEAR(q.y * sign, k.expected.y, 1e-5f);
        EXPECT_NEAR(q.z * sign, k.expected.z, 1e-5f);
        EXPECT_NEAR(q.w * sign, k.expected.w, 1e-5f);
    }
}

TEST(KitNodeModel, AnchorPointLandsOnThePositionAndRotationTurnsClockwise) {
    NodeTransformState s;
    // The anchor point of the content must land on the position whatever the rotation and scale.
    // The x scale of 2 and the clockwise quarter turn send the point one unit to its right to
    // (100, 50 - 2).
    s.position = {100, 50, 0};
    s.anchorPointInPoints = {10, 20};  // content 20 x 40, anchor (0.5, 0.5)
    // The state carries the turn twice, as angles and as a quaternion, so a test must set both to
    // the same rotation.
    s.rotationZ_X = s.rotationZ_Y = 90;
    s.rotationQuat = quaternionFromNodeAngles(0, 0, 90, 90);
    s.scaleX = 2;
    const Mat4 t = computeNodeToParentTransform(s);
    expectNear(t.transformPoint({10, 20, 0}), {100, 50, 0});
    // Local +x (scaled by 2) points down after a clockwise quarter turn.
    expectNear(t.transformPoint({11, 20, 0}), {100, 48, 0});
    // The position no longer refers to the anchor, yet the turn is still made about it: the anchor
    // lands on (100 + 10, 50 + 20).
    s.ignoreAnchorPointForPosition = true;
    expectNear(computeNodeToParentTransform(s).transformPoint({10, 20, 0}), {110, 70, 0});
}

TEST(KitNodeModel, SkewShearsAlongXAndRotationalSkewMatchesPlainRotation) {
    NodeTransformState s;
    // The tangent of 45 degrees is 1, so a point at height 1 moves 1 along x.
    s.skewX = 45;
    expectNear(computeNodeToParentTransform(s).transformPoint({0, 1, 0}), {1, 1, 0});
    NodeTransformState a, b;
    a.rotationZ_X = a.rotationZ_Y = 30;
    a.rotationQuat = quaternionFromNodeAngles(0, 0, 30, 30);
    b.rotationZ_X = 30, b.rotationZ_Y = 30.0001f;  // takes the rotational-skew road
    b.rotationQuat = quaternionFromNodeAngles(0, 0, b.rotationZ_X, b.rotationZ_Y);
    // Unequal z angles give the identity quaternion; the turn must then come from the two angles,
    // or it would be lost. A difference of 0.0001 degrees is enough to take that road, and the two
    // results still agree within 0.001.
    EXPECT_EQ(b.rotationQuat, Quaternion());
    expectNear(computeNodeToParentTransform(a).transformPoint({1, 2, 0}),
               computeNodeToParentTransform(b).transformPoint({1, 2, 0}), 1e-3f);
}

// Every parent with every node: the shortcut either declines, leaving its output alone, or
// gives the general product's bits, signed zeros, infinities and NaNs included.
TEST(KitNodeModel, FlatChildProductGivesTheGeneralProductsBitsOrDeclines) {
    constexpr float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Parent {
        const char* name;
        Mat4 m;
        bool finite;
    };
    // Takes the 16 values in storage order, column by column. A shorter list would leave the rest
    // as in the identity.
    auto matrix = [](std::initializer_list<float> values) {
        Mat4 m;
        std::copy(values.begin(), values.end(), m.m);
        return m;
    };
    // The flag speaks of the parent's own values, not of the product: the overflowing parent is
    // finite, so the shortcut must take it and match the general product even where that
    // overflows.
    const Parent parents[] = {
        {"identity", Mat4(), true},
        {"window", matrix({0.003125f, 0, 0, 0, 0, 0.0041667f, 0, 0, 0, 0, -0.001f, 0, -1, -1, -0.0f, 1}), true},
        {"negative and zero signs", matrix({-2, 0, -0.0f, 0, -0.0f, -3, 0, -0.0f, -0.0f, -0.0f, -1, -0.0f, -0.0f, 5, -0.0f, 1}), true},
        {"all negative zeros", matrix({-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f,
                                       -0.0f, -0.0f, -0.0f, -0.0f, -0.0f}), true},
        {"turned", matrix({0.70710677f, -0.70710677f, 0, 0, 0.70710677f, 0.70710677f, 0, 0, 0, 0, 1, 0, 300, 200, 0, 1}), true},
        {"overflowing", matrix({3e38f, -3e38f, 0, 0, -3e38f, 3e38f, 0, 0, 0, 0, 1, 0, 1e38f, 0, 0, 1}), true},
        {"tiny", matrix({1e-30f, 0, 0, 0, 0, -1e-30f, 0, 0, 0, 0, 1e-30f, 0, -0.0f, 0, 0, 1}), true},
        {"infinite", matrix({inf, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), false},
        {"not a number", matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, nan, 0, 0, 1}), false},
    };
    struct Local {
        const char* name;
        std::function<void(NodeTransformState&)> set;
        bool flat;
    };
    // The flag says whether the shortcut must take the node. Moving, anchoring and scaling
    // qualify, negative and zero scales included; rotation, skew and non-finite values do not. The
    // huge case passes because its x translation cancels, 3e38 - 3e38 * 1 = 0. The case beyond
    // summing has finite parts too, but 3e38 + 3e38 exceeds the largest float, about 3.4e38, and
    // it must be declined.
    const Local locals[] = {
        {"moved", [](NodeTransformState& s) { s.position = {100.25f, 37.5f, 0}; }, true},
        {"anchored", [](NodeTransformState& s) { s.position = {50, 60, 2}, s.anchorPointInPoints = {8, 8}; }, true},
        {"anchor ignored", [](NodeTransformState& s) {
             s.position = {-0.0f, -0.0f, -0.0f}, s.anchorPointInPoints = {8, 3}, s.ignoreAnchorPointForPosition = true;
         }, true},
        {"anchor of negative zeros", [](NodeTransformState& s) { s.anchorPointInPoints = {-0.0f, -0.0f}; }, true},
        {"mirrored", [](NodeTransformState& s) { s.scaleX = -2, s.scaleY = -3, s.anchorPointInPoints = {1, 1}; }, true},
        {"zero scales", [](NodeTransformState& s) { s.scaleX = 0, s.scaleY = -0.0f, s.scaleZ = -0.0f; }, true},
        {"tiny scales", [](NodeTransformState& s) { s.scaleX = 1e-40f, s.scaleY = -1e-40f, s.position = {1e-40f, 0, 0}; }, true},
        {"huge", [](NodeTransformState& s) { s.scaleX = 3e38f, s.position = {3e38f, 3e38f, 0}, s.anchorPointInPoints = {1, 0}; }, true},
        {"infinite scale", [](NodeTransformState& s) { s.scaleY = inf; }, false},
        {"scale not a number", [](NodeTransformState& s) { s.scaleZ = nan; }, false},
        {"infinite x", [](NodeTransformState& s) { s.position = {inf, 0, 0}; }, false},
        {"infinite y", [](NodeTransformState& s) { s.position = {0, -inf, 0}; }, false},
        {"z not a number", [](NodeTransformState& s) { s.position = {0, 0, nan}; }, false},
        {"translation beyond summing", [](NodeTransformState& s) { s.position = {3e38f, 3e38f, 0}; }, false},
        {"anchor not a number", [](NodeTransformState& s) { s.anchorPointInPoints = {nan, 0}; }, false},
        {"rotated", [](NodeTransformState& s) {
             s.rotationZ_X = s.rotationZ_Y = 30, s.rotationQuat = quaternionFromNodeAngles(0, 0, 30, 30);
         }, false},
        {"skewed", [](NodeTransformState& s) { s.skewX = 10; }, false},
    };
    // Filled with 7 so that any write to the output by a declining call shows up.
    Mat4 untouched;
    std::fill(std::begin(untouched.m), std::end(untouched.m), 7.0f);
    for (const Parent& parent : parents) {
        // Built once for each parent and used for every node, so one call must leave nothing
        // behind that changes the next.
        const FlatChildProduct product(parent.m);
        for (const Local& local : locals) {
            SCOPED_TRACE(std::string(parent.name) + " x " + local.name);
            // A new state each time, because the setters change only some of the fields.
            NodeTransformState s;
            local.set(s);
            Mat4 out = untouched;
            const bool taken = product.multiply(s, out);
            EXPECT_EQ(taken, parent.finite && local.flat);
            EXPECT_EQ(out, taken ? parent.m * computeNodeToParentTransform(s) : untouched);
        }
    }
}

// The z angle comes back with its sign turned: -30 goes in for both z angles and 30 comes out.
// Whoever feeds the result to quaternionFromNodeAngles again must negate z first.
TEST(KitNodeModel, EulerAnglesSurviveTheQuaternionRoundTrip) {
    const Vec3 angles = nodeAnglesFromQuaternion(quaternionFromNodeAngles(10, 20, -30, -30));
    expectNear(angles, {10, 20, 30}, 1e-3f);
}

}  // namespace
}  // namespace engine

// Fitting a shadow map to the ground the main camera sees, without GL: ground hits of screen
// corners (a parallel ray misses), and the full fit's corners, extent and focus length.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/3d/ShadowFit.h"

namespace engine::shadow_fit {
namespace {

constexpr Screen kScreen{960, 640};

struct MainCamera {
    dmath::Mat4 view, world, inverseViewProjection;
    Point eye;
};

MainCamera camera(Point eye, Point centre, Point up) {
    MainCamera c;
    c.eye = eye;
    c.view = dmath::Mat4::lookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], up[0], up[1], up[2]);
    c.world = c.view.inverse();
    c.inverseViewProjection = (dmath::Mat4::perspective(60, 1.5f, 1, 1000) * c.view).inverse();
    return c;
}

float distance(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(ShadowFit, ScreenCornersMeetTheGroundAndAParallelRayMisses) {
    const MainCamera down = camera({0, 100, 0}, {0, 0, -100}, {0, 1, 0});
    Point left = down.eye, right = down.eye;
    ASSERT_TRUE(intersectGround(0, 0, down.eye, left, down.inverseViewProjection, 0, 1, kScreen));
    ASSERT_TRUE(intersectGround(960, 0, down.eye, right, down.inverseViewProjection, 0, 1, kScreen));
    EXPECT_EQ(left[1], 0.0f);
    EXPECT_NEAR(left[0], -right[0], 1e-2);
    EXPECT_NEAR(left[2], right[2], 1e-2);
    EXPECT_LT(left[0], 0);
    EXPECT_LT(left[2], 0);
    // Level with the ground and looking along it: the centre ray never meets it, and no NaN
    // is taken for a hit.
    const MainCamera level = camera({0, 0, 0}, {0, 0, -100}, {0, 1, 0});
    Point out{7, 7, 7};
    EXPECT_FALSE(intersectGround(480, 320, level.eye, out, level.inverseViewProjection, 0, 1, kScreen));
    EXPECT_EQ(out, (Point{7, 0, 7}));
    // Looking up: the ground is behind the rays.
    const MainCamera up = camera({0, 100, 0}, {0, 200, -100}, {0, 1, 0});
    EXPECT_FALSE(intersectGround(480, 320, up.eye, out, up.inverseViewProjection, 0, 1, kScreen));
}

TEST(ShadowFit, TheFullFitCoversTheGroundWithinTheExtent) {
    const MainCamera down = camera({0, 100, 0}, {0, 0, -100}, {0, 1, 0});
    FitInput in;
    in.inverseViewProjection = down.inverseViewProjection;
    in.world = down.world;
    in.farCornerRight = {700, 0, -1000};
    in.farCornerLeft = {-700, 0, -1000};
    in.screen = kScreen;
    const FullFit fit = fitToGround(in);
    ASSERT_TRUE(fit.ok);
    const float d = std::fmin(distance(fit.bottomLeft, down.eye), distance(fit.bottomRight, down.eye));
    EXPECT_NEAR(fit.extent, 1200 + d, 1e-2);
    for (const Point& corner : {fit.bottomLeft, fit.bottomRight, fit.topRight, fit.topLeft}) EXPECT_EQ(corner[1], 0.0f);
    // The top corners meet the ground before the extent: they are the ground hits.
    EXPECT_LE(distance(fit.topRight, down.eye), fit.extent);
    EXPECT_LT(fit.topRight[2], fit.bottomRight[2]);
    Point middle;
    for (int i = 0; i < 3; ++i) middle[i] = (fit.topRight[i] + fit.topLeft[i]) / 2;
    EXPECT_NEAR(fit.focusLength, distance(middle, down.eye) - 1, 1e-2);
    EXPECT_NEAR(fit.target[2], (fit.bottomLeft[2] + fit.topRight[2]) / 2, 1e-3);

    // A camera high above the ground: the extent grows past the draw distance.
    const MainCamera high = camera({0, 3000, 0}, {0, 0, -3000}, {0, 1, 0});
    in.inverseViewProjection = high.inverseViewProjection, in.world = high.world;
    const FullFit far = fitToGround(in);
    ASSERT_TRUE(far.ok);
    const float dh = std::fmin(distance(far.bottomLeft, high.eye), distance(far.bottomRight, high.eye));
    EXPECT_NEAR(far.extent, (dh - 1200) * 1.4f + 2 * dh, 1.0f);

    // Looking above the horizon: no bottom corner on the ground, no fit.
    const MainCamera up = camera({0, 100, 0}, {0, 300, -100}, {0, 1, 0});
    in.inverseViewProjection = up.inverseViewProjection, in.world = up.world;
    EXPECT_FALSE(fitToGround(in).ok);

    // Rolled so that only the bottom-right corner meets the ground: it stands in for the left.
    const MainCamera rolled = camera({0, 100, 0}, {0, 90, -100}, {1, 1, 0});
    in.inverseViewProjection = rolled.inverseViewProjection, in.world = rolled.world;
    Point probe = rolled.eye;
    ASSERT_FALSE(intersectGround(0, 0, rolled.eye, probe, rolled.inverseViewProjection, 0, 1, kScreen));
    const FullFit one = fitToGround(in);
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.bottomLeft, one.bottomRight);
}

}  // namespace
}  // namespace engine::shadow_fit

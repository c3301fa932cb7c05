// The view frustum of a perspective camera: box and sphere tests against brute force in clip
// space (corners, points over the sphere), with clip-Z on and off, and the planes' edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "SceneGraphTestSupport.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Frustum.h"

namespace engine::testing {
namespace {

class FrustumTest : public SceneGraphTest {
protected:
    void SetUp() override {
        SceneGraphTest::SetUp();
        // At (0, 0, 0) looking along -z: near plane at z = -1, far plane at z = -100.
        camera_ = Camera::createPerspective(60, 4.0f / 3, 1, 100);
        camera_->retain();
        viewProjection_ = camera_->getViewProjectionMatrix();
        frustum_.initFrustum(viewProjection_);
    }
    void TearDown() override { camera_->release(); }

    // Clip-space inside values of the point for the six planes (negative is outside).
    std::array<float, 6> insideValues(Vec3 p) const {
        const Vec4 c = viewProjection_ * Vec4(p.x, p.y, p.z, 1);
        return {c.w + c.x, c.w - c.x, c.w + c.y, c.w - c.y, c.w + c.z, c.w - c.z};
    }
    // Out when every corner lies outside one tested plane; nullopt when a corner lies so near
    // the deciding plane that rounding may tip the answer.
    std::optional<bool> bruteForceBoxOut(Vec3 lo, Vec3 hi, bool clipZ) const {
        std::array<float, 6> deepest;
        deepest.fill(-1e30f);
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
            const auto values = insideValues(corner);
            for (int k = 0; k < 6; ++k) deepest[k] = std::max(deepest[k], values[k]);
        }
        bool out = false;
        for (int k = 0; k < (clipZ ? 6 : 4); ++k) {
            if (std::fabs(deepest[k]) < 1e-3f) return std::nullopt;
            out = out || deepest[k] < 0;
        }
        return out;
    }

    Camera* camera_ = nullptr;
    Mat4 viewProjection_;
    Frustum frustum_;
};

TEST_F(FrustumTest, BoxTestsMatchBruteForceWithAndWithoutClipZ) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-150, 150), extent(0.1f, 60);
    int outside[2] = {}, inside[2] = {};
    for (bool clipZ : {true, false}) {
        frustum_.setClipZ(clipZ);
        for (int i = 0; i < 4000; ++i) {
            const Vec3 lo{position(random), position(random), position(random) - 50};
            const Vec3 hi = lo + Vec3(extent(random), extent(random), extent(random));
            const std::optional<bool> expected = bruteForceBoxOut(lo, hi, clipZ);
            if (!expected) continue;
            ASSERT_EQ(frustum_.isOutOfFrustum(lo, hi), *expected) << clipZ << " box " << i;
            ++(*expected ? outside : inside)[clipZ];
        }
    }
    // Both answers occur often enough to mean something, and clip-Z culls more.
    for (int k = 0; k < 2; ++k) EXPECT_GT(std::min(outside[k], inside[k]), 200) << k;
    EXPECT_GT(outside[1], outside[0]);
    // The camera answers the negation, after rebuilding its frustum for the move.
    EXPECT_TRUE(camera_->isVisibleInFrustum({-1, -1, -11}, {1, 1, -9}));
    camera_->setPosition3D({0, 0, -50});
    camera_->getViewMatrix();  // as a frame's visit does
    EXPECT_FALSE(camera_->isVisibleInFrustum({-1, -1, -11}, {1, 1, -9}));
}

TEST_F(FrustumTest, SphereTestsMatchBruteForceOverTheSurface) {
    // Points spread over the unit sphere (a Fibonacci lattice).
    std::vector<Vec3> surface;
    const int count = 2000;
    for (int i = 0; i < count; ++i) {
        const float z = 1 - 2 * (i + 0.5f) / count, r = std::sqrt(1 - z * z), phi = i * 2.39996323f;
        surface.push_back({r * std::cos(phi), r * std::sin(phi), z});
    }
    std::mt19937 random(11);
    std::uniform_real_distribution<float> position(-150, 150), radius(0.5f, 40);
    int decided[2] = {};
    for (bool clipZ : {true, false}) {
        frustum_.setClipZ(clipZ);
        for (int i = 0; i < 1000; ++i) {
            const Vec3 centre{position(random), position(random), position(random) - 50};
            const float r = radius(random);
            // Out when the whole surface lies outside one tested plane; the plane's distance
            // decides ties within the lattice's spacing, which are left out.
            bool out = false, tie = false;
            for (int k = 0; k < (clipZ ? 6 : 4); ++k) {
                const float margin = frustum_.getPlane(Frustum::PlaneIndex(k)).dist2Plane(centre) - r;
                if (std::fabs(margin) < 0.01f * r + 1e-3f) tie = true;
                bool allOutside = true;
                for (const Vec3& p : surface) allOutside = allOutside && insideValues(centre + p * r)[k] < 0;
                out = out || allOutside;
            }
            if (tie) continue;
            ASSERT_EQ(frustum_.isSphereOutOfFrustum(centre, r), out) << clipZ << " sphere " << i;
            ++decided[out];
        }
    }
    EXPECT_GT(std::min(decided[0], decided[1]), 200);
}

TEST_F(FrustumTest, PlanesPointOutwardsAndTheirEdgeCasesHold) {
    // At depth 10 the left plane lies at x = -10 tan(30°) * 4/3.
    const float edge = -10 * std::tan(kPi / 6) * 4.0f / 3;
    EXPECT_FALSE(frustum_.isOutOfFrustum({edge - 1, -1, -11}, {edge + 1, 1, -9})) << "straddling the left plane";
    EXPECT_TRUE(frustum_.isOutOfFrustum({edge - 3, -1, -11}, {edge - 1, 1, -9}));
    // Wholly beyond the far plane: out only with clip-Z.
    EXPECT_TRUE(frustum_.isOutOfFrustum({-1, -1, -130}, {1, 1, -120}));
    frustum_.setClipZ(false);
    EXPECT_FALSE(frustum_.isOutOfFrustum({-1, -1, -130}, {1, 1, -120}));
    frustum_.setClipZ(true);

    const Plane& near = frustum_.getPlane(Frustum::kNear);
    EXPECT_NEAR(near.normal.z, 1, 1e-5f);
    EXPECT_EQ(near.getSide({0, 0, 0}), Plane::kFront);
    EXPECT_EQ(near.getSide({0, 0, -5}), Plane::kBehind);
    // A centre 2 units in front of the near plane (at z = +1).
    EXPECT_NEAR(near.dist2Plane({0, 0, 1}), 2, 1e-4f);
    EXPECT_FALSE(frustum_.isSphereOutOfFrustum({0, 0, 1}, 3));
    EXPECT_TRUE(frustum_.isSphereOutOfFrustum({0, 0, 1}, 1));
    EXPECT_FALSE(frustum_.isSphereOutOfFrustum({0, 0, -50}, 0.5f));
    EXPECT_TRUE(frustum_.isSphereOutOfFrustum({0, 0, -103}, 2));
    EXPECT_TRUE(camera_->isSphereInFrustum({0, 0, -103}, 4));

    // Before initFrustum nothing is out.
    const Frustum fresh;
    EXPECT_FALSE(fresh.isOutOfFrustum({1000, 1000, 1000}, {1001, 1001, 1001}));
    EXPECT_FALSE(fresh.isSphereOutOfFrustum({1000, 0, 0}, 1));
    Plane plane;
    plane.initPlane({0, 0, 4}, 8);
    EXPECT_EQ(plane.normal, Vec3(0, 0, 1));
    EXPECT_EQ(plane.distance, 2);
    EXPECT_EQ(plane.getSide({5, 5, 2}), Plane::kOnPlane);
}

// The rectangle test plane by plane in scalars, each sum in the order the lanes sum it, so the
// answers must agree for every input, ties and non-finite values included.
bool scalarRectOut(const Frustum& frustum, const Mat4& t, Size size) {
    if (!frustum.isInitialized()) return false;
    float centre[3], half[3];
    for (int a = 0; a < 3; ++a) {
        const float across = t.m[a] * size.width, up = t.m[4 + a] * size.height;
        centre[a] = t.m[12 + a] + (across + up) * 0.5f;
        half[a] = (std::fabs(across) + std::fabs(up)) * 0.5f;
    }
    for (int k = 0; k < (frustum.isClipZ() ? 6 : 4); ++k) {
        const Plane& plane = frustum.getPlane(Frustum::PlaneIndex(k));
        const Vec3 n = plane.normal;
        const float dist = n.x * centre[0] + n.y * centre[1] + n.z * centre[2] - plane.distance;
        const float reach = std::fabs(n.x) * half[0] + std::fabs(n.y) * half[1] + std::fabs(n.z) * half[2];
        if (dist > reach) return true;
    }
    return false;
}

TEST_F(FrustumTest, RectTestsMatchThePlaneByPlaneSumsOnEdgesAndNonFiniteValues) {
    // Under an identity view-projection the frustum is the cube [-1, 1]^3, every plane exact, so
    // a rectangle can touch a plane to the bit. Columns: across, up, origin; the last row is NaN
    // where asked (it must not count).
    constexpr float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vec3 across, up, origin;
        Size size;
        bool outWithClipZ, outWithoutClipZ;
        bool nanLastRow = false;
    };
    const Case cases[] = {
        {"inside", {1, 0, 0}, {0, 1, 0}, {-0.5f, -0.5f, 0}, {1, 1}, false, false},
        {"touching the left plane from outside", {1, 0, 0}, {0, 1, 0}, {-3, 0, 0}, {2, 1}, false, false},
        {"just beyond the left plane", {1, 0, 0}, {0, 1, 0}, {-3, 0, 0}, {1.9990234f, 1}, true, true},
        {"touching the top plane from outside", {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 4}, false, false},
        {"beyond the top plane", {1, 0, 0}, {0, 1, 0}, {0, 1.0009766f, 0}, {1, 4}, true, true},
        {"straddling a corner", {1, 0, 0}, {0, 1, 0}, {-2, -2, 0}, {1.5f, 1.5f}, false, false},
        {"on the far plane", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1}, false, false},
        {"beyond the far plane", {1, 0, 0}, {0, 1, 0}, {0, 0, 1.5f}, {1, 1}, true, false},
        {"on the near plane", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 1}, false, false},
        {"behind the near plane", {1, 0, 0}, {0, 1, 0}, {0, 0, -1.25f}, {1, 1}, true, false},
        {"turned into depth, touching the far plane", {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {4, 1}, false, false},
        {"turned into depth, beyond the far plane", {0, 0, 1}, {0, 1, 0}, {0, 0, 1.25f}, {4, 1}, true, false},
        {"flipped on both axes, touching the right plane", {-2, 0, 0}, {0, -1, 0}, {3, 0.5f, 0}, {1, 1}, false, false},
        {"flipped, beyond the right plane", {-2, 0, 0}, {0, -1, 0}, {3.25f, 0.5f, 0}, {1, 1}, true, true},
        {"zero size on the right plane", {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0}, false, false},
        {"zero size, flipped, beyond the bottom plane", {-1, 0, 0}, {0, -1, 0}, {0, -1.5f, 0}, {0, 0}, true, true},
        {"zero scale beyond the left plane", {0, 0, 0}, {0, 0, 0}, {-2, 0, 0}, {5, 5}, true, true},
        {"NaN origin", {1, 0, 0}, {0, 1, 0}, {nan, 5, 0}, {1, 1}, false, false},
        {"NaN size beyond the left plane", {1, 0, 0}, {0, 1, 0}, {-5, 0, 0}, {nan, 1}, false, false},
        {"NaN last row beyond the left plane", {1, 0, 0}, {0, 1, 0}, {-5, 0, 0}, {1, 1}, true, true, true},
        {"NaN last row inside", {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1}, false, false, true},
        {"origin at minus infinity", {1, 0, 0}, {0, 1, 0}, {-inf, 0, 0}, {1, 1}, true, true},
        {"origin at infinity in depth", {1, 0, 0}, {0, 1, 0}, {0, 0, inf}, {1, 1}, true, false},
        {"infinite scale", {inf, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1}, false, false},
        {"infinite size", {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {inf, 1}, false, false},
        {"infinite height beyond the left plane", {1, 0, 0}, {0, 1, 0}, {-5, 0, 0}, {1, inf}, false, false},
    };
    Frustum cube;
    cube.initFrustum(Mat4{});
    const Frustum fresh;
    auto transformOf = [](const Case& c) {
        Mat4 t;
        const Vec3 columns[3] = {c.across, c.up, c.origin};
        for (int k = 0; k < 3; ++k) {
            const int column = k == 2 ? 12 : k * 4;
            t.m[column] = columns[k].x, t.m[column + 1] = columns[k].y, t.m[column + 2] = columns[k].z;
        }
        if (c.nanLastRow) t.m[3] = t.m[7] = t.m[11] = t.m[15] = nan;
        return t;
    };
    for (const Case& c : cases) {
        const Mat4 t = transformOf(c);
        for (bool clipZ : {true, false}) {
            cube.setClipZ(clipZ), frustum_.setClipZ(clipZ);
            const bool expected = clipZ ? c.outWithClipZ : c.outWithoutClipZ;
            EXPECT_EQ(cube.isRectOut(t, c.size), expected) << c.name << " clip-Z " << clipZ;
            EXPECT_EQ(cube.isRectOut(t, c.size), scalarRectOut(cube, t, c.size)) << c.name << " clip-Z " << clipZ;
            EXPECT_EQ(frustum_.isRectOut(t, c.size), scalarRectOut(frustum_, t, c.size)) << c.name << " clip-Z " << clipZ;
            EXPECT_FALSE(fresh.isRectOut(t, c.size)) << c.name << ": nothing is out before initFrustum";
        }
    }
    // Turned, scaled and flipped rectangles about the perspective frustum's edges.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> position(-80, 80), depth(-120, 5), scale(-6, 6), angle(0, 2 * kPi);
    int outside = 0;
    for (int i = 0; i < 4000; ++i) {
        const float a = angle(random), b = angle(random), sx = scale(random), sy = scale(random);
        Mat4 t;
        t.m[0] = std::cos(a) * sx, t.m[1] = std::sin(a) * sx, t.m[2] = std::sin(b) * sx;
        t.m[4] = -std::sin(a) * sy, t.m[5] = std::cos(a) * sy, t.m[6] = std::cos(b) * sy;
        t.m[12] = position(random), t.m[13] = position(random), t.m[14] = depth(random);
        const Size size{std::fabs(scale(random)) * 4, i % 7 == 0 ? 0 : std::fabs(scale(random)) * 4};
        frustum_.setClipZ(i % 2 == 0);
        const bool out = frustum_.isRectOut(t, size);
        ASSERT_EQ(out, scalarRectOut(frustum_, t, size)) << "rectangle " << i;
        outside += out;
    }
    EXPECT_GT(std::min(outside, 4000 - outside), 500);
}

}  // namespace
}  // namespace engine::testing

// The ray tests against triangles (single and double precision) and boxes: where they hit,
// the parallelogram option, rays behind or beyond, and the strict edges of boxes.
#include <gtest/gtest.h>

#include "engine/kit/AABB.h"
#include "engine/kit/Math.h"

namespace engine {
namespace {

Ray doubleRay(Vec3 from, Vec3 to) {
    Ray ray;
    ray.initDouble({from.x, from.y, from.z}, {double(to.x) - from.x, double(to.y) - from.y, double(to.z) - from.z});
    return ray;
}

struct TriangleCase {
    const char* name;
    Vec3 from, to;
    Vec3 p0, p1, p2;
    bool parallelogram;
    float single;  // kMiss for a miss
    float precise;
    Vec3 hit;      // where both hit
};

TEST(KitRay, TrianglesInBothPrecisions) {
    const Vec3 a{-1, -1, 0}, b{1, -1, 0}, c{0, 1, 0};
    const Vec3 sq0{1, 1, 0}, sq1{1, -1, 0}, sq2{-1, -1, 0};
    const float miss = Ray::kMiss;
    const TriangleCase cases[] = {
        {"through the middle", {0, 0, 5}, {0, 0, -5}, a, b, c, false, 0.5f, 0.5f, {0, 0, 0}},
        {"from below", {0, 0, -2}, {0, 0, 2}, a, b, c, false, 0.5f, 0.5f, {0, 0, 0}},
        {"other half without parallelogram", {-0.5f, 0.5f, 5}, {-0.5f, 0.5f, -5}, sq0, sq1, sq2, false, miss, miss, {}},
        {"other half with parallelogram", {-0.5f, 0.5f, 5}, {-0.5f, 0.5f, -5}, sq0, sq1, sq2, true, 0.5f, 0.5f,
         {-0.5f, 0.5f, 0}},
        {"beyond the parallelogram", {-1.5f, 0.5f, 5}, {-1.5f, 0.5f, -5}, sq0, sq1, sq2, true, miss, miss, {}},
        // The precise test measures a distance, which is 0 there.
        {"origin on the plane", {0, 0, 0}, {0, 0, -5}, a, b, c, false, miss, 0, {0, 0, 0}},
        {"plane behind the origin", {0, 0, -1}, {0, 0, -5}, a, b, c, false, miss, miss, {}},
        {"parallel to the plane", {0, 0, 1}, {1, 0, 1}, a, b, c, false, miss, miss, {}},
        {"outside the triangle", {0.9f, 0.9f, 1}, {0.9f, 0.9f, -1}, a, b, c, false, miss, miss, {}},
        {"beyond the end point", {0, 0, 2}, {0, 0, 1}, a, b, c, false, 2.0f, miss, {0, 0, 0}},
        {"degenerate triangle", {0, 0, 1}, {0, 0, -1}, a, a, a, false, miss, miss, {}},
        // A ray lying along x in a slanted plane: the precise test must not divide by the
        // direction's zero components.
        {"along x into a slanted plane", {-5, 0.2f, 0.1f}, {5, 0.2f, 0.1f}, {0, -1, -1}, {0.5f, 1, -1}, {0.25f, 0, 1},
         false, 0.53f, 0.53f, {0.3f, 0.2f, 0.1f}},
    };
    for (const TriangleCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        Vec3 hit;
        const float t = Ray(tc.from, tc.to - tc.from).intersectsTriangle(tc.p0, tc.p1, tc.p2, &hit, tc.parallelogram);
        EXPECT_NEAR(t, tc.single, tc.single == miss ? 0 : 1e-5f);
        if (t != miss) { EXPECT_NEAR((hit - tc.hit).length(), 0, 1e-5f); }
        Vec3 preciseHit;
        const float d = doubleRay(tc.from, tc.to).intersectsTriangleD(tc.p0, tc.p1, tc.p2, &preciseHit, tc.parallelogram);
        EXPECT_NEAR(d, tc.precise, tc.precise == miss ? 0 : 1e-5f);
        if (d != miss) { EXPECT_NEAR((preciseHit - tc.hit).length(), 0, 1e-5f); }
    }
}

TEST(KitRay, TheSingleRayLeavesTheDoubleSetAtZeroAndTheOtherWayRound) {
    const Ray single({1, 2, 3}, {0, 0, 2});
    EXPECT_EQ(single.direction, Vec3(0, 0, 1));
    EXPECT_EQ(single.rawDirectionD.z, 0);
    const Ray precise = doubleRay({1, 2, 3}, {1, 2, 5});
    EXPECT_EQ(precise.directionD.z, 1.0);
    EXPECT_EQ(precise.rawDirection, Vec3());
    // Already of unit length, or too short to normalise: unchanged.
    Vec3Double tiny(1e-38, 0, 0), unit(0, 1, 0);
    tiny.normalize(), unit.normalize();
    EXPECT_EQ(tiny.x, 1e-38);
    EXPECT_EQ(unit.y, 1.0);
}

struct BoxCase {
    const char* name;
    Vec3 from, to;
    float t;
    Vec3 hit;
};

TEST(KitRay, BoxesAreEnteredThroughTheFaceTowardsTheRay) {
    const AABB unit({0, 0, 0}, {1, 1, 1});
    const float miss = Ray::kMiss;
    const BoxCase cases[] = {
        {"along +x", {-5, 0.5f, 0.5f}, {5, 0.5f, 0.5f}, 0.5f, {0, 0.5f, 0.5f}},
        {"along -x", {6, 0.5f, 0.5f}, {-4, 0.5f, 0.5f}, 0.5f, {1, 0.5f, 0.5f}},
        {"along -y", {0.25f, 3, 0.75f}, {0.25f, -1, 0.75f}, 0.5f, {0.25f, 1, 0.75f}},
        {"along +z", {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, 0.5f, {0.5f, 0.5f, 0}},
        {"diagonal, y face first", {0.5f, -1, -0.5f}, {0.5f, 1, 1.5f}, 0.5f, {0.5f, 0, 0.5f}},
        {"grazing an edge", {-5, 1, 0.5f}, {5, 1, 0.5f}, miss, {}},
        {"starting inside", {0.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, miss, {}},
        {"pointing away", {-5, 0.5f, 0.5f}, {-6, 0.5f, 0.5f}, miss, {}},
        {"passing beside", {-5, 2, 0.5f}, {5, 2, 0.5f}, miss, {}},
    };
    for (const BoxCase& bc : cases) {
        SCOPED_TRACE(bc.name);
        Vec3 hit;
        const float t = Ray(bc.from, bc.to - bc.from).intersectsAABB(unit, &hit, Ray::kMiss);
        EXPECT_NEAR(t, bc.t, bc.t == miss ? 0 : 1e-6f);
        EXPECT_NEAR((hit - bc.hit).length(), 0, 1e-6f);
    }
    // A hit at or past the limit is a miss that still writes the point.
    Vec3 hit;
    EXPECT_EQ(Ray({-5, 0.5f, 0.5f}, {10, 0, 0}).intersectsAABB(unit, &hit, 0.5f), miss);
    EXPECT_EQ(hit, Vec3(0, 0.5f, 0.5f));
}

}  // namespace
}  // namespace engine

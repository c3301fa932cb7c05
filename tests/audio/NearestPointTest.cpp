// The nearest point of a point, a segment and a polygon to a target.
#include <gtest/gtest.h>

#include <vector>

#include "audio/wwise/NearestPoint.h"

namespace {

using wwise::Point3;

Point3 nearest(const std::vector<Point3>& points, Point3 target) {
    Point3 out{-99, -99, -99};
    EXPECT_TRUE(wwise::NearestPointOnShape(points.data(), static_cast<int>(points.size()), target, out));
    return out;
}

void expectNear(const Point3& got, const Point3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST(NearestPoint, PointsAndSegments) {
    Point3 unused;
    EXPECT_FALSE(wwise::NearestPointOnShape(nullptr, 0, {}, unused));
    expectNear(nearest({{1, 2, 3}}, {50, -4, 9}), {1, 2, 3});
    const std::vector<Point3> segment = {{0, 0, 0}, {4, 0, 0}};
    struct Case {
        Point3 target, want;
    };
    for (const Case& c : {Case{{1, 3, 0}, {1, 0, 0}}, Case{{-5, 1, 1}, {0, 0, 0}}, Case{{9, 0, 2}, {4, 0, 0}}})
        expectNear(nearest(segment, c.target), c.want);
    // A segment of one repeated point is that point.
    expectNear(nearest({{2, 2, 2}, {2, 2, 2}}, {0, 0, 0}), {2, 2, 2});
}

TEST(NearestPoint, AHorizontalSquareAnswersTheFootInsideAndItsOutlineOutside) {
    const std::vector<Point3> square = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    expectNear(nearest(square, {1, 5, 1}), {1, 0, 1});
    expectNear(nearest(square, {0.5f, -3, 1.5f}), {0.5f, 0, 1.5f});
    // Beside the square: its nearest edge, the closing edge from the last point to the first too.
    expectNear(nearest(square, {3, 1, 1}), {2, 0, 1});
    expectNear(nearest(square, {-2, 4, 1}), {0, 0, 1});
    expectNear(nearest(square, {5, 0, 5}), {2, 0, 2});
}

TEST(NearestPoint, TiltedAndVerticalPolygons) {
    // A vertical square in the plane x = 1 and a slanted triangle.
    const std::vector<Point3> wall = {{1, 0, 0}, {1, 2, 0}, {1, 2, 2}, {1, 0, 2}};
    expectNear(nearest(wall, {6, 1, 1}), {1, 1, 1});
    const std::vector<Point3> slanted = {{0, 0, 0}, {4, 0, 4}, {0, 4, 4}};
    // The target lies two normals (-1, -1, 1) off the point (1, 2, 3) inside the triangle.
    expectNear(nearest(slanted, {-1, 0, 5}), {1, 2, 3});
}

TEST(NearestPoint, CollinearPointsUseTheOutline) {
    const std::vector<Point3> line = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    expectNear(nearest(line, {2, 5, 0}), {2, 0, 0});
    expectNear(nearest(line, {-1, 1, 0}), {0, 0, 0});
}

TEST(NearestPoint, LinesCrossByTheAxisRules) {
    // General lines, lines without an x extent and lines where only one has an axis of zero extent.
    expectNear(*wwise::intersectLines({0, 0, 0}, {1, 1, 1}, {2, 0, 0}, {1, 1, 1}), {1, 1, 1});
    expectNear(*wwise::intersectLines({0, 0, 0}, {2, 2, 2}, {0, 2, 0}, {2, 0, 2}), {1, 1, 1});
    expectNear(*wwise::intersectLines({0, 0, 0}, {0, 2, 2}, {0, 2, 0}, {0, 0, 2}), {0, 1, 1});
    expectNear(*wwise::intersectLines({0, 0, 0}, {2, 0, 2}, {0, 1, 2}, {2, -1, 0}), {1, 0, 1});
    // Parallel lines of one axis plane do not meet.
    EXPECT_FALSE(wwise::intersectLines({0, 0, 0}, {0, 0, 2}, {0, 1, 0}, {0, 1, 2}).has_value());
}

}  // namespace

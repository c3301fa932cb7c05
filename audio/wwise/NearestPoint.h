#pragma once
// The point of a shape nearest to a target, in plain single precision: one point is itself,
// two make a segment, three or more an (assumed planar) polygon whose surface answers the
// target's foot when it falls inside, else its closed outline answers.
#include <optional>

namespace wwise {

struct Point3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Point3&) const = default;
};

// False for no points.
bool NearestPointOnShape(const Point3* points, int count, const Point3& target, Point3& nearest);

// The pieces, exposed for their own checks.
Point3 nearestOnSegment(const Point3& a, const Point3& b, const Point3& p);
// The crossing of two lines of one plane (S1-E1 and S2-E2), by the axis rules of the shape
// search; none when the lines do not meet in the coordinates used.
std::optional<Point3> intersectLines(const Point3& s1, const Point3& e1, const Point3& s2, const Point3& e2);

}  // namespace wwise

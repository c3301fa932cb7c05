/*
 * Projects the target onto the shape's plane and falls back to its edges when that projection
 * misses the surface. NearestPointOnShape takes a plane from three of the points, drops the target
 * onto it and tries the foot against a fan of triangles. insideTriangle settles a triangle by
 * crossing two lines with intersectLines, which flattens the problem to two coordinates through
 * intersectInPlane when both lines hold the same axis fixed. When no triangle accepts the foot,
 * nearestOnOutline compares the nearest points of the edges.
 */
#include "audio/wwise/NearestPoint.h"

#include <cmath>
#include <utility>

namespace wwise {

namespace {

Point3 operator-(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 cross(const Point3& a, const Point3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Differences and squares are taken in double: a gap of 1e20 squares to 1e40, past float's range,
// yet still gives a finite distance.
float distance(const Point3& a, const Point3& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

struct PlanePoint {
    float p, q;
};

// The crossing of the two lines in the coordinates (p, q).
std::optional<PlanePoint> intersectInPlane(float s1p, float s1q, float dp1, float dq1, float s2p, float s2q, float dp2,
                                           float dq2) {
    // The first line holds p fixed, so the answer is the second line's q at that p; if both hold p
    // fixed they are parallel and there is no crossing.
    if (dp1 == 0) {
        if (dp2 == 0) return std::nullopt;
        return PlanePoint{s1p, (s1p - s2p) / dp2 * dq2 + s2q};
    }
    if (dp2 == 0) return PlanePoint{s2p, (s2p - s1p) / dp1 * dq1 + s1q};
    if (dq1 != 0) {
        // Both lines are written as p over q and equated. From (0,0) along (2,2) and from (0,4)
        // along (4,-4) the ratios are 1 and -1, so q = (-4 - 0 - 0) / (-1 - 1) = 2 and p = 2.
        const float q = dq2 == 0 ? s2q : (s2q * (dp2 / dq2) - s1q * (dp1 / dq1) - (s2p - s1p)) / (dp2 / dq2 - dp1 / dq1);
        return PlanePoint{s1p + dp1 * (q - s1q) / dq1, q};
    }
    if (dq2 == 0) return std::nullopt;
    return PlanePoint{(s1q - s2q) / dq2 * dp2 + s2p, s1q};
}

float& axis(Point3& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

// Runs the line from v0 through q on to the line v1-v2. q is inside when it lies between v0 and
// the crossing, and the crossing lies between v1 and v2. With q equal to v2, intersectLines hands
// q back and the test passes.
bool insideTriangle(const Point3& q, const Point3& v0, const Point3& v1, const Point3& v2) {
    const std::optional<Point3> crossing = intersectLines(v0, q, v1, v2);
    if (!crossing) return false;
    const Point3& x = *crossing;
    // Ends count as between: (0, 2, 5) gives 2 * 3 = 6 and passes, (0, 6, 5) gives 6 * -1 = -6 and
    // fails.
    auto between = [](float a, float b, float c) { return (b - a) * (c - b) >= 0; };
    return between(v0.x, q.x, x.x) && between(v0.y, q.y, x.y) && between(v0.z, q.z, x.z) && between(v1.x, x.x, v2.x) &&
           between(v1.y, x.y, v2.y) && between(v1.z, x.z, v2.z);
}

Point3 nearestOnOutline(const Point3* points, int count, const Point3& target) {
    // Two points share a single edge. From three on there are as many edges as points, since the
    // modulo below joins the last point to the first.
    const int segments = count == 2 ? 1 : count;
    Point3 best = nearestOnSegment(points[0], points[1 % count], target);
    float bestDistance = distance(best, target);
    for (int i = 1; i < segments; ++i) {
        const Point3 candidate = nearestOnSegment(points[i], points[(i + 1) % count], target);
        const float d = distance(candidate, target);
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

Point3 nearestOnSegment(const Point3& a, const Point3& b, const Point3& p) {
    // A segment without length would make t 0/0 below.
    if (a == b) return a;
    const Point3 ab = b - a;
    // t is the share of the way from a to b at which p projects. For a = (0,0,0), b = (4,0,0), p =
    // (1,3,0) it is 4 / 16 = 0.25, giving (1,0,0).
    const float t = dot(ab, p - a) / dot(ab, ab);
    if (t <= 0) return a;
    if (t >= 1) return b;
    return {(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z};
}

std::optional<Point3> intersectLines(const Point3& s1, const Point3& e1, const Point3& s2, const Point3& e2) {
    if (s1 == s2 || e1 == e2) return e1;
    const Point3 u = e1 - s1, w = e2 - s2;
    if (u.x * u.y * u.z == 0 || w.x * w.y * w.z == 0) {
        if (u.x == 0 && w.x == 0) {
            const auto r = intersectInPlane(s1.z, s1.y, u.z, u.y, s2.z, s2.y, w.z, w.y);
            if (!r) return std::nullopt;
            // z went in as p and y as q, so they come back in that order.
            return Point3{s1.x, r->q, r->p};
        }
        // The first line lies in the plane x = s1.x, so the crossing is where the second line
        // reaches it: s1.x = 3, s2.x = 1 and w.x = 4 give s = 0.5. The branches for one fixed axis
        // take it for granted that the lines meet.
        if (u.x == 0) {
            const float s = (s1.x - s2.x) / w.x;
            return Point3{s1.x, s2.y + s * w.y, s2.z + s * w.z};
        }
        if (u.y == 0 && w.y == 0) {
            const auto r = intersectInPlane(s1.x, s1.z, u.x, u.z, s2.x, s2.z, w.x, w.z);
            if (!r) return std::nullopt;
            return Point3{r->p, s1.y, r->q};
        }
        if (u.y == 0) {
            const float s = (s1.y - s2.y) / w.y;
            return Point3{s2.x + s * w.x, s1.y, s2.z + s * w.z};
        }
        if (u.z == 0 && w.z == 0) {
            const auto r = intersectInPlane(s1.x, s1.y, u.x, u.y, s2.x, s2.y, w.x, w.y);
            if (!r) return std::nullopt;
            return Point3{r->p, r->q, s1.z};
        }
        if (u.z == 0) {
            const float s = (s1.z - s2.z) / w.z;
            return Point3{s2.x + s * w.x, s2.y + s * w.y, s1.z};
        }
        // From here u has no zero component, as the branches above returned for those, so dividing
        // by it is defined.
        if (w.x == 0) {
            const float s = (s2.x - s1.x) / u.x;
            return Point3{s2.x, s1.y + s * u.y, s1.z + s * u.z};
        }
        if (w.y == 0) {
            const float s = (s2.y - s1.y) / u.y;
            return Point3{s1.x + s * u.x, s2.y, s1.z + s * u.z};
        }
        if (w.z == 0) {
            const float s = (s2.z - s1.z) / u.z;
            return Point3{s1.x + s * u.x, s1.y + s * u.y, s2.z};
        }
        return Point3{};  // a product that is 0 only through underflow
    }
    // Lead with the axis along which both lines extend most, swapped into x.
    const int k = std::fabs(u.y * w.y) > std::fabs(u.x * w.x)   ? 1
                  : std::fabs(u.z * w.z) > std::fabs(u.x * w.x) ? 2
                                                                : 0;
    Point3 a = s1, b = s2, du = u, dw = w;
    for (Point3* v : {&a, &b, &du, &dw}) std::swap(v->x, axis(*v, k));
    const float d = du.y / du.x, e = dw.y / dw.x;
    Point3 x;
    // Equates the two lines as y over x. With a = (0,0), slope 1 and b = (0,4), slope -1, x = (0 +
    // 4 - 0) / 2 = 2.
    x.x = (a.x * d + (b.y - a.y) - b.x * e) / (d - e);
    x.y = std::fabs(du.x) > std::fabs(dw.x) ? (x.x - a.x) * d + a.y : (x.x - b.x) * e + b.y;
    x.z = std::fabs(du.z) > std::fabs(dw.z) ? (x.x - a.x) * (du.z / du.x) + a.z : (x.x - b.x) * (dw.z / dw.x) + b.z;
    // Undoes the swap, so the result is in the caller's axes again.
    std::swap(x.x, axis(x, k));
    return x;
}

bool NearestPointOnShape(const Point3* points, int count, const Point3& target, Point3& nearest) {
    if (count <= 0 || !points) return false;
    if (count == 1) {
        nearest = points[0];
        return true;
    }
    if (count >= 3) {
        const Point3& p0 = points[0];
        // Points a third of the count apart spread the plane's base over the shape: 0, 1, 2 for
        // three or four points, 0, 2, 4 for seven.
        const Point3 u = points[count / 3] - p0;
        const Point3 v = points[2 * (count / 3)] - p0;
        const float uv = dot(u, v);
        // Equality means u and v are parallel or one is zero. The normal would then be zero and
        // the division by dot(n, n) undefined, so the outline answers.
        if (uv * uv != dot(u, u) * dot(v, v)) {
            const Point3 n = cross(u, v);
            const float k = dot(n, p0);
            // Distance to the plane in units of n. With n = (0,0,2), p0.z = 1 and target.z = 5 it
            // is (10 - 2) / 4 = 2, and the foot's z is 5 - 2 * 2 = 1.
            const float scale = (dot(n, target) - k) / dot(n, n);
            const Point3 foot = {target.x - n.x * scale, target.y - n.y * scale, target.z - n.z * scale};
            // The fan shares p0: four points give the triangles 0-1-2 and 0-2-3.
            for (int i = 0; i + 2 < count; ++i) {
                if (insideTriangle(foot, p0, points[i + 1], points[i + 2])) {
                    nearest = foot;
                    return true;
                }
            }
        }
    }
    nearest = nearestOnOutline(points, count, target);
    return true;
}

}  // namespace wwise

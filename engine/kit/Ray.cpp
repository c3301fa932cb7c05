/*
 * Finds where a ray meets a triangle, a parallelogram or an axis-aligned box. Both triangle tests
 * cut the ray with the plane of the corners, then ask insideTriangle whether that point lies
 * within them. Results are multiples of the raw direction, so 0.5 is halfway along it, and kMiss
 * means no hit. The double test reads the fields set by initDouble, the other tests read the float
 * fields.
 */
#include <cmath>

#include "engine/kit/AABB.h"
#include "engine/kit/Math.h"

namespace engine {

void Vec3Double::normalize() {
    const double squared = dot(*this);
    if (squared == 1.0) return;
    const double l = std::sqrt(squared);
    // A vector too short to scale, zero included, is left as it is, which avoids dividing by zero.
    if (l < static_cast<double>(2e-37f)) return;
    const double inverse = 1.0 / l;
    x *= inverse, y *= inverse, z *= inverse;
}

// Fills only the double fields; the float tests read origin and rawDirection, which stay untouched
// here.
void Ray::initDouble(const Vec3Double& from, const Vec3Double& dir) {
    originD = from;
    rawDirectionD = dir;
    directionD = dir;
    directionD.normalize();
}

namespace {

// The hit's barycentric weights on the plane seen along its major normal axis: w0, w2 >= 0 and
// w1 >= 0; with the parallelogram also -1 <= w1 <= 0 while w0 and w2 stay below 1.
// Comparisons with NaN fail, so NaN input is outside.
bool insideTriangle(Vec3 n, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 hit, bool parallelogram) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Dropping the axis where the normal is largest keeps a sound triangle from flattening into a
    // line.
    auto plane = [&](Vec3 v) {
        if (ax >= ay && ax >= az) return Vec2(v.y, v.z);
        if (ay >= az) return Vec2(v.z, v.x);
        return Vec2(v.x, v.y);
    };
    const Vec2 a = plane(p0), b = plane(p1), c = plane(p2), h = plane(hit);
    const float k = (a.y - c.y) * (b.x - c.x) - (b.y - c.y) * (a.x - c.x);
    if (k == 0) return false;
    const float inverse = 1 / k;
    const float w0 = ((h.y - c.y) * (b.x - c.x) - (b.y - c.y) * (h.x - c.x)) * inverse;
    const float w1 = ((a.y - c.y) * (h.x - a.x) - (h.y - a.y) * (a.x - c.x)) * inverse;
    const float w2 = 1 - w0 - w1;
    if (!(w0 >= 0 && w2 >= 0)) return false;
    if (!parallelogram) return w1 >= 0;
    // With corners (0,0), (1,0), (0,1), the point (-0.5,0.75) gives w0 0.75, w1 -0.5, w2 0.75:
    // inside the parallelogram, whose fourth corner is p0 + p2 - p1, but outside the triangle.
    if (w1 < -1) return false;
    if (w1 > 0) return true;
    return w0 < 1 && w2 < 1;
}

Vec3 planeNormal(Vec3 p0, Vec3 p1, Vec3 p2) { return (p1 - p0).cross(p2 - p1); }

}  // namespace

float Ray::intersectsTriangle(Vec3 p0, Vec3 p1, Vec3 p2, Vec3* hit, bool parallelogram) const {
    if (hit) *hit = {};
    const Vec3 n = planeNormal(p0, p1, p2);
    const float denominator = n.dot(rawDirection);
    if (denominator == 0) return kMiss;
    const float numerator = n.dot(p0) - n.dot(origin);
    // The plane must lie ahead of the origin; an origin on the plane misses.
    if (!((numerator < 0 && denominator < 0) || (numerator > 0 && denominator > 0))) return kMiss;
    const float t = std::fabs(numerator) / std::fabs(denominator);
    const Vec3 point = origin + rawDirection * t;
    // Written before the inside test, so a miss beside the triangle still leaves the plane point
    // here; go by the return value.
    if (hit) *hit = point;
    return insideTriangle(n, p0, p1, p2, point, parallelogram) ? t : kMiss;
}

float Ray::intersectsTriangleD(Vec3 p0, Vec3 p1, Vec3 p2, Vec3* hit, bool parallelogram) const {
    if (hit) *hit = {};
    const Vec3 n = planeNormal(p0, p1, p2);
    const Vec3Double nd(n.x, n.y, n.z);
    const double denominator = nd.dot(rawDirectionD);
    if (denominator == 0) return kMiss;
    // Origin + s * direction on the plane n . p = c.
    const double c = n.dot(p0);
    const double s = (c - nd.dot(originD)) / nd.dot(directionD);
    const Vec3Double point(originD.x + directionD.x * s, originD.y + directionD.y * s, originD.z + directionD.z * s);
    const double distance = originD.distance(point);
    const double length = rawDirectionD.length();
    // Unlike the float test, this one ends at the raw direction's length: with length 10, a hit 5
    // away gives 0.5 and one 12 away misses.
    if (distance > length) return kMiss;
    if (point.subtract(originD).dot(rawDirectionD) < 0) return kMiss;
    const Vec3 single(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z));
    if (hit) *hit = single;
    if (!insideTriangle(n, p0, p1, p2, single, parallelogram)) return kMiss;
    return static_cast<float>(distance / length);
}

float Ray::intersectsAABB(const AABB& box, Vec3* hit, float maxDistance) const {
    if (hit) *hit = {};
    const float o[3] = {origin.x, origin.y, origin.z};
    const float r[3] = {rawDirection.x, rawDirection.y, rawDirection.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (r[axis] == 0) continue;
        // Only the face the ray enters through.
        const float face = r[axis] > 0 ? lo[axis] : hi[axis];
        const float t = (face - o[axis]) / r[axis];
        // An origin inside the box has its entry faces behind it, so t is not positive and the ray
        // misses.
        if (!(t > 0)) continue;
        const float p[3] = {o[0] + r[0] * t, o[1] + r[1] * t, o[2] + r[2] * t};
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        if (!(lo[u] < p[u] && p[u] < hi[u] && lo[v] < p[v] && p[v] < hi[v])) continue;
        if (hit) *hit = {p[0], p[1], p[2]};
        return t < maxDistance ? t : kMiss;
    }
    return kMiss;
}

}  // namespace engine

/*
 * Builds and takes apart the 4x4 matrices used by the unit builders. They are stored by column,
 * with the basis vectors starting at elements 0, 4 and 8 and the translation at 12.
 */
#include "effects/UnitMath.h"

#include <cmath>
#include <initializer_list>

namespace Eff3D::unit_math {

using engine::Mat4;
using engine::Vec3;

Mat4 RotX(float a) { return Mat4::rotationX(a); }
Mat4 RotY(float a) { return Mat4::rotationY(a); }

Mat4 RotZ(float a) {
    // Starts as the identity, so only the four changing elements are written.
    Mat4 m;
    const float c = std::cos(a), s = std::sin(a);
    m.m[0] = c, m.m[1] = s, m.m[4] = -s, m.m[5] = c;
    return m;
}

Vec3 Normalize(Vec3 v) {
    const float n = v.length();
    // Returning a tiny vector unchanged avoids dividing by zero.
    return n < 2e-37f ? v : v * (1.0f / n);
}

Mat4 RotAxis(Vec3 axis, float a) {
    const Vec3 u = Normalize(axis);
    const float c = std::cos(a), s = std::sin(a), t = 1 - c;
    Mat4 m;
    m.m[0] = c + t * u.x * u.x;
    m.m[1] = t * u.x * u.y + s * u.z;
    m.m[2] = t * u.x * u.z - s * u.y;
    m.m[4] = t * u.x * u.y - s * u.z;
    m.m[5] = c + t * u.y * u.y;
    m.m[6] = t * u.y * u.z + s * u.x;
    m.m[8] = t * u.x * u.z + s * u.y;
    m.m[9] = t * u.y * u.z - s * u.x;
    m.m[10] = c + t * u.z * u.z;
    return m;
}

Vec3 GetScale(const Mat4& m) {
    const Vec3 x{m.m[0], m.m[1], m.m[2]}, y{m.m[4], m.m[5], m.m[6]}, z{m.m[8], m.m[9], m.m[10]};
    Vec3 s{x.length(), y.length(), z.length()};
    // Lengths cannot show a mirror, so its sign goes on z whichever axis was flipped: scale (-1,
    // 1, 1) reads back as (1, 1, -1).
    if (x.cross(y).dot(z) < 0) s.z = -s.z;
    return s;
}

Mat4 MirrorZ(Mat4 m) {
    // These elements have z as row or column but not both; element 10 has both, so its two sign
    // changes cancel.
    for (int i : {2, 6, 8, 9, 14}) m.m[i] = -m.m[i];
    return m;
}

}  // namespace Eff3D::unit_math

#include "engine/kit/NodeTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Applies the 2D rotation-with-skew [[cos ry, -sin rx], [sin ry, cos rx]] to the first two rows.
void applyRotationalSkew(Mat4& t, float rotationZ_X, float rotationZ_Y) {
    const float rx = -degreesToRadians(rotationZ_X), ry = -degreesToRadians(rotationZ_Y);
    const float cx = std::cos(rx), sx = std::sin(rx), cy = std::cos(ry), sy = std::sin(ry);
    for (int c = 0; c < 3; ++c) {
        const float row0 = t.m[c * 4], row1 = t.m[c * 4 + 1];
        t.m[c * 4] = cy * row0 - sx * row1;
        t.m[c * 4 + 1] = sy * row0 + cx * row1;
    }
}

Mat4 skewedTransform(const NodeTransformState& s, Vec3 at) {
    float cx = 1, sx = 0, cy = 1, sy = 0;
    if (s.rotationZ_X != 0 || s.rotationZ_Y != 0) {
        const float rx = -degreesToRadians(s.rotationZ_X), ry = -degreesToRadians(s.rotationZ_Y);
        cx = std::cos(rx), sx = std::sin(rx), cy = std::cos(ry), sy = std::sin(ry);
    }
    Mat4 t;
    t.m[0] = s.scaleX * cy, t.m[1] = s.scaleX * sy;
    t.m[4] = -s.scaleY * sx, t.m[5] = s.scaleY * cx;
    t.m[10] = s.scaleZ;
    t.m[12] = at.x, t.m[13] = at.y, t.m[14] = at.z;
    if (s.rotationY != 0) t = t * Mat4::rotationY(degreesToRadians(s.rotationY));
    if (s.rotationX != 0) t = t * Mat4::rotationX(degreesToRadians(s.rotationX));
    Mat4 skew;
    skew.m[1] = std::tan(degreesToRadians(s.skewY));
    skew.m[4] = std::tan(degreesToRadians(s.skewX));
    return t * skew;
}

Mat4 rotatedTransform(const NodeTransformState& s, Vec3 at) {
    Mat4 t = Mat4::rotation(s.rotationQuat);
    if (s.rotationZ_X != s.rotationZ_Y) applyRotationalSkew(t, s.rotationZ_X, s.rotationZ_Y);
    t.m[12] = at.x, t.m[13] = at.y, t.m[14] = at.z;
    // Unconditional: a product with 1 is exact, and the loop has no branches.
    const float scales[3] = {s.scaleX, s.scaleY, s.scaleZ};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 4; ++row) t.m[c * 4 + row] *= scales[c];
    return t;
}

}  // namespace

void writeTurnedTransform(const NodeTransformState& s, Vec3 at, Mat4& t) {
    t = (s.skewX != 0 || s.skewY != 0) ? skewedTransform(s, at) : rotatedTransform(s, at);
}

FlatChildProduct::FlatChildProduct(const Mat4& parent) {
    bool finite = true;
    for (float v : parent.m) finite = finite && std::isfinite(v);
    const float guard = finite ? 0.0f : std::numeric_limits<float>::quiet_NaN();
    guard_ = math_detail::Column{guard, guard, guard, guard};
    math_detail::Column products[2][4];
    for (int c = 0; c < 4; ++c) {
        a_[c] = parent.column(c);
        products[0][c] = a_[c] * 0.0f;
        products[1][c] = a_[c] * -0.0f;
    }
    for (int signs = 0; signs < 8; ++signs)
        for (int c = 0; c < 3; ++c) {
            const int k0 = c == 0 ? 1 : 0, k1 = c == 2 ? 1 : 2;
            const auto& p = products[(signs >> c) & 1];
            zeros_[signs][c] = p[k0] + p[k1] + p[3];
        }
}

Mat4 computeNodeToParentTransform(const NodeTransformState& s) {
    Mat4 t;
    computeNodeToParentTransform(s, t);
    return t;
}

Quaternion quaternionFromNodeAngles(float rotationX, float rotationY, float rotationZ_X, float rotationZ_Y,
                                    bool oldFormula) {
    const float hx = degreesToRadians(rotationX) / 2, hy = degreesToRadians(rotationY) / 2;
    float hz = -degreesToRadians(rotationZ_X) / 2;
    if (rotationZ_X != rotationZ_Y || std::isnan(rotationZ_X)) hz = 0;
    const float sx = std::sin(hx), cx = std::cos(hx), sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    Quaternion q;
    if (oldFormula) {
        q.x = sx * cy * cz - cx * sy * sz;
        q.y = cx * sy * cz + sx * cy * sz;
    } else {
        q.x = sx * cy * cz + cx * sy * sz;
        q.y = cx * sy * cz - sx * cy * sz;
    }
    q.z = cx * cy * sz - sx * sy * cz;
    q.w = cx * cy * cz + sx * sy * sz;
    return q;
}

Vec3 nodeAnglesFromQuaternion(const Quaternion& q) {
    float e = 2 * (q.w * q.x - q.y * q.z);
    float x, y, z;
    if (std::fabs(e) > 0.9999f) {
        x = e * kPi / 2;
        y = std::atan2(q.w * q.y - q.z * q.x, 0.5f - q.y * q.y - q.z * q.z);
        z = 0;
    } else {
        e = std::clamp(e, -1.0f, 1.0f);
        x = std::asin(e);
        y = std::atan2(q.w * q.y + q.z * q.x, 0.5f - q.x * q.x - q.y * q.y);
        z = std::atan2(q.w * q.z + q.y * q.x, 0.5f - q.x * q.x - q.z * q.z);
    }
    return {radiansToDegrees(x), radiansToDegrees(y), radiansToDegrees(z)};
}

}  // namespace engine

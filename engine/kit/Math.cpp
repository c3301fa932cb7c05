#include "engine/kit/Math.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace engine {

int saturatingInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value < -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

Vec3 Vec3::normalized() const {
    const float l = length();
    return l > 0 ? Vec3{x / l, y / l, z / l} : *this;
}

bool Rect::intersectsRect(const Rect& other) const {
    constexpr float kTolerance = 0.0001f;
    return !(getMaxX() < other.getMinX() - kTolerance || other.getMaxX() < getMinX() - kTolerance ||
             getMaxY() < other.getMinY() - kTolerance || other.getMaxY() < getMinY() - kTolerance);
}

Rect rectIntersection(const Rect& a, const Rect& b) {
    const float left = std::max(a.getMinX(), b.getMinX());
    const float right = std::min(a.getMaxX(), b.getMaxX());
    const float bottom = std::max(a.getMinY(), b.getMinY());
    const float top = std::min(a.getMaxY(), b.getMaxY());
    // No area in common (touching edges included) is the zero rectangle.
    if (!(right > left && top > bottom)) return Rect(0, 0, 0, 0);
    return Rect(left, bottom, right - left, top - bottom);
}

Quaternion Quaternion::normalized() const {
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 0 ? Quaternion{x / l, y / l, z / l, w / l} : *this;
}

Quaternion slerp(const Quaternion& a, const Quaternion& b, float t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    float cosine = a.dot(b);
    const float sign = cosine < 0 ? -1.0f : 1.0f;
    cosine *= sign;
    float wa = 1 - t, wb = t * sign;
    if (cosine < 0.9995f) {
        const float angle = std::acos(cosine);
        const float inverseSine = 1 / std::sin(angle);
        wa = std::sin((1 - t) * angle) * inverseSine;
        wb = std::sin(t * angle) * inverseSine * sign;
    }
    const Quaternion q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    return q.normalized();
}

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x, r.m[13] = y, r.m[14] = z;
    return r;
}

Mat4 Mat4::scale(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x, r.m[5] = y, r.m[10] = z;
    return r;
}

Mat4 Mat4::rotation(const Quaternion& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 r;
    r.m[0] = 1 - 2 * (yy + zz), r.m[1] = 2 * (xy + wz), r.m[2] = 2 * (xz - wy);
    r.m[4] = 2 * (xy - wz), r.m[5] = 1 - 2 * (xx + zz), r.m[6] = 2 * (yz + wx);
    r.m[8] = 2 * (xz + wy), r.m[9] = 2 * (yz - wx), r.m[10] = 1 - 2 * (xx + yy);
    return r;
}

Mat4 Mat4::rotationX(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    Mat4 r;
    r.m[5] = c, r.m[6] = s, r.m[9] = -s, r.m[10] = c;
    return r;
}

Mat4 Mat4::rotationY(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    Mat4 r;
    r.m[0] = c, r.m[2] = -s, r.m[8] = s, r.m[10] = c;
    return r;
}

Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    Mat4 r;
    r.m[0] = 2 / (right - left);
    r.m[5] = 2 / (top - bottom);
    r.m[10] = 2 / (zNear - zFar);
    r.m[12] = (left + right) / (left - right);
    r.m[13] = (top + bottom) / (bottom - top);
    r.m[14] = (zNear + zFar) / (zNear - zFar);
    return r;
}

Mat4 Mat4::perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(degreesToRadians(fieldOfViewDegrees) / 2);
    Mat4 r;
    std::memset(r.m, 0, sizeof r.m);
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (zFar + zNear) / (zNear - zFar);
    r.m[11] = -1;
    r.m[14] = 2 * zFar * zNear / (zNear - zFar);
    return r;
}

bool Mat4::operator==(const Mat4& o) const { return std::memcmp(m, o.m, sizeof m) == 0; }

Mat4 Mat4::inverse() const {
    // Gauss-Jordan elimination with partial pivoting, in double.
    double a[4][8];
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) {
            a[row][c] = m[c * 4 + row];
            a[row][c + 4] = row == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int row = c + 1; row < 4; ++row)
            if (std::fabs(a[row][c]) > std::fabs(a[pivot][c])) pivot = row;
        if (std::fabs(a[pivot][c]) < 1e-12) return identity();
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[pivot][k], a[c][k]);
        const double d = a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] /= d;
        for (int row = 0; row < 4; ++row) {
            if (row == c || a[row][c] == 0) continue;
            const double f = a[row][c];
            for (int k = 0; k < 8; ++k) a[row][k] -= f * a[c][k];
        }
    }
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) r.m[c * 4 + row] = static_cast<float>(a[row][c + 4]);
    return r;
}

float Mat4::determinant() const {
    // Laplace expansion along the 2x2 minors of the first two and last two columns.
    const float a0 = m[0] * m[5] - m[1] * m[4], a1 = m[0] * m[6] - m[2] * m[4], a2 = m[0] * m[7] - m[3] * m[4];
    const float a3 = m[1] * m[6] - m[2] * m[5], a4 = m[1] * m[7] - m[3] * m[5], a5 = m[2] * m[7] - m[3] * m[6];
    const float b0 = m[8] * m[13] - m[9] * m[12], b1 = m[8] * m[14] - m[10] * m[12], b2 = m[8] * m[15] - m[11] * m[12];
    const float b3 = m[9] * m[14] - m[10] * m[13], b4 = m[9] * m[15] - m[11] * m[13], b5 = m[10] * m[15] - m[11] * m[14];
    return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
}

bool Mat4::decompose(Vec3* scaleOut, Quaternion* rotationOut, Vec3* translationOut) const {
    if (translationOut) *translationOut = {m[12], m[13], m[14]};
    Vec3 axes[3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
    Vec3 s{axes[0].length(), axes[1].length(), axes[2].length()};
    // A mirrored basis keeps a proper rotation by flipping the x scale.
    if (axes[0].cross(axes[1]).dot(axes[2]) < 0) s.x = -s.x;
    if (scaleOut) *scaleOut = s;
    if (!rotationOut) return true;
    if (s.x == 0 || s.y == 0 || s.z == 0) return false;
    axes[0] = axes[0] * (1 / s.x), axes[1] = axes[1] * (1 / s.y), axes[2] = axes[2] * (1 / s.z);
    // Rotation matrix elements r(row, column) = axes[column] component row.
    const float r00 = axes[0].x, r11 = axes[1].y, r22 = axes[2].z;
    const float trace = r00 + r11 + r22;
    Quaternion q;
    if (trace > 0) {
        const float t = std::sqrt(trace + 1) * 2;
        q = {(axes[1].z - axes[2].y) / t, (axes[2].x - axes[0].z) / t, (axes[0].y - axes[1].x) / t, t / 4};
    } else if (r00 > r11 && r00 > r22) {
        const float t = std::sqrt(1 + r00 - r11 - r22) * 2;
        q = {t / 4, (axes[1].x + axes[0].y) / t, (axes[2].x + axes[0].z) / t, (axes[1].z - axes[2].y) / t};
    } else if (r11 > r22) {
        const float t = std::sqrt(1 + r11 - r00 - r22) * 2;
        q = {(axes[1].x + axes[0].y) / t, t / 4, (axes[2].y + axes[1].z) / t, (axes[2].x - axes[0].z) / t};
    } else {
        const float t = std::sqrt(1 + r22 - r00 - r11) * 2;
        q = {(axes[2].x + axes[0].z) / t, (axes[2].y + axes[1].z) / t, t / 4, (axes[0].y - axes[1].x) / t};
    }
    *rotationOut = q.normalized();
    return true;
}

}  // namespace engine

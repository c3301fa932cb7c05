#pragma once
// The kit's geometry values. Matrices are column-major 4x4 floats as GL takes them: element
// 12..14 is the translation, element (row r, column c) is m[c * 4 + r]. Angles passed in are
// radians unless a name says degrees.
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
inline float degreesToRadians(float degrees) { return degrees * kPi / 180.0f; }
inline float radiansToDegrees(float radians) { return radians * 57.29578f; }

// A float as an int where a plain cast would be undefined: NaN gives 0, a value beyond int's
// range (an infinity too) the nearest end. For colours, opacities and counts worked out in floats.
int saturatingInt(float value);
// A colour channel of 0 to 1 as its byte: value x 255 truncated, taken modulo 256 as a cast of
// that int would be (NaN gives 0).
inline std::uint8_t channelByte(float value) { return static_cast<std::uint8_t>(saturatingInt(value * 255)); }
// A value of 0 to 255 as a byte, clamped to that range (NaN gives 0).
inline std::uint8_t clampedByte(float value) {
    return static_cast<std::uint8_t>(saturatingInt(value < 0 ? 0 : value > 255 ? 255 : value));
}

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
    bool isZero() const { return x == 0 && y == 0; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3&) const = default;
    float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(dot(*this)); }
    // Unchanged when the length is 0.
    Vec3 normalized() const;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    bool operator==(const Vec4&) const = default;
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size&) const = default;
    bool isZero() const { return width == 0 && height == 0; }
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    bool operator==(const Rect&) const = default;
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMidY() const { return origin.y + size.height / 2; }
    bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Overlap test whose edges are compared with a tolerance of 0.0001, so rectangles that
    // only touch within rounding still overlap.
    bool intersectsRect(const Rect& other) const;
};

// The overlap of two rectangles; a zero rectangle at the first one's origin when they miss.
Rect rectIntersection(const Rect& a, const Rect& b);

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    bool operator==(const Quaternion&) const = default;
    static constexpr Quaternion identity() { return {}; }
    Quaternion normalized() const;
    // The Hamilton product: o turns first, then this.
    Quaternion operator*(const Quaternion& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Quaternion conjugated() const { return {-x, -y, -z, w}; }
    float dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
};

// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc; nearly equal
// rotations are interpolated linearly and normalised.
Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);

namespace math_detail {
// Four floats in one register: a matrix column.
typedef float Column __attribute__((vector_size(16)));
// One lane in all four. The integer shuffle does it in one instruction, where the float one
// first needs a copy.
template <int lane>
inline Column spread(Column v) {
    return std::bit_cast<Column>(_mm_shuffle_epi32(std::bit_cast<__m128i>(v), lane * 0x55));
}
// The sign bits of the four lanes, lane 0 lowest.
inline int signBits(Column v) { return _mm_movemask_ps(std::bit_cast<__m128>(v)); }
inline bool hasNaN(Column v) {
    const __m128 f = std::bit_cast<__m128>(v);
    return _mm_movemask_ps(_mm_cmpunord_ps(f, f)) != 0;
}
}  // namespace math_detail

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 translation(float x, float y, float z);
    static Mat4 scale(float x, float y, float z);
    static Mat4 rotation(const Quaternion& q);
    static Mat4 rotationX(float radians);
    static Mat4 rotationY(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    static Mat4 perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar);

    // Inline: every visit of every node multiplies and transforms.
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        multiply(*this, o, r);
        return r;
    }
    // out = a * b, written in place; out may be a or b. Each column of out is a's columns
    // weighted by b's, four lanes at once, summed in the order a scalar product sums them.
    static void multiply(const Mat4& a, const Mat4& b, Mat4& out) {
        const math_detail::Column a0 = a.column(0), a1 = a.column(1), a2 = a.column(2), a3 = a.column(3);
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) {
            const float* w = b.m + c * 4;
            out.setColumn(c, a0 * w[0] + a1 * w[1] + a2 * w[2] + a3 * w[3]);
        }
    }
    math_detail::Column column(int c) const {
        math_detail::Column r;
        std::memcpy(&r, m + c * 4, sizeof r);
        return r;
    }
    void setColumn(int c, math_detail::Column r) { std::memcpy(m + c * 4, &r, sizeof r); }
    Vec4 operator*(const Vec4& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }
    bool operator==(const Mat4& o) const;
    // (x, y, z, 1) transformed, without the division by w.
    Vec3 transformPoint(Vec3 p) const {
        const Vec4 r = *this * Vec4(p.x, p.y, p.z, 1);
        return {r.x, r.y, r.z};
    }
    // (x, y, z, 0) transformed.
    Vec3 transformVector(Vec3 v) const {
        const Vec4 r = *this * Vec4(v.x, v.y, v.z, 0);
        return {r.x, r.y, r.z};
    }
    // The identity for a singular matrix.
    Mat4 inverse() const;
    float determinant() const;
    bool isIdentity() const { return *this == Mat4{}; }
    // Splits an affine matrix into scale, rotation and translation; false when a scale is 0.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
};

// A double-precision vector (the precise ray's origin and direction).
struct Vec3Double {
    double x = 0, y = 0, z = 0;
    constexpr Vec3Double() = default;
    constexpr Vec3Double(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    void set(double ax, double ay, double az) { x = ax, y = ay, z = az; }
    Vec3Double subtract(const Vec3Double& o) const { return {x - o.x, y - o.y, z - o.z}; }
    double dot(const Vec3Double& o) const { return x * o.x + y * o.y + z * o.z; }
    double length() const { return std::sqrt(dot(*this)); }
    double distance(const Vec3Double& o) const { return subtract(o).length(); }
    // Unchanged when already of unit length or shorter than 2e-37.
    void normalize();
};

struct AABB;

// A ray from an origin along a direction; distances are counted in units of the raw
// (unnormalised) direction, so 1 is the end point of a segment given as origin + direction.
// The constructor fills the single-precision set, initDouble the double one; the other stays 0.
struct Ray {
    static constexpr float kMiss = 1e30f;
    Vec3 origin;
    Vec3 direction;     // normalised
    Vec3 rawDirection;  // as given
    Vec3Double originD;
    Vec3Double directionD;
    Vec3Double rawDirectionD;
    Ray() = default;
    Ray(Vec3 from, Vec3 dir) : origin(from), direction(dir.normalized()), rawDirection(dir) {}
    void initDouble(const Vec3Double& from, const Vec3Double& dir);
    // Where the ray meets the plane of the three points, in front of the origin and inside the
    // triangle they span, or with parallelogram inside the parallelogram p0, p1, p2,
    // p0 + p2 - p1; kMiss otherwise. Writes the plane hit (zero when parallel or behind).
    float intersectsTriangle(Vec3 p0, Vec3 p1, Vec3 p2, Vec3* hit, bool parallelogram) const;
    // The same with the double-precision ray, which also misses beyond its end point; answers
    // the distance to the hit over the direction's length.
    float intersectsTriangleD(Vec3 p0, Vec3 p1, Vec3 p2, Vec3* hit, bool parallelogram) const;
    // The first face the ray enters (x, then y, then z), strictly inside the other two ranges;
    // kMiss when none lies ahead or the hit is at maxDistance or beyond.
    float intersectsAABB(const AABB& box, Vec3* hit, float maxDistance) const;
};

}  // namespace engine

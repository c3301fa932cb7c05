#pragma once
// The few geometry types the director's matrix stacks, projection and view sizes need.
// Matrices are column-major 4x4 floats (element 12..14 is the translation), as GL takes them.
#include <array>

namespace engine::dmath {

struct Vec2 {
    float x = 0, y = 0;
};

struct Size {
    float width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    static Mat4 perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar);
    static Mat4 lookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ,
                       float upX, float upY, float upZ);

    Mat4 operator*(const Mat4& other) const;
    Vec4 operator*(const Vec4& v) const;
    // The identity when the matrix is singular.
    Mat4 inverse() const;
    bool operator==(const Mat4&) const = default;
};

}  // namespace engine::dmath

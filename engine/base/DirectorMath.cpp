/*
 * Builds and combines the director's matrices by converting them to the kit's type, calling the
 * kit, and converting the result back. The two types are copied byte for byte, so they must keep
 * the same element order and size. The look-at matrix is the exception: it is put together here
 * from three kit vectors.
 */
#include "engine/base/DirectorMath.h"

#include <cmath>
#include <cstring>

#include "engine/kit/Math.h"

namespace engine::dmath {

// The arithmetic is the kit's; the director keeps its own matrix type for its interfaces.
namespace {
engine::Mat4 toKit(const Mat4& matrix) {
    engine::Mat4 kit;
    // The size comes from the kit's array, so both arrays must hold the same 16 floats; a larger
    // kit array would read past the end of this one.
    std::memcpy(kit.m, matrix.m.data(), sizeof kit.m);
    return kit;
}

Mat4 fromKit(const engine::Mat4& kit) {
    Mat4 matrix;
    std::memcpy(matrix.m.data(), kit.m, sizeof kit.m);
    return matrix;
}
}  // namespace

Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    return fromKit(engine::Mat4::orthographic(left, right, bottom, top, zNear, zFar));
}

Mat4 Mat4::perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar) {
    return fromKit(engine::Mat4::perspective(fieldOfViewDegrees, aspect, zNear, zFar));
}

Mat4 Mat4::lookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ,
                  float upX, float upY, float upZ) {
    // The axes are the rows of the rotation, and the last column moves the eye to the origin. With
    // the eye at (0, 0, 5), the centre at the origin and up (0, 1, 0), back is (0, 0, 1), right is
    // (1, 0, 0), and element 14 is -5. An up vector parallel to the view direction leaves no
    // usable right axis.
    const engine::Vec3 eye{eyeX, eyeY, eyeZ};
    const engine::Vec3 back = (eye - engine::Vec3{centerX, centerY, centerZ}).normalized();
    const engine::Vec3 right = engine::Vec3{upX, upY, upZ}.normalized().cross(back).normalized();
    const engine::Vec3 up = back.cross(right);
    Mat4 r;
    r.m = {right.x, up.x, back.x, 0, right.y, up.y, back.y, 0, right.z, up.z, back.z, 0,
           -right.dot(eye), -up.dot(eye), -back.dot(eye), 1};
    return r;
}

Mat4 Mat4::operator*(const Mat4& other) const { return fromKit(toKit(*this) * toKit(other)); }

Vec4 Mat4::operator*(const Vec4& v) const {
    const engine::Vec4 r = toKit(*this) * engine::Vec4{v.x, v.y, v.z, v.w};
    return {r.x, r.y, r.z, r.w};
}

Mat4 Mat4::inverse() const { return fromKit(toKit(*this).inverse()); }

}  // namespace engine::dmath

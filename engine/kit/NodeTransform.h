#pragma once
// The kit's node model: how a node's position, rotation, scale, skew and anchor point make its
// node-to-parent matrix.
//  - The anchor point is a fraction of the content size; anchorPointInPoints = size x anchor.
//    The node's local point anchorPointInPoints lands on its position (unless the anchor is
//    ignored for positioning, then the local origin does) and rotation and scale turn about it.
//  - Rotations are in degrees, clockwise for positive Z angles (the y axis grows upwards).
//    rotationZ_X and rotationZ_Y are the rotational skew pair: equal values rotate.
//  - Skew angles are in degrees along x and y.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/kit/Math.h"

namespace engine {

struct NodeTransformState {
    Vec3 position;
    float rotationX = 0, rotationY = 0, rotationZ_X = 0, rotationZ_Y = 0;
    Quaternion rotationQuat;
    float scaleX = 1, scaleY = 1, scaleZ = 1;
    float skewX = 0, skewY = 0;
    Vec2 anchorPointInPoints;
    bool ignoreAnchorPointForPosition = false;
};

// The node-to-parent matrix (without any additional transform).
Mat4 computeNodeToParentTransform(const NodeTransformState& state);

// A rotated or skewed node's matrix placed at `at`, before the anchor's shift.
void writeTurnedTransform(const NodeTransformState& state, Vec3 at, Mat4& out);

namespace node_transform_detail {
// The bits of a float without its sign: 0 for both zeros.
inline std::uint32_t magnitudeBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits << 1;
}

// No skew and no rotation but an equal Z pair: one test of the five values' bits instead of a
// compare and branch for each (a NaN has bits, as it compares unequal to 0).
inline bool isFlat(const NodeTransformState& s) {
    const Quaternion& q = s.rotationQuat;
    return (magnitudeBits(s.skewX) | magnitudeBits(s.skewY) | magnitudeBits(q.x) | magnitudeBits(q.y) |
            magnitudeBits(q.z)) == 0 &&
           s.rotationZ_X == s.rotationZ_Y;
}

// What the rotated road gives a flat node, without its branches and loops.
inline void writeScaledTransform(const NodeTransformState& s, Vec3 at, Mat4& t) {
    // Products with 0 as the general road forms them, keeping the signs of its zeros.
    t.m[0] = s.scaleX, t.m[1] = 0.0f * s.scaleX, t.m[2] = 0.0f * s.scaleX, t.m[3] = 0.0f * s.scaleX;
    t.m[4] = 0.0f * s.scaleY, t.m[5] = s.scaleY, t.m[6] = 0.0f * s.scaleY, t.m[7] = 0.0f * s.scaleY;
    t.m[8] = 0.0f * s.scaleZ, t.m[9] = 0.0f * s.scaleZ, t.m[10] = s.scaleZ, t.m[11] = 0.0f * s.scaleZ;
    t.m[12] = at.x, t.m[13] = at.y, t.m[14] = at.z, t.m[15] = 1;
}

// Where the local origin goes before the anchor's shift.
inline Vec3 placement(const NodeTransformState& s) {
    Vec3 at = s.position;
    if (s.ignoreAnchorPointForPosition) at.x += s.anchorPointInPoints.x, at.y += s.anchorPointInPoints.y;
    return at;
}

// Moves the translation back by the anchor point as the matrix's first two columns (m[0..6])
// turn and scale it.
inline void shiftByAnchor(Vec2 a, const float* m, float& x, float& y, float& z) {
    x -= m[0] * a.x + m[4] * a.y;
    y -= m[1] * a.x + m[5] * a.y;
    z -= m[2] * a.x + m[6] * a.y;
}
}  // namespace node_transform_detail

// The same written in place. Inline: every visit of a moved node takes it, most of them on
// the flat road.
inline void computeNodeToParentTransform(const NodeTransformState& s, Mat4& t) {
    const Vec3 at = node_transform_detail::placement(s);
    if (node_transform_detail::isFlat(s))
        node_transform_detail::writeScaledTransform(s, at, t);
    else
        writeTurnedTransform(s, at, t);
    const Vec2 a = s.anchorPointInPoints;
    if (!a.isZero()) node_transform_detail::shiftByAnchor(a, t.m, t.m[12], t.m[13], t.m[14]);
}

// parent x the matrix of a flat node (computeNodeToParentTransform), bit for bit what
// Mat4::multiply gives, without forming the node's matrix. For a parent of finite numbers and
// a node of finite scales and translation, each product with a zero of the node's matrix is a
// signed zero, so a column's three zero terms sum to a zero that depends only on the sign of
// the column's scale (a sum of zeros is -0 only when all are): kept per parent, once for all
// its children.
class FlatChildProduct {
public:
    explicit FlatChildProduct(const Mat4& parent);
    // False, out untouched, for a node that is not flat, a number that is not finite or a
    // translation whose sum is not.
    bool multiply(const NodeTransformState& s, Mat4& out) const {
        if (!finite_ || !node_transform_detail::isFlat(s)) return false;
        const float sx = s.scaleX, sy = s.scaleY, sz = s.scaleZ;
        const float zx = 0.0f * sx, zy = 0.0f * sy, zz = 0.0f * sz;
        Vec3 at = node_transform_detail::placement(s);
        const Vec2 a = s.anchorPointInPoints;
        if (!a.isZero()) {
            const float m[7] = {sx, zx, zx, zx, zy, sy, zy};
            node_transform_detail::shiftByAnchor(a, m, at.x, at.y, at.z);
        }
        // NaN when a scale or the translation's sum is infinite or not a number.
        if (zx + zy + zz + 0.0f * (at.x + at.y + at.z) != 0) return false;
        out.setColumn(0, a_[0] * sx + zeros_[0][std::signbit(sx)]);
        out.setColumn(1, a_[1] * sy + zeros_[1][std::signbit(sy)]);
        out.setColumn(2, a_[2] * sz + zeros_[2][std::signbit(sz)]);
        // The general product's sum, its last weight 1 (exact for a finite parent).
        out.setColumn(3, a_[0] * at.x + a_[1] * at.y + a_[2] * at.z + a_[3]);
        return true;
    }

private:
    math_detail::Column a_[4];
    // Per column, the other three columns' products with +0 summed, then with -0.
    math_detail::Column zeros_[3][2];
    bool finite_;
};

// The quaternion of the node's Euler angles (degrees). A rotational skew (Z angles that
// differ, or are not numbers) leaves Z out; the matrix applies it separately.
// oldFormula: the kit's earlier mixing of the X and Y terms.
Quaternion quaternionFromNodeAngles(float rotationX, float rotationY, float rotationZ_X, float rotationZ_Y,
                                    bool oldFormula = false);

// The Euler angles (degrees) of a quaternion: X, Y and the Z angle (the node stores minus it
// in both Z rotations).
Vec3 nodeAnglesFromQuaternion(const Quaternion& q);

}  // namespace engine

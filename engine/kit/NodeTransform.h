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
#include <cstddef>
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
// The flat product reads the scales and the position four floats at a time.
static_assert(offsetof(NodeTransformState, skewX) == offsetof(NodeTransformState, scaleX) + 12 &&
              offsetof(NodeTransformState, rotationX) == offsetof(NodeTransformState, position) + 12);

// The node-to-parent matrix (without any additional transform).
Mat4 computeNodeToParentTransform(const NodeTransformState& state);

// A rotated or skewed node's matrix placed at `at`, before the anchor's shift.
void writeTurnedTransform(const NodeTransformState& state, Vec3 at, Mat4& out);

namespace node_transform_detail {
inline std::uint32_t bitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Zero when there is no skew and no rotation but about Z: one test of the five values' bits
// without their signs instead of a compare and branch for each (a NaN has bits, as it compares
// unequal to 0).
inline std::uint32_t turnBits(const NodeTransformState& s) {
    const Quaternion& q = s.rotationQuat;
    return (bitsOf(s.skewX) | bitsOf(s.skewY) | bitsOf(q.x) | bitsOf(q.y) | bitsOf(q.z)) << 1;
}

// No skew and no rotation but an equal Z pair.
inline bool isFlat(const NodeTransformState& s) { return turnBits(s) == 0 && s.rotationZ_X == s.rotationZ_Y; }

// Vec2::isZero from the bits of both at once, without a compare and branch for each.
inline bool isZeroPoint(const Vec2& v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7FFFFFFF7FFFFFFF) == 0;
}

// The four floats of the state from the one at `offset` on, as a column.
inline math_detail::Column lanesAt(const NodeTransformState& s, std::size_t offset) {
    math_detail::Column r;
    std::memcpy(&r, reinterpret_cast<const char*>(&s) + offset, sizeof r);
    return r;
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
// its children, for each of the eight sign patterns of the three scales.
class FlatChildProduct {
public:
    explicit FlatChildProduct(const Mat4& parent);
    // False, out untouched, for a node that is not flat, a number that is not finite or a
    // translation whose sum is not.
    bool multiply(const NodeTransformState& s, Mat4& out) const {
        return node_transform_detail::isFlat(s) && multiplyFlat(s, out);
    }
    // The same for a node known to be flat.
    bool multiplyFlat(const NodeTransformState& s, Mat4& out) const {
        using math_detail::Column, math_detail::spread;
        // Lane 3 of both is the next field (skewX, rotationX), never stored.
        const Column scales = node_transform_detail::lanesAt(s, offsetof(NodeTransformState, scaleX));
        Column at = node_transform_detail::lanesAt(s, offsetof(NodeTransformState, position));
        const Column sx = spread<0>(scales), sy = spread<1>(scales), sz = spread<2>(scales);
        const Vec2& a = s.anchorPointInPoints;
        // -0 leaves z as it is, where +0 would turn a -0 into +0.
        if (s.ignoreAnchorPointForPosition) [[unlikely]]
            at += Column{a.x, a.y, -0.0f, -0.0f};
        // The anchor's shift by the node's first two columns, lane by lane: a zero of the
        // matrix times the anchor is the anchor times zero times the scale, for finite numbers.
        if (!node_transform_detail::isZeroPoint(a)) {
            const Column pair = std::bit_cast<Column>(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&a)));
            at -= sx * (Column{1, 0, 0, 0} * spread<0>(pair)) + sy * (Column{0, 1, 0, 0} * spread<1>(pair));
        }
        const Column x = spread<0>(at), y = spread<1>(at), z = spread<2>(at);
        // NaN where a scale is not finite (lane 3's, skewX, is a zero here) and in all lanes
        // when the translation's sum or a number of the parent is not.
        if (math_detail::hasNaN(scales * ((x + y + z) * guard_))) return false;
        const Column* zeros = zeros_[math_detail::signBits(scales) & 7];
        out.setColumn(0, a_[0] * sx + zeros[0]);
        out.setColumn(1, a_[1] * sy + zeros[1]);
        out.setColumn(2, a_[2] * sz + zeros[2]);
        // The general product's sum, its last weight 1 (exact for a finite parent).
        out.setColumn(3, a_[0] * x + a_[1] * y + a_[2] * z + a_[3]);
        return true;
    }

private:
    // By the scales' sign bits (bit c for column c), per column the other three columns'
    // products with that zero, summed. Four per row, the last unused: a row is then found with
    // one shift.
    math_detail::Column zeros_[8][4];
    math_detail::Column a_[4];
    // Zeros for a parent of finite numbers, NaN for one that is not.
    math_detail::Column guard_;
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

#pragma once
// The kit's node model: how a node's position, rotation, scale, skew and anchor point make its
// node-to-parent matrix.
//  - The anchor point is a fraction of the content size; anchorPointInPoints = size x anchor.
//    The node's local point anchorPointInPoints lands on its position (unless the anchor is
//    ignored for positioning, then the local origin does) and rotation and scale turn about it.
//  - Rotations are in degrees, clockwise for positive Z angles (the y axis grows upwards).
//    rotationZ_X and rotationZ_Y are the rotational skew pair: equal values rotate.
//  - Skew angles are in degrees along x and y.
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
// The same written in place (the visit's road: no copy of the matrix).
void computeNodeToParentTransform(const NodeTransformState& state, Mat4& out);

// The quaternion of the node's Euler angles (degrees). A rotational skew (Z angles that
// differ, or are not numbers) leaves Z out; the matrix applies it separately.
// oldFormula: the kit's earlier mixing of the X and Y terms.
Quaternion quaternionFromNodeAngles(float rotationX, float rotationY, float rotationZ_X, float rotationZ_Y,
                                    bool oldFormula = false);

// The Euler angles (degrees) of a quaternion: X, Y and the Z angle (the node stores minus it
// in both Z rotations).
Vec3 nodeAnglesFromQuaternion(const Quaternion& q);

}  // namespace engine

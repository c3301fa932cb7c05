// Node: transform setters, transforms and their caches, bounding boxes, clip rectangles,
// camera masks and draw-order settings.
#include <algorithm>
#include <bit>

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Log.h"

namespace engine {

// Holds a node's transform inputs and derives matrices, bounds and clip areas from them. Setters
// write transformState_ and mark the transform dirty; the node-to-parent matrix is rebuilt when
// next asked for, and its inverse is cached separately. World-space queries use
// modelViewTransform_, with getNodeToWorldTransform rebuilding the product while changes are
// pending. Settings that affect drawing also invalidate the retained records, and several of them
// recurse into the children.
void Node::assignTransformValue(float& field, float value) {
    if (field == value) return;
    field = value;
    markTransformDirty();
}

void Node::setScaleX(float s) { assignTransformValue(transformState_.scaleX, s); }

void Node::setScaleY(float s) { assignTransformValue(transformState_.scaleY, s); }

void Node::setScaleZ(float s) { assignTransformValue(transformState_.scaleZ, s); }

// Leaves scaleZ alone, unlike the one-argument form, and marks the transform once for both axes.
void Node::setScale(float x, float y) {
    if (x == transformState_.scaleX && y == transformState_.scaleY) return;
    transformState_.scaleX = x, transformState_.scaleY = y;
    markTransformDirty();
}

void Node::setScale(float s) {
    if (s == transformState_.scaleX && s == transformState_.scaleY && s == transformState_.scaleZ) return;
    transformState_.scaleX = transformState_.scaleY = transformState_.scaleZ = s;
    markTransformDirty();
}

// Unequal x and y scales are logged with the script stack, and scaleX is still returned. scaleZ is
// not compared.
float Node::getScale() const {
    if (transformState_.scaleX != transformState_.scaleY) {
        const std::string stack = currentScriptStack();
        logError("Node::getScale(). ScaleX != ScaleY. Don't know which one to return:\n Stack:\n %s", stack.c_str());
    }
    return transformState_.scaleX;
}

void Node::setPositionZ(float z) { assignTransformValue(transformState_.position.z, z); }

void Node::setPosition3D(Vec3 p) {
    setPositionZ(p.z);
    setPosition(p.x, p.y);
}

void Node::setNormalizedPosition(Vec2 p) {
    if (p == normalizedPosition_) return;
    normalizedPosition_ = p;
    // The position itself is not worked out here; the two flags record that it now has to come
    // from the normalized value.
    usingNormalizedPosition_ = normalizedPositionDirty_ = true;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    assignTransformValue(transformState_.skewX, degrees);
    noteTurn();
}

void Node::setSkewY(float degrees) {
    assignTransformValue(transformState_.skewY, degrees);
    noteTurn();
}

void Node::setAnchorPoint(Vec2 anchor) {
    if (anchor == anchorPoint_) return;
    anchorPoint_ = anchor;
    // The anchor is kept both as a fraction and in points: (0.5, 0.5) on a 200 by 100 node gives
    // (100, 50). setContentSize derives the points again, so the two forms stay in step.
    transformState_.anchorPointInPoints = {contentSize_.width * anchor.x, contentSize_.height * anchor.y};
    markTransformDirty();
}

void Node::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    transformState_.anchorPointInPoints = {size.width * anchorPoint_.x, size.height * anchorPoint_.y};
    // Stays set until takeDirtyFlags reports it, and meanwhile keeps getNodeToWorldTransform from
    // using the stored matrix.
    contentSizeDirty_ = true;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    invalidateRetainedRecords();
    // Only showing needs this: takeDirtyFlags leaves a hidden node's flags untouched, and
    // getNodeToWorldTransform does not use a hidden node's stored matrix.
    if (visible) markTransformDirty();
}

bool Node::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->parent_)
        if (!node->visible_) return false;
    return true;
}

void Node::setRotation(float degrees) {
    if (degrees == transformState_.rotationZ_X && degrees == transformState_.rotationZ_Y) return;
    transformState_.rotationZ_X = transformState_.rotationZ_Y = degrees;
    // The angles and the quaternion describe the same rotation, so each rotation setter must
    // update both.
    transformState_.rotationQuat = quaternionFromNodeAngles(transformState_.rotationX, transformState_.rotationY,
                                                            degrees, degrees);
    noteTurn();
    markTransformDirty();
}

// Changes one of the two Z angles. Once they differ, the quaternion is built from the unequal
// pair.
void Node::setRotationSkewX(float degrees) {
    if (degrees == transformState_.rotationZ_X) return;
    transformState_.rotationZ_X = degrees;
    transformState_.rotationQuat = quaternionFromNodeAngles(transformState_.rotationX, transformState_.rotationY,
                                                            degrees, transformState_.rotationZ_Y);
    noteTurn();
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees) {
    if (degrees == transformState_.rotationZ_Y) return;
    transformState_.rotationZ_Y = degrees;
    transformState_.rotationQuat = quaternionFromNodeAngles(transformState_.rotationX, transformState_.rotationY,
                                                            transformState_.rotationZ_X, degrees);
    noteTurn();
    markTransformDirty();
}

void Node::setRotation3D(Vec3 degrees) {
    NodeTransformState& s = transformState_;
    // Z is stored with its sign flipped: degrees.z = 30 is kept as -30 in both Z fields, and
    // getRotation3D negates it back to 30. The comparison has to use the flipped sign too.
    if (degrees.x == s.rotationX && degrees.y == s.rotationY && -degrees.z == s.rotationZ_X &&
        -degrees.z == s.rotationZ_Y)
        return;
    s.rotationX = degrees.x, s.rotationY = degrees.y;
    s.rotationZ_X = s.rotationZ_Y = -degrees.z;
    s.rotationQuat = quaternionFromNodeAngles(s.rotationX, s.rotationY, s.rotationZ_X, s.rotationZ_Y);
    noteTurn();
    markTransformDirty();
}

// Has no early return, so unchanged angles still rebuild the quaternion, here with the extra true
// argument that setRotation3D does not pass.
void Node::setRotation3DOld(Vec3 degrees) {
    NodeTransformState& s = transformState_;
    s.rotationX = degrees.x, s.rotationY = degrees.y;
    s.rotationZ_X = s.rotationZ_Y = -degrees.z;
    s.rotationQuat = quaternionFromNodeAngles(s.rotationX, s.rotationY, s.rotationZ_X, s.rotationZ_Y, true);
    noteTurn();
    markTransformDirty();
}

Vec3 Node::getRotation3D() const {
    return {transformState_.rotationX, transformState_.rotationY, -transformState_.rotationZ_X};
}

void Node::setRotationQuat(Quaternion q) {
    if (q == transformState_.rotationQuat) return;
    transformState_.rotationQuat = q;
    // Works the other way round from the angle setters: the quaternion is kept as given and the
    // angles are derived from it, with Z flipped to match setRotation3D.
    const Vec3 angles = nodeAnglesFromQuaternion(q);
    transformState_.rotationX = angles.x, transformState_.rotationY = angles.y;
    transformState_.rotationZ_X = transformState_.rotationZ_Y = -angles.z;
    noteTurn();
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == transformState_.ignoreAnchorPointForPosition) return;
    transformState_.ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// Copies the matrix, so the caller keeps ownership of its own. Null switches the extra transform
// off but keeps the allocation for the next use.
void Node::setAdditionalTransform(const Mat4* m) {
    if (m) {
        if (!additionalTransform_) additionalTransform_ = new Mat4();
        *additionalTransform_ = *m;
    }
    useAdditionalTransform_ = m != nullptr;
    markTransformDirty();
}

// Replaces position, rotation and scale through the ordinary setters, so they mark the transform
// as usual. Skew and anchor point keep their values.
void Node::setTransformFromMatrix(const Mat4& m) {
    Vec3 scale, translation;
    Quaternion rotation;
    m.decompose(&scale, &rotation, &translation);
    setPosition3D(translation);
    setRotationQuat(rotation);
    setScaleX(scale.x);
    setScaleY(scale.y);
    setScaleZ(scale.z);
}

void Node::setNodeToParentTransform(const Mat4& m) {
    transform_ = m;
    // Clearing the flag makes the getter return this matrix as it is. Once the transform is marked
    // dirty again, it is recomputed from transformState_ and this matrix is lost.
    transformDirty_ = false;
    transformUpdated_ = true;
    invalidateRetainedRecords();
}

// ---- transforms ----

const Mat4& Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    computeNodeToParentTransform(transformState_, transform_);
    // The extra matrix stands on the right, so it acts on a point before the node's own transform.
    // The output is also an input here, which multiply must allow.
    if (useAdditionalTransform_ && additionalTransform_) Mat4::multiply(transform_, *additionalTransform_, transform_);
    transformDirty_ = false;
    return transform_;
}

// Stops below the ancestor, so the result maps into the ancestor's own space and leaves out its
// transform. With null, or a node that is not above this one, the product runs up to the root.
Mat4 Node::getNodeToParentTransform(const Node* ancestor) const {
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = parent_; p && p != ancestor; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

const Mat4& Node::getParentToNodeTransform() const {
    if (!inverse_) inverse_ = new Mat4();
    // The matrix object is allocated once and overwritten in place, so a reference returned
    // earlier sees the new values after a later call.
    if (inverseDirty_) {
        *inverse_ = getNodeToParentTransform().inverse();
        inverseDirty_ = false;
    }
    return *inverse_;
}

// A change in a parent moves this node too, so the whole chain counts. The walk ends at a node
// pending deletion, as it does in getNodeToWorldTransform.
bool Node::hasPendingTransformChange() const {
    for (const Node* node = this; node && !node->isPendingDelete(); node = node->parent_)
        if (node->transformUpdated_ || node->contentSizeDirty_) return true;
    return false;
}

Mat4 Node::getNodeToWorldTransform() const {
    // The stored matrix serves only a visible node with nothing pending up the chain. Otherwise
    // the product is rebuilt, and the recursion lets each parent use its own stored matrix where
    // that still holds.
    if (visible_ && !hasPendingTransformChange()) return modelViewTransform_;
    Mat4 t = getNodeToParentTransform();
    if (parent_ && !parent_->isPendingDelete()) t = parent_->getNodeToWorldTransform() * t;
    return t;
}

std::uint32_t Node::takeDirtyFlags() {
    // A hidden node keeps its flags, so a change made while hidden is reported once it is shown.
    if (!visible_) return 0;
    const std::uint32_t flags = (contentSizeDirty_ ? visit_flag::kContentSizeDirty : 0) |
                                (transformUpdated_ ? visit_flag::kTransformDirty : 0);
    // Reading clears the flags, so a second call before another change returns 0.
    contentSizeDirty_ = transformUpdated_ = false;
    return flags;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    const Vec3 p = getWorldToNodeTransform().transformPoint({world.x, world.y, 0});
    return {p.x, p.y};
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    const Vec3 p = getNodeToWorldTransform().transformPoint({local.x, local.y, 0});
    return {p.x, p.y};
}

// ---- bounding boxes and clip rectangles ----

Rect transformedRectBounds(const Mat4& t, const Rect& r) {
    const float x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    // All four corners are needed because a rotation can make any of them the extreme. A 2 by 1
    // rectangle at the origin turned 90 degrees counterclockwise spans x from -1 to 0 and y from 0
    // to 2, giving (-1, 0, 1, 2).
    const Vec3 corners[4] = {t.transformPoint({x0, y0, 0}), t.transformPoint({x1, y0, 0}),
                             t.transformPoint({x0, y1, 0}), t.transformPoint({x1, y1, 0})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec3& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

namespace {
// The x-y bounds of the rectangle (0, 0, size) under the matrix.
Rect transformedBounds(const Mat4& t, Size size) { return transformedRectBounds(t, Rect(0, 0, size.width, size.height)); }
}  // namespace

Rect Node::getBoundingBox() const { return transformedBounds(getNodeToParentTransform(), contentSize_); }

Rect Node::getBoundingBoxInWorldSpace() const {
    const float* m = modelViewTransform_.m;
    // With these entries zero, x and y do not mix with each other or with z, so scale and offset
    // alone give the box without transforming corners. The stored matrix is used without a check
    // for pending changes.
    if (m[1] == 0 && m[2] == 0 && m[4] == 0 && m[6] == 0 && m[8] == 0 && m[9] == 0) {
        Rect r(m[12], m[13], contentSize_.width * m[0], contentSize_.height * m[5]);
        // A negative scale gives a negative width: width 10 at scale -2 and x = 100 becomes -20,
        // which is turned into x = 80, width 20. Height is handled alike.
        if (r.size.width < 0) r.origin.x += r.size.width, r.size.width = -r.size.width;
        if (r.size.height < 0) r.origin.y += r.size.height, r.size.height = -r.size.height;
        return r;
    }
    return transformedBounds(modelViewTransform_, contentSize_);
}

Rect Node::getVisibleRect() {
    const Rect box = getBoundingBox();
    if (!parent_) return box;
    if (!hasClipRect_ && !parent_->hasClipRect_) return box;
    // This query can change state: a node without a clip rectangle takes its parent's and passes
    // it to all its descendants.
    if (!hasClipRect_) setClipRect(parent_->clipRect_);
    if (clipRect_.size.isZero()) return Rect(box.origin.x, box.origin.y, 0, 0);
    // The clip rectangle is compared in world space, then the overlap is taken back to the
    // parent's space, the space getBoundingBox answers in.
    const Rect overlap = rectIntersection(getBoundingBoxInWorldSpace(), clipRect_);
    const Vec2 bottomLeft = parent_->convertToNodeSpace(overlap.origin);
    const Vec2 topRight = parent_->convertToNodeSpace({overlap.getMaxX(), overlap.getMaxY()});
    return Rect(bottomLeft.x, bottomLeft.y, topRight.x - bottomLeft.x, topRight.y - bottomLeft.y);
}

// Overwrites whatever clip rectangles the descendants had; clearClipRect likewise clears the whole
// subtree.
void Node::setClipRect(const Rect& rect) {
    clipRect_ = rect;
    hasClipRect_ = true;
    invalidateRetainedRecords();
    for (Node* child : children_) child->setClipRect(rect);
}

void Node::clearClipRect() {
    clipRect_ = Rect();
    hasClipRect_ = false;
    invalidateRetainedRecords();
    for (Node* child : children_) child->clearClipRect();
}

// ---- cameras and draw order ----

void Node::setCameraMask(std::uint16_t mask, bool applyChildren) {
    // Makes the next takeDirtyFlags on a visible node report a changed transform, though the
    // cached matrix is still good and is not rebuilt.
    if (mask != cameraMask_) transformUpdated_ = true;
    cameraMask_ = mask;
    // True when at least two of these bits are set: mask 0x6 has two, while 0x3 has one because
    // bit 0 is left out.
    multiCamera_ = std::popcount(static_cast<unsigned>(mask & 0x3FE)) >= 2;  // bits 1 to 9
    invalidateRetainedRecords();
    if (applyChildren)
        for (Node* child : children_) child->setCameraMask(mask, true);
}

void Node::setAutoChildCameraMask(bool on) {
    autoChildCameraMask_ = on;
    for (Node* child : children_) {
        // The child must have the mask before the recursive call, which copies the child's own
        // mask further down. Switching off leaves the masks as they are.
        if (on) child->setCameraMask(cameraMask_, false);
        child->setAutoChildCameraMask(on);
    }
}

void Node::setDrawOrderKey(std::uint32_t key, bool recursive) {
    drawOrderKey_ = key;
    invalidateRetainedRecords();
    if (recursive)
        for (Node* child : children_) child->setDrawOrderKey(key, true);
    if (forwardsDrawOrderKey_) forwardDrawOrderKey(key);
}

std::uint32_t Node::getCameraDepth(const Camera* camera) const {
    const Vec2 anchor = getAnchorPointInPoints();
    // Depth is measured at the anchor point, not the node's origin, and from the stored matrix.
    const Vec3 point = modelViewTransform_.transformPoint({anchor.x, anchor.y, 0});
    return cameraDepthValue(camera->getPointDepthInView(point));
}

void Node::setNoDepthTest(bool on, bool recursive) {
    noDepthTest_ = on;
    invalidateRetainedRecords();
    if (recursive)
        for (Node* child : children_) child->setNoDepthTest(on, true);
}

void Node::setForce2DRender(bool on, bool recursive) {
    force2DRender_ = on;
    invalidateRetainedRecords();
    if (recursive)
        for (Node* child : children_) child->setForce2DRender(on, false);
}

void Node::setNodePosRoundUpInteger(bool on, bool recursive) {
    posRoundUpInteger_ = on;
    invalidateRetainedRecords();
    if (recursive)
        for (Node* child : children_) child->setNodePosRoundUpInteger(on, true);
}

}  // namespace engine

/*
 * Mirrors the matrices of skeleton bones into scene nodes and, for IK targets, writes the nodes'
 * moves back into the bones. create picks the class and takes the first matrix; updateFromBone
 * then compares the bone's current matrix with the stored one and passes on only real changes.
 * Drawing is split: visitBack stores the flags and draw decision that visitFront uses up, so the
 * back phase must run first in each draw.
 */
#include "spinenode/SpineBone.h"

#include <cmath>

#include "engine/base/Director.h"
#include "engine/2d/SceneServices.h"
#include "spinenode/OwnVisit.h"
#include "spinenode/SkeletonRenderer.h"

namespace spine {

namespace {

bool isIkTarget(const spBone* bone) {
    for (const auto& ik : bone->skeleton->ikConstraints)
        if (ik->target == bone) return true;
    return false;
}

bool sameMatrix(const engine::Mat4& a, const engine::Mat4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

}  // namespace

SpineBone* SpineBone::create(int boneIndex, spBone* bone, bool coverStatus, bool coverParam) {
    if (!bone || !bone->skeleton) return nullptr;
    SpineBone* node = isIkTarget(bone) ? new SpineConstraintBone(boneIndex, bone, coverStatus, coverParam)
                                       : new SpineBone(boneIndex, bone, coverStatus, coverParam);
    node->setName(bone->data->name);
    node->boneTransform_ = node->boneMatrix();
    if (auto* constraint = dynamic_cast<SpineConstraintBone*>(node)) {
        // A constraint bone's position is in the skeleton's world space, the space updateFromBone
        // converts from, so it starts where the bone is.
        constraint->setPosition(bone->worldX, bone->worldY);
    } else {
        node->setAdditionalTransform(&node->boneTransform_);
    }
    node->autorelease();
    return node;
}

SpineBone::SpineBone(int boneIndex, spBone* bone, bool coverStatus, bool coverParam)
    : bone_(bone), boneIndex_(boneIndex), coverStatus_(coverStatus), coverParam_(coverParam) {}

// Columns hold the bone's axes: (a, c) is x, (b, d) is y, and the world position sits in elements
// 12 and 13. The z scale comes from the node, as the bone has none.
engine::Mat4 SpineBone::boneMatrix() const {
    engine::Mat4 m;
    if (!bone_) return m;
    m.m[0] = bone_->a, m.m[1] = bone_->c, m.m[4] = bone_->b, m.m[5] = bone_->d;
    m.m[10] = transformState_.scaleZ;
    m.m[12] = bone_->worldX, m.m[13] = bone_->worldY;
    return m;
}

void SpineBone::updateFromBone() {
    if (!bone_ || !useAdditionalTransform_) return;
    const engine::Mat4 m = boneMatrix();
    if (additionalTransform_ && sameMatrix(m, *additionalTransform_)) return;
    boneTransform_ = m;
    setAdditionalTransform(&boneTransform_);
    transformChanged_ = true;
}

std::vector<std::string> SpineBone::getAttachedSlotNames() const {
    std::vector<std::string> names;
    const auto* owner = dynamic_cast<const SkeletonRenderer*>(getParent());
    const spSkeleton* skeleton = owner ? owner->getSkeleton() : nullptr;
    if (!skeleton || !bone_) return names;
    for (const auto& slot : skeleton->slots)
        if (slot->bone == bone_ && slot->bone->data->index == boneIndex_) names.push_back(slot->data->name);
    return names;
}

engine::Vec2 SpineBone::getBonePosition() const { return {boneTransform_.m[12], boneTransform_.m[13]}; }

engine::Vec3 SpineBone::getBoneScale() const {
    const float* m = boneTransform_.m;
    // Column lengths, so a flip is lost: an x axis of (-2, 0) gives 2.
    return {std::hypot(m[0], m[1], m[2]), std::hypot(m[4], m[5], m[6]), std::hypot(m[8], m[9], m[10])};
}

float SpineBone::getBoneRotation() const {
    // The turn about z of the matrix without its scale, between 0 and 2 pi.
    const float* m = boneTransform_.m;
    float angle = std::atan2(m[1], m[0]);
    // An x axis of (0, -1) gives -1.571, which becomes 4.712.
    if (angle < 0) angle += 6.2831853f;
    return angle;
}

engine::Vec3 SpineBone::getBoneRotation3D() const {
    const engine::Vec3 scale = getBoneScale();
    const float* m = boneTransform_.m;
    if (scale.x == 0 || scale.y == 0 || scale.z == 0) return {0, 0, 0};
    // Rows of the rotation part, then its Euler angles (x, then y, then z), in degrees.
    const float r00 = m[0] / scale.x, r10 = m[1] / scale.x, r20 = m[2] / scale.x;
    const float r21 = m[6] / scale.y, r22 = m[10] / scale.z;
    constexpr float kDegrees = 57.29578f;
    // The clamp keeps a rounding excess, such as 1.0000001, from turning asin into NaN.
    return {std::atan2(r21, r22) * kDegrees, std::asin(-std::fmax(-1.0f, std::fmin(1.0f, r20))) * kDegrees,
            std::atan2(r10, r00) * kDegrees};
}

void SpineBone::visitBack(const engine::Mat4& parentTransform, std::uint32_t parentFlags) {
    OwnVisit visit;
    if (!visible_ || !beginOwnVisit(*this, parentTransform, parentFlags, &visit)) return;
    const std::uint32_t flags = visit.flags;
    frontPending_ = true;
    visitFlags_ = flags;
    drawSelf_ = visit.visibleByCamera && clipVisible_;
    bool drawnInFront = false;
    if (!children_.empty()) {
        sortAllChildren();
        // With coverParam_ on, all children go to one phase: here when coverStatus_ is off, in
        // visitFront when it is on. visitChildrenAndDraw is handed drawSelf_, so the node's own
        // draw is skipped below.
        if (coverParam_) {
            if (!coverStatus_) visitChildrenAndDraw(drawSelf_, flags);
            drawnInFront = true;
        } else {
            for (Node* child : children_) {
                // Needs the sort above: of children at -1, 0 and 2 only the first is visited here,
                // the others in visitFront.
                if (child->getLocalZOrder() >= 0) break;
                child->visit(modelViewTransform_, flags);
            }
        }
    }
    if (!drawnInFront && drawSelf_) draw(modelViewTransform_, flags);
    endOwnVisit();
}

void SpineBone::visitFront() {
    // A node whose back phase was skipped, being invisible for example, draws nothing in front
    // either.
    if (!frontPending_) return;
    frontPending_ = false;
    if (children_.empty()) return;
    engine::Director* director = engine::Director::getInstance();
    director->pushMatrix(engine::MatrixStack::ModelView, engine::toDirectorMatrix(modelViewTransform_));
    if (!coverParam_) {
        for (Node* child : children_)
            if (child->getLocalZOrder() >= 0) child->visit(modelViewTransform_, visitFlags_);
    } else if (coverStatus_) {
        visitChildrenAndDraw(drawSelf_, visitFlags_);
    }
    director->popMatrix(engine::MatrixStack::ModelView);
}

// --- constraint bones ---

void SpineConstraintBone::updateFromBone() {
    if (!bone_ || constraintFlags == 0) return;
    if (transformDirty_) {
        const spBone* space = bone_->parent ? bone_->parent : bone_;
        float x = 0, y = 0;
        spBone_worldToLocal(space, getPosition().x, getPosition().y, &x, &y);
        const float rotation = spBone_worldToLocalRotation(bone_, getRotation());
        // Stops before anything is written, since a NaN would spread into the bone's world matrix
        // and its children.
        if (std::isnan(x) || std::isnan(y) || std::isnan(rotation)) return;
        const auto apply = [&](float& bx, float& by, float& brotation, float& bscaleX, float& bscaleY) {
            // Position replaces the bone's, while rotation is added and scale multiplied: a bone
            // at 30 degrees and scale 0.5, given rotation 10 and node scale 2, ends at 40 and 1.
            bx = x, by = y;
            brotation += rotation;
            bscaleX *= getScaleX();
            bscaleY *= getScaleY();
        };
        if (constraintFlags & kSetupPose) {
            // Setup data is shared by every skeleton built from it, so this change reaches them
            // all.
            auto* data = const_cast<spBoneData*>(bone_->data);
            apply(data->x, data->y, data->rotation, data->scaleX, data->scaleY);
        }
        if (constraintFlags & kAnimation) apply(bone_->x, bone_->y, bone_->rotation, bone_->scaleX, bone_->scaleY);
        spBone_updateWorldTransform(bone_);
    }
    const engine::Mat4 m = boneMatrix();
    if (sameMatrix(m, boneTransform_)) return;
    boneTransform_ = m;
    markTransformDirty();
    transformChanged_ = true;
    // Tells the Spine runtime to derive the applied local values anew from the world matrix before
    // a constraint uses them.
    bone_->appliedValid = false;
}

// Built from the stored bone matrix, not from the node's own position, rotation or scale, so a
// script's move shows only after updateFromBone has passed it through the bone. The result is kept
// until a flag is set again.
const engine::Mat4& SpineConstraintBone::getNodeToParentTransform() const {
    if (bone_ && (transformChanged_ || transformDirty_)) {
        const engine::Vec2 anchor = getAnchorPointInPoints();
        transform_ = engine::Mat4::translation(-anchor.x, -anchor.y, 0) * boneTransform_;
        const_cast<SpineConstraintBone*>(this)->transformChanged_ = false;
        transformDirty_ = false;
        if (useAdditionalTransform_ && additionalTransform_) transform_ = transform_ * *additionalTransform_;
        return transform_;
    }
    return bone_ ? transform_ : Node::getNodeToParentTransform();
}

}  // namespace spine

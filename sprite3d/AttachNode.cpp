/*
 * Turns a bone's current world matrix into a node transform, read afresh on each query and each
 * visit, with the parent's matrix passing through one helper in both cases.
 */
#include "sprite3d/AttachNode.h"

#include "engine/3d/Bone3D.h"

namespace engine {

AttachNode* AttachNode::create(Bone3D* bone) {
    auto* node = new AttachNode(bone);
    node->autorelease();
    return node;
}

// The bone must not be null: it is retained here and released in the destructor.
AttachNode::AttachNode(Bone3D* bone) : bone_(bone) { bone_->retain(); }

AttachNode::~AttachNode() { bone_->release(); }

const Mat4& AttachNode::getNodeToParentTransform() const {
    transform_ = bone_->getWorldMat();
    return transform_;
}

Mat4 AttachNode::parentWorld(const Mat4& parentTransform) const {
    if (!ignoreParentScale_) return parentTransform;
    Vec3 scale, translation;
    Quaternion rotation;
    if (!parentTransform.decompose(&scale, &rotation, &translation)) return parentTransform;
    Mat4 unscaled = Mat4::rotation(rotation);
    // Only the parent's scale goes: under an unrotated parent at x = 10 scaled by 2, a bone at x =
    // 3 lands at 13, not 16.
    unscaled.m[12] = translation.x, unscaled.m[13] = translation.y, unscaled.m[14] = translation.z;
    return unscaled;
}

Mat4 AttachNode::getNodeToWorldTransform() const {
    const Mat4 parent = parent_ ? parent_->getNodeToWorldTransform() : Mat4();
    return parentWorld(parent) * getNodeToParentTransform();
}

void AttachNode::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    // The bone moves without telling the node: its transform is fresh in every visit.
    Node::visit(parentWorld(parentTransform), parentFlags | visit_flag::kTransformDirty);
}

}  // namespace engine

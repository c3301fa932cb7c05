// The extended Spine node's bone nodes and IK constraint components: made on demand, and let
// go of their bones and constraints when the skeleton they borrow from goes.
#include "engine/2d/ComponentContainer.h"
#include "spinenode/SpineAnimationExtend.h"
#include "spinenode/SpineBone.h"
#include "spinenode/SpineIKConstraint.h"

namespace spine {

// Looks the bone up by name but keeps one node per bone index. A repeated call returns the
// existing node, and its cover arguments are then ignored. Returns null without a skeleton or when
// no bone has the name.
SpineBone* SpineAnimationExtend::getBoneByName(const std::string& name, bool coverStatus, bool coverParam) {
    if (!skeleton_) return nullptr;
    spBone* bone = spSkeleton_findBone(skeleton_, name.c_str());
    if (!bone) return nullptr;
    const int index = bone->data->index;
    if (const auto it = boneNodes_.find(index); it != boneNodes_.end()) return it->second;
    SpineBone* node = SpineBone::create(index, bone, coverStatus, coverParam);
    if (!node) return nullptr;
    node->setLocalZOrder(index);
    addChild(node);
    // The map holds its own reference besides the parent's, so the entry stays valid if the node
    // is taken out of the tree.
    node->retain();
    boneNodes_[index] = node;
    return node;
}

// Gives up the map's reference only; the entry goes first, so the map never points to a freed
// node.
void SpineAnimationExtend::removeBoneNode(int index) {
    const auto it = boneNodes_.find(index);
    if (it == boneNodes_.end()) return;
    SpineBone* node = it->second;
    boneNodes_.erase(it);
    node->release();
}

SpineIKConstraint* SpineAnimationExtend::getIKConstraintByName(const std::string& name) {
    if (!skeleton_ || skeleton_->ikConstraints.empty()) return nullptr;
    // A component whose constraint was forgotten is not reused; a new one is made from the current
    // skeleton.
    if (auto* found = dynamic_cast<SpineIKConstraint*>(getComponent(name)); found && found->getConstraint())
        return found;
    spIkConstraint* constraint = spSkeleton_findIkConstraint(skeleton_, name.c_str());
    return constraint ? SpineIKConstraint::create(constraint, this) : nullptr;
}

std::vector<std::pair<std::string, SpineIKConstraint*>> SpineAnimationExtend::getIKConstraintMap() {
    std::vector<std::pair<std::string, SpineIKConstraint*>> out;
    if (!skeleton_) return out;
    for (const auto& constraint : skeleton_->ikConstraints)
        if (SpineIKConstraint* component = getIKConstraintByName(constraint->data->name))
            out.emplace_back(constraint->data->name, component);
    return out;
}

void SpineAnimationExtend::forgetSkeletonReferences() {
    for (auto& [index, node] : boneNodes_) {
        // Unbound first, since a script may still hold the node after both references are gone.
        node->forgetBone();
        node->removeFromParent();
        node->release();
    }
    boneNodes_.clear();
    // Emptied, then removed under the name it was added with: its constraint belongs to the
    // skeleton being replaced, which may be gone already, and a script may still hold it.
    while (auto* component = dynamic_cast<SpineIKConstraint*>(getComponentByKind(SpineIKConstraint::kKind))) {
        component->retain();
        const std::string name = component->Component::getName();
        component->forgetConstraint();
        const bool removed = removeComponent(name);
        component->release();
        // Without this, a component that can't be removed would be found again forever.
        if (!removed) break;
    }
}

void SpineAnimationExtend::updateBoneNodes() {
    for (auto& [index, node] : boneNodes_) node->updateFromBone();
}

// Rebuilt from the current draw order, which animations can change. With slots of bones 2, 5, 2
// the node of bone 2 gets the first slot and the third; a node whose bone has no slot gets no
// entry.
void SpineAnimationExtend::markBoneSlots() {
    boneSlots_.clear();
    if (boneNodes_.empty()) return;
    for (spSlot* slot : skeleton_->drawOrder) {
        const auto node = boneNodes_.find(slot->bone->data->index);
        if (node == boneNodes_.end()) continue;
        BoneSlots& marks = boneSlots_[node->second];
        if (!marks.first) marks.first = slot;
        marks.last = slot;
    }
}

SpineBone* SpineAnimationExtend::boneNodeOf(const spSlot* slot) const {
    if (boneNodes_.empty()) return nullptr;
    const auto node = boneNodes_.find(slot->bone->data->index);
    return node == boneNodes_.end() ? nullptr : node->second;
}

}  // namespace spine

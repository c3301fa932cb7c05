/*
 * Ties one IK constraint to the scene nodes of its bones and target, and solves it on each update.
 * Creation looks the nodes up by bone name through the owner and keeps weak references, so getters
 * must allow for nodes that are gone. Every access checks the constraint pointer, which can be
 * cleared while the component lives on.
 */
#include "spinenode/SpineIKConstraint.h"

#include "engine/base/Log.h"
#include "spinenode/SpineAnimationExtend.h"
#include "spinenode/SpineBone.h"

namespace spine {

SpineIKConstraint* SpineIKConstraint::create(spIkConstraint* constraint, SpineAnimationExtend* owner) {
    auto* component = new SpineIKConstraint(constraint, owner);
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    // The argument is ignored: setName takes the constraint's own name, and does so before the
    // owner receives the component.
    component->setName(std::string());
    if (owner) owner->addComponent(component);
    component->autorelease();
    return component;
}

SpineIKConstraint::SpineIKConstraint(spIkConstraint* constraint, SpineAnimationExtend* owner)
    : Component(static_cast<Kind>(kKind)), constraint_(constraint), extendOwner_(owner) {}

SpineIKConstraint::~SpineIKConstraint() {
    for (engine::WeakRef* slot : {bone1_, bone2_, target_})
        if (slot) slot->release();
}

// Retains the weak reference, not the node, so the node can still be destroyed. A null node leaves
// the slot null; the slot must be empty on entry.
void SpineIKConstraint::hold(engine::WeakRef*& slot, engine::Ref* node) {
    if (!node) return;
    slot = node->getWeakRef();
    slot->retain();
}

bool SpineIKConstraint::init() {
    if (!constraint_) return false;
    if (!constraint_->bones.empty() && !extendOwner_) return false;
    const auto boneNode = [this](const spBone* bone) {
        return extendOwner_ ? extendOwner_->getBoneByName(bone->data->name, false, false) : nullptr;
    };
    switch (constraint_->bones.size()) {
        case 1: hold(bone1_, boneNode(constraint_->bones[0])); break;
        case 2:
            hold(bone1_, boneNode(constraint_->bones[0]));
            hold(bone2_, boneNode(constraint_->bones[1]));
            break;
        // Other bone counts still succeed, but no bone or target node is held.
        default: engine::logErrorDebug("Spine: error ik constraint type. "); return true;
    }
    // A target node of another class is not held, which is what makes the static_cast in
    // getTargetBone valid.
    if (constraint_->target) hold(target_, dynamic_cast<SpineConstraintBone*>(boneNode(constraint_->target)));
    return true;
}

const std::string& SpineIKConstraint::getName() const {
    static const std::string none;
    return constraint_ ? constraint_->data->name : none;
}

void SpineIKConstraint::setName(const std::string&) {
    name_ = constraint_ ? constraint_->data->name : std::string();
    Component::setName(name_);
}

std::vector<SpineBone*> SpineIKConstraint::getConstrainedBones() const {
    std::vector<SpineBone*> bones;
    for (engine::WeakRef* slot : {bone1_, bone2_})
        if (slot && slot->getTarget()) bones.push_back(static_cast<SpineBone*>(slot->getTarget()));
    return bones;
}

SpineConstraintBone* SpineIKConstraint::getTargetBone() const {
    return target_ ? static_cast<SpineConstraintBone*>(target_->getTarget()) : nullptr;
}

void SpineIKConstraint::update(float) {
    if (!constraint_) return;
    // The target node goes first so that the solve sees its update. Without that node the
    // constraint is still applied.
    if (SpineConstraintBone* target = getTargetBone()) target->updateFromBone();
    spIkConstraint_apply(constraint_);
}

}  // namespace spine

/*
 * Keeps an inverse-kinematics task for one bone chain and solves it on each update, so that the
 * tip bone reaches for a goal. The setters store settings, and those that shape the chain also
 * mark the task stale; update then rebuilds it through start before solving. The sprite is held
 * through a weak reference and may be gone, so the code asks getSprite each time and accepts null.
 */
#include "sprite3d/SkeletonIKComponent.h"

#include "engine/2d/Node.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Sprite3D.h"

namespace engine::Godot {

SkeletonIKComponent* SkeletonIKComponent::create() {
    auto* component = new SkeletonIKComponent;
    component->autorelease();
    return component;
}

SkeletonIKComponent::~SkeletonIKComponent() {
    ikTask_.reset();
    if (Sprite3D* sprite = getSprite()) {
        // Another IK component running on the sprite may use the same tip bone and need the attach
        // node, so it stays in that case.
        Component* running = sprite->getComponentByKind(kInverseKinematics);
        if (!running || static_cast<SkeletonIKComponent*>(running)->ikTipBoneName_ != ikTipBoneName_)
            dropTipAttachNode(*sprite);
    }
    if (ikSpriteRef_) ikSpriteRef_->release();
    if (ikTargetNode_) ikTargetNode_->release();
}

Sprite3D* SkeletonIKComponent::getSprite() const {
    return ikSpriteRef_ ? static_cast<Sprite3D*>(ikSpriteRef_->getTarget()) : nullptr;
}

// Marks the task stale without destroying it: update takes a null taskSpriteRef as the order to
// call start.
void SkeletonIKComponent::invalidateTask() {
    if (ikTask_) ikTask_->taskSpriteRef = nullptr;
}

void SkeletonIKComponent::setRootBoneName(const std::string& name) {
    ikRootBoneName_ = name;
    invalidateTask();
}

void SkeletonIKComponent::setTipBoneName(const std::string& name) {
    ikTipBoneName_ = name;
    invalidateTask();
}

void SkeletonIKComponent::setWorldUpVector(Vec3 up) {
    ikWorldUpVector_ = up;
    invalidateTask();
}

void SkeletonIKComponent::dropTipAttachNode(Sprite3D& sprite) const {
    AttachNode* attach = sprite.findAttachNode(ikTipBoneName_);
    if (attach && attach->getChildrenCount() == 0) sprite.removeAttachNode(ikTipBoneName_);
}

void SkeletonIKComponent::setSprite3D(Sprite3D* sprite) {
    // Leaving the old sprite may drop its reference, the last one when nothing else holds us.
    ScopedRetain self(this);
    if (Sprite3D* old = getSprite()) {
        old->removeComponent(this);
        dropTipAttachNode(*old);
    }
    if (ikSpriteRef_) ikSpriteRef_->release();
    ikSpriteRef_ = nullptr;
    if (!sprite) return;
    // Components are looked up by name, so one that already holds this name makes room first.
    if (sprite->getComponent(getName())) sprite->removeComponent(getName());
    sprite->getAttachNode(ikTipBoneName_);
    sprite->addComponent(this);
    ikSpriteRef_ = sprite->getWeakRef();
    ikSpriteRef_->retain();
}

void SkeletonIKComponent::setTarget(Node* node) {
    // Retained before the old node is released, so setting the same node again cannot free it in
    // between.
    if (node) node->retain();
    if (ikTargetNode_) ikTargetNode_->release();
    ikTargetNode_ = node;
    // This transform outlives the node: after a later null target the goal is where the node stood
    // when it was set.
    if (node) ikTargetTransform_ = node->getNodeToWorldTransform();
    invalidateTask();
    if (ikTask_) ikTask_->goalTransform = ikTargetTransform_;
}

Mat4 SkeletonIKComponent::targetTransform() const {
    return ikTargetNode_ ? ikTargetNode_->getNodeToWorldTransform() : ikTargetTransform_;
}

void SkeletonIKComponent::start() {
    ikTask_.reset();
    if (!getSprite()) return;
    ikTask_ = FabrikInverseKinematic::make_task(ikSpriteRef_, ikRootBoneName_, ikTipBoneName_, targetTransform());
    if (!ikTask_) return;
    ikTask_->taskMaxIterations = ikMaxIterations_;
    ikTask_->taskMinDistance = ikMinDistance_;
    ikTask_->taskWorldUp = ikWorldUpVector_;
}

void SkeletonIKComponent::setName(const std::string& name) {
    Sprite3D* sprite = getSprite();
    if (!sprite || sprite->getComponent(getName()) != this) {
        Component::setName(name);
        return;
    }
    // Re-entered under the new name; held so that the removal cannot free it.
    ScopedRetain self(this);
    sprite->removeComponent(this);
    Component::setName(name);
    sprite->addComponent(this);
}

void SkeletonIKComponent::update(float) {
    // A failed make_task leaves ikTask_ null, so the build is tried again on each update.
    if (!ikTask_ || !ikTask_->taskSpriteRef) start();
    Sprite3D* sprite = getSprite();
    if (!ikTask_ || !sprite) return;
    ikTask_->goalTransform = targetTransform();
    FabrikInverseKinematic::solve_chain(*ikTask_, ikBlendWeight_, ikUseMagnet_, ikMagnetPosition_);
    sprite->markSkeletonDirty();
}

}  // namespace engine::Godot

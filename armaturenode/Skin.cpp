/*
 * Places a bone's image by chaining two matrices. setSkinData turns the offset into
 * skinTransform_, updateArmatureTransform puts the bone's transform in front of it, and the quad,
 * box and world transform all read the stored product. That product is only as fresh as the last
 * updateArmatureTransform, which therefore has to run after the bone moves and before any of them
 * is used.
 */
#include "armaturenode/Skin.h"

#include <cmath>
#include <numbers>

#include "armaturenode/Armature.h"
#include "armaturenode/Bone.h"
#include "engine/2d/SpriteFrameCache.h"

namespace armature {

Skin* Skin::create() {
    return engine::makeNode<Skin>([](Skin* skin) { return skin->init(); });
}

Skin::~Skin() {
    for (engine::WeakRef* link : {bone_, armature_})
        if (link) link->release();
}

Skin* Skin::createWithSpriteFrameName(const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return nullptr;
    Skin* skin = engine::makeNode<Skin>([frame](Skin* s) { return s->initWithSpriteFrame(frame); });
    if (skin) skin->displayName_ = name;
    return skin;
}

bool Skin::initWithFile(const std::string& file) {
    if (!Sprite::initWithFile(file)) return false;
    displayName_ = file;
    return true;
}

void Skin::setSkinData(const NodeTransform& data) {
    skinData_ = data;
    constexpr float kDegrees = 180 / std::numbers::pi_v<float>;
    setScaleX(data.scaleX);
    setScaleY(data.scaleY);
    // The data holds radians and the setters take degrees, with the y skew's sign turned: skewX
    // 0.5 and skewY -0.5 both give about 28.65.
    setRotationSkewX(data.skewX * kDegrees);
    setRotationSkewY(-data.skewY * kDegrees);
    setPosition(data.x, data.y);
    // Read back from the setters above, so it must follow them all.
    skinTransform_ = Node::getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::setBone(Bone* bone) {
    engine::assignRetained(bone_, bone ? bone->getWeakRef() : nullptr);
    // Without a bone, or with one that has no armature, the earlier armature link stays.
    if (Armature* armature = bone ? bone->getArmature() : nullptr) engine::assignRetained(armature_, armature->getWeakRef());
}

Bone* Skin::getBone() const { return bone_ ? static_cast<Bone*>(bone_->getTarget()) : nullptr; }

Armature* Skin::getArmature() const { return armature_ ? static_cast<Armature*>(armature_->getTarget()) : nullptr; }

void Skin::updateArmatureTransform() {
    const Bone* bone = getBone();
    nodeTransform_ = bone ? bone->getNodeToArmatureTransform() * skinTransform_ : skinTransform_;
}

void Skin::updateTransform() { placeQuad(nodeTransform_, visible_); }

engine::Mat4 Skin::getSkinNodeToWorldTransform() const {
    const Armature* armature = getArmature();
    return armature ? armature->getNodeToWorldTransform() * nodeTransform_ : nodeTransform_;
}

engine::Rect Skin::getBoundingBox() const {
    const engine::Size size = getContentSize();
    return engine::transformedRectBounds(nodeTransform_, engine::Rect(0, 0, size.width, size.height));
}

}  // namespace armature

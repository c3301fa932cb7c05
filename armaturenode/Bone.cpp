#include "armaturenode/Bone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "armaturenode/Armature.h"
#include "armaturenode/ArmatureAnimation.h"
#include "armaturenode/DisplayFactory.h"
#include "armaturenode/DisplayManager.h"
#include "armaturenode/Tween.h"

namespace armature {

void setPoseMatrix(engine::Mat4& out, const NodeTransform& pose) {
    const float a = pose.scaleX * std::cos(pose.skewY), b = pose.scaleX * std::sin(pose.skewY);
    const float c = -pose.scaleY * std::sin(pose.skewX), d = pose.scaleY * std::cos(pose.skewX);
    const float x = pose.x, y = pose.y;
    float* m = out.m;
    m[0] = a;
    m[1] = b;
    m[2] = m[3] = 0;
    m[4] = c;
    m[5] = d;
    m[6] = m[7] = m[8] = m[9] = 0;
    m[10] = 1;
    m[11] = 0;
    m[12] = x;
    m[13] = y;
    m[14] = 0;
    m[15] = 1;
}

Bone* Bone::create(const std::string& name) {
    return engine::makeNode<Bone>([&name](Bone* bone) { return bone->init(name); });
}

Bone::Bone() = default;

Bone::~Bone() {
    for (Bone* child : childBones_) child->release();
    displayManager_.reset();
    if (childArmature_) childArmature_->release();
}

bool Bone::init(const std::string& name) {
    setName(name);
    tweenData_ = FrameFields();
    tween_ = std::make_unique<Tween>(this);
    displayManager_ = std::make_unique<DisplayManager>(this);
    worldInfo_ = NodeTransform();
    boneData_ = makeData<BoneData>();
    return true;
}

void Bone::setBoneData(BoneData* data) {
    if (!data) return;
    data->retain();
    boneData_ = DataPtr<BoneData>(data);
    setName(data->name);
    _setLocalZOrder(data->transform.zOrder);
    displayManager_->initDisplayList(data);
}

void Bone::setArmature(Armature* armature) {
    armature_ = armature;
    if (armature) {
        tween_->setAnimation(armature->getAnimation());
        dataVersion_ = armature->getArmatureData() ? armature->getArmatureData()->dataVersion : 0;
        armatureParentBone_ = armature->getParentBone();
    } else {
        armatureParentBone_ = nullptr;
    }
}

void Bone::setChildArmature(Armature* armature) {
    if (armature == childArmature_) return;
    if (armature) armature->retain();
    if (!armature && childArmature_) childArmature_->setParentBone(nullptr);
    if (childArmature_) childArmature_->release();
    childArmature_ = armature;
}

void Bone::addChildBone(Bone* child) {
    if (!child || std::find(childBones_.begin(), childBones_.end(), child) != childBones_.end()) return;
    if (childBones_.empty()) childBones_.reserve(4);
    child->retain();
    childBones_.push_back(child);
    child->parentBone_ = this;
    boneTreeChanged();
}

void Bone::removeChildBone(Bone* child, bool recursive) {
    auto it = std::find(childBones_.begin(), childBones_.end(), child);
    if (it == childBones_.end()) return;
    if (recursive)
        while (!child->childBones_.empty()) child->removeChildBone(child->childBones_.back(), true);
    child->parentBone_ = nullptr;
    child->displayManager_->setCurrentDecorativeDisplay(nullptr);
    childBones_.erase(it);
    child->release();
    boneTreeChanged();
}

void Bone::boneTreeChanged() {
    for (Bone* bone = this; bone; bone = bone->parentBone_)
        if (bone->armature_) bone->armature_->markBoneOrderDirty();
}

ColliderDetector* Bone::getColliderDetector() const {
    DecorativeDisplay* current = displayManager_->getCurrentDecorativeDisplay();
    return current ? current->colliderDetector.get() : nullptr;
}

void Bone::addDisplay(engine::Node* node, int index) { displayManager_->addDisplay(node, index); }
void Bone::removeDisplay(int index) { displayManager_->removeDisplay(index); }
void Bone::changeDisplayWithIndex(int index, bool force) { displayManager_->changeDisplayWithIndex(index, force); }
void Bone::changeDisplayWithName(const std::string& name, bool force) {
    displayManager_->changeDisplayWithName(name, force);
}
engine::Node* Bone::getDisplayRenderNode() const { return displayManager_->getDisplayRenderNode(); }

void Bone::setBlendFunc(const engine::SpriteBlendFunc& blend) {
    if (blend.src == blendFunc_.src && blend.dst == blendFunc_.dst) return;
    blendFunc_ = blend;
    blendDirty_ = true;
}

engine::Mat4 Bone::getBoneNodeToWorldTransform() const {
    return armature_ ? armature_->getNodeToWorldTransform() * worldTransform_ : worldTransform_;
}

void Bone::setVisibleRecursively(bool visible) {
    setVisible(visible);
    for (Bone* child : childBones_) child->setVisibleRecursively(visible);
}

bool Bone::isPointInBoneRecursively(float x, float y) const {
    if (displayManager_->containPoint(x, y)) return true;
    return std::any_of(childBones_.begin(), childBones_.end(),
                       [x, y](const Bone* child) { return child->isPointInBoneRecursively(x, y); });
}

void Bone::update(float dt) {
    updateOwn(dt);
    for (Bone* child : childBones_) child->update(dt);
    transformDirty_ = false;
}

void Bone::updateOwn(float dt) {
    transformDirty_ = transformDirty_ || (parentBone_ && parentBone_->transformDirty_);
    if (!transformDirty_ && armatureParentBone_) transformDirty_ = armatureParentBone_->transformDirty_;
    if (transformDirty_) {
        NodeTransform& w = worldInfo_;
        w = tweenData_.transform;
        if (dataVersion_ >= 0.3f) {
            const NodeTransform& b = boneData_->transform;
            w.x += b.x;
            w.y += b.y;
            w.skewX += b.skewX;
            w.skewY += b.skewY;
            w.scaleX += b.scaleX - 1;
            w.scaleY += b.scaleY - 1;
        }
        constexpr float kRadians = std::numbers::pi_v<float> / 180;
        w.scaleX *= getScaleX();
        w.scaleY *= getScaleY();
        w.skewX = (getSkewX() + getRotationSkewX()) * kRadians + w.skewX;
        w.skewY = (getSkewY() - getRotationSkewY()) * kRadians + w.skewY;
        if (parentBone_) {
            const engine::Vec3 p = parentBone_->worldTransform_.transformPoint({w.x, w.y, 0});
            w.x = p.x;
            w.y = p.y;
            w.scaleX *= parentBone_->worldInfo_.scaleX;
            w.scaleY *= parentBone_->worldInfo_.scaleY;
            w.skewX += parentBone_->worldInfo_.skewX;
            w.skewY += parentBone_->worldInfo_.skewY;
        }
        setPosition(w.x, w.y);
        setPoseMatrix(worldTransform_, w);
    }
    DisplayFactory::updateDisplay(this, transformDirty_ || (armature_ && armature_->getArmatureTransformDirty()), dt);
}

void Bone::refreshDisplayNow() {
    const bool dirty = transformDirty_;
    transformDirty_ = true;
    DisplayFactory::updateDisplay(this, true, 0);
    transformDirty_ = dirty;
}

void Bone::updateColor() {
    engine::Node* node = displayManager_->getDisplayRenderNode();
    if (!node) return;
    const NodeTransform& t = tweenData_.transform;
    const engine::Color3B c = getDisplayedColor();
    const engine::Color3B colour(static_cast<std::uint8_t>(c.r * t.r / 255), static_cast<std::uint8_t>(c.g * t.g / 255),
                                 static_cast<std::uint8_t>(c.b * t.b / 255));
    const auto opacity = static_cast<std::uint8_t>(getDisplayedOpacity() * t.a / 255);
    // Each set restarts a cascade over a nested armature: only a changed value is set, so one
    // change makes one cascade however deep the nesting.
    if (node->getColor() != colour) node->setColor(colour);
    if (node->getOpacity() != opacity) node->setOpacity(opacity);
}

}  // namespace armature

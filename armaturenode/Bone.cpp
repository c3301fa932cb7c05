#include "armaturenode/Bone.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "armaturenode/Armature.h"
#include "armaturenode/ArmatureAnimation.h"
#include "armaturenode/DisplayFactory.h"
#include "armaturenode/DisplayManager.h"
#include "armaturenode/Tween.h"

namespace armature {

namespace {

// Stores the entries a pose sets in place: the others keep the identity's values, and a
// matrix built aside and copied whole waits on its separate stores.
void storePoseMatrix(engine::Mat4& out, float a, float b, float c, float d, float x, float y) {
    float* m = out.m;
    m[0] = a;
    m[1] = b;
    m[4] = c;
    m[5] = d;
    m[12] = x;
    m[13] = y;
}

}  // namespace

Bone* Bone::create(const std::string& name) {
    return engine::makeNode<Bone>([&name](Bone* bone) { return bone->init(name); });
}

Bone::Bone() = default;

Bone::~Bone() {
    // A child the armature still holds outlives its removed parent: it keeps no link to it.
    for (Bone* child : childBones_) {
        if (child->parentBone_ == this) child->parentBone_ = nullptr;
        child->release();
    }
    displayManager_.reset();
    if (childArmature_) childArmature_->release();
}

bool Bone::init(const std::string& name) {
    setName(name);
    tweenData_ = FrameFields();
    tween_ = Tween(this);
    tweenCold_ = TweenColdState();
    displayManager_ = std::make_unique<DisplayManager>(this);
    hasDisplays_ = false;
    worldPose_ = WorldPose();
    worldCopy_ = NodeTransform();
    tweenDataWritten_ = false;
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
        tween_.setAnimation(armature->getAnimation());
        dataVersion_ = armature->getArmatureData() ? armature->getArmatureData()->dataVersion : 0;
        addsSetup_ = dataVersion_ >= 0.3f;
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

NodeTransform Bone::getWorldInfo() const {
    NodeTransform w = worldCopy_;
    w.x = poseMatrix_.x, w.y = poseMatrix_.y;
    w.skewX = worldPose_.skewX, w.skewY = worldPose_.skewY;
    w.scaleX = worldPose_.scaleX, w.scaleY = worldPose_.scaleY;
    return w;
}

engine::Mat4 Bone::getBoneNodeToWorldTransform() const {
    const engine::Mat4& own = getNodeToArmatureTransform();
    return armature_ ? armature_->getNodeToWorldTransform() * own : own;
}

void Bone::refreshWorldTransform() const {
    const PoseMatrix& p = poseMatrix_;
    storePoseMatrix(worldTransform_, p.a, p.b, p.c, p.d, p.x, p.y);
    worldTransformStale_ = false;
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

[[gnu::always_inline]] inline void Bone::updateOwn(float dt) {
    transformDirty_ = transformDirty_ || (parentBone_ && parentBone_->transformDirty_);
    if (!transformDirty_ && armatureParentBone_) transformDirty_ = armatureParentBone_->transformDirty_;
    if (transformDirty_) {
        // Worked in locals and stored once: stores through the pose would make every later read
        // of the setup, the node and the parent load again. The skews come first and their sine
        // and cosine next, so that the call holds nothing else the pass has worked out: the rest
        // is read after it rather than saved around it.
        const NodeTransform& pose = tweenData_.transform;
        const NodeTransform* setup = addsSetup_ ? &boneData_->transform : nullptr;
        const Bone* parent = parentBone_;
        constexpr float kRadians = std::numbers::pi_v<float> / 180;
        float skewX = pose.skewX, skewY = pose.skewY;
        if (setup) {
            skewX += setup->skewX;
            skewY += setup->skewY;
        }
        skewX = (getSkewX() + getRotationSkewX()) * kRadians + skewX;
        skewY = (getSkewY() - getRotationSkewY()) * kRadians + skewY;
        if (parent) {
            skewX += parent->worldPose_.skewX;
            skewY += parent->worldPose_.skewY;
        }
        // Scales and skews (radians) about the origin, then the position. A bone that turns
        // without shearing has its skews alike bit for bit: one sine and cosine serve both.
        const float cosY = std::cos(skewY), sinY = std::sin(skewY);
        float cosX = cosY, sinX = sinY;
        if (std::bit_cast<std::uint32_t>(skewX) != std::bit_cast<std::uint32_t>(skewY)) {
            cosX = std::cos(skewX);
            sinX = std::sin(skewX);
        }
        float x = pose.x, y = pose.y, scaleX = pose.scaleX, scaleY = pose.scaleY;
        if (setup) {
            x += setup->x;
            y += setup->y;
            scaleX += setup->scaleX - 1;
            scaleY += setup->scaleY - 1;
        }
        scaleX *= getScaleX();
        scaleY *= getScaleY();
        if (parent) {
            // The parent's matrix times (x, y, 0, 1) term by term: the zero z term turns a sum of
            // -0 into +0 before the position is added, as the whole product did.
            const PoseMatrix& m = parent->poseMatrix_;
            const float px = m.a * x + m.c * y + 0.f + m.x;
            y = m.b * x + m.d * y + 0.f + m.y;
            x = px;
            scaleX *= parent->worldPose_.scaleX;
            scaleY *= parent->worldPose_.scaleY;
        }
        worldPose_ = {skewX, skewY, scaleX, scaleY};
        // The tween data's other fields change only when it is handed out or its colour eased.
        if (tweenDataWritten_) {
            worldCopy_ = pose;
            tweenDataWritten_ = false;
        }
        const float a = scaleX * cosY, b = scaleX * sinY;
        const float c = -scaleY * sinX, d = scaleY * cosX;
        poseMatrix_ = {a, b, c, d, x, y};
        worldTransformStale_ = !hasDisplays_;
        if (hasDisplays_) storePoseMatrix(worldTransform_, a, b, c, d, x, y);
        setPosition(x, y);
    }
    // A bone showing nothing has nothing to place.
    if (hasDisplays_ && displayManager_->getDisplayRenderNode())
        DisplayFactory::updateDisplay(this, transformDirty_ || (armature_ && armature_->getArmatureTransformDirty()), dt);
}

void Bone::update(float dt) {
    updateOwn(dt);
    for (Bone* child : childBones_) child->update(dt);
    transformDirty_ = false;
}

// A bone's children read its dirty mark, so each mark is cleared when the last bone of its
// subtree is done, as the recursive walk would. Here, beside updateOwn, the pass takes it inline.
void Bone::updateInOrder(const std::vector<OrderSlot>& order, float dt) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i].bone->updateOwn(dt);
        int done = static_cast<int>(i);
        for (int n = order[i].closes; n > 0; --n, done = order[static_cast<std::size_t>(done)].parent)
            order[static_cast<std::size_t>(done)].bone->transformDirty_ = false;
    }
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

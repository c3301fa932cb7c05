/*
 * Builds a tree of bones from named data, drives it with an animation and draws what the bones
 * show. init creates the bones, parents first, and poses them from the first key frames of the
 * first movement. update advances the animation and then the bones, in a cached
 * parent-before-child order that is rebuilt after the tree changes. visit refreshes the cached
 * box, culls against the visiting camera and passes the verdict to draw, which sends bones to
 * drawBone and visits other children itself. The name map and the top-bone list hold separate
 * references, so code that adds, moves or removes a bone must keep both balanced.
 */
#include "armaturenode/Armature.h"

#include <algorithm>

#include "armature/ArmatureDataManager.h"
#include "armaturenode/ArmatureAnimation.h"
#include "armaturenode/Bone.h"
#include "armaturenode/DisplayManager.h"
#include "armaturenode/Skin.h"
#include "armaturenode/Tween.h"
#include "engine/2d/Camera.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"

namespace armature {
namespace {

constexpr const char* kEmptyName = "new_armature";
constexpr std::uint32_t kViewFlags = engine::visit_flag::kInsideView | engine::visit_flag::kOutsideView;

bool isDefaultBlend(const engine::SpriteBlendFunc& b) { return b.src == 1 && b.dst == 771; }

// A bone's own blending wins; the default pair takes the armature's, which without
// premultiplied alpha becomes straight alpha blending.
engine::SpriteBlendFunc blendFor(const Bone* bone, const engine::SpriteBlendFunc& armature,
                                 const engine::Texture2D* texture) {
    if (!isDefaultBlend(bone->getBlendFunc())) return bone->getBlendFunc();
    // Reached with a default bone pair, so {770, 771} needs both pairs at their default. Without a
    // texture the armature's pair stands.
    if (isDefaultBlend(armature) && texture && !texture->hasPremultipliedAlpha()) return {770, 771};
    return armature;
}

void setBlendIfChanged(engine::Sprite* sprite, const engine::SpriteBlendFunc& blend) {
    const engine::SpriteBlendFunc& now = sprite->getBlendFunc();
    if (now.src != blend.src || now.dst != blend.dst) sprite->setBlendFunc(blend);
}

// Climbs from a bone to its armature's parent bone and so on. A null bone gives 0 and a bone of an
// outermost armature gives 1, so the limit of 16 allows 16 armatures in one chain, the outermost
// included.
int nestingDepth(const Bone* parentBone) {
    int depth = 0;
    for (const Bone* bone = parentBone; bone; bone = bone->getArmature() ? bone->getArmature()->getParentBone() : nullptr)
        ++depth;
    return depth;
}

}  // namespace

Armature* Armature::create(const std::string& name) {
    return engine::makeNode<Armature>([&name](Armature* a) { return a->init(name); });
}

Armature* Armature::create(const std::string& name, Bone* parentBone) {
    if (nestingDepth(parentBone) >= kMaxArmatureNesting) {
        engine::logError("Armature \"%s\" nests deeper than %d armatures: its display stays empty", name.c_str(),
                         kMaxArmatureNesting);
        return nullptr;
    }
    return engine::makeNode<Armature>([&name, parentBone](Armature* a) { return a->init(name, parentBone); });
}

Armature::Armature() = default;

Armature::~Armature() {
    // The animation goes first, while the bones it works on are still held by the containers
    // below.
    animation_.reset();
    for (auto& [name, bone] : bones_) bone->release();
    // A top bone is also in bones_, with a reference for each container, so both loops must run.
    for (Bone* bone : topBones_) bone->release();
    if (customEffect_) customEffect_->release();
}

bool Armature::init(const std::string& name, Bone* parentBone) {
    // Stored before the bones are made, because each bone takes the parent bone from the armature
    // when setArmature is called.
    parentBone_ = parentBone;
    return init(name);
}

// Can run again on a used armature: children, animation and both bone containers are emptied
// before anything is built. The animation must exist before the data is looked up, since both
// branches hand it their animation data.
bool Armature::init(const std::string& name) {
    removeAllChildren();
    animation_ = std::make_unique<ArmatureAnimation>(this);
    for (auto& [boneName, bone] : bones_) bone->release();
    bones_.clear();
    for (Bone* bone : topBones_) bone->release();
    topBones_.clear();
    boneOrderDirty_ = true;
    blendFunc_ = {1, 771};
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (name.empty()) {
        setName(kEmptyName);
        auto data = makeData<ArmatureData>();
        data->name = kEmptyName;
        manager->addArmatureData(kEmptyName, data.get(), "");
        setArmatureData(data.get());
        auto animation = makeData<AnimationData>();
        animation->name = kEmptyName;
        manager->addAnimationData(kEmptyName, animation.get(), "");
        animation_->setAnimationData(animation.get());
    } else {
        ArmatureData* data = manager->getArmatureData(name);
        // An unknown name fails here, with the bone containers already empty.
        if (!data) return false;
        setName(name);
        setArmatureData(data);
        AnimationData* animation = manager->getAnimationData(name);
        animation_->setAnimationData(animation);
        const MovementData* first = nullptr;
        // Without animation data, or with a first movement name that has no entry, first stays
        // null and the bones are created but not posed.
        if (animation && !animation->movementNames.empty()) {
            auto found = animation->movementDataDic.find(animation->movementNames.front());
            if (found != animation->movementDataDic.end()) first = found->second.get();
        }
        for (const auto& [boneName, boneData] : data->boneDataDic) {
            // The bone may already exist, made earlier as the parent of another one. It still gets
            // its pose here, on its own turn through the map.
            Bone* bone = createBone(boneName);
            if (!bone || !first) continue;
            auto track = first->movBoneDataDic.find(boneName);
            if (track == first->movBoneDataDic.end() || track->second->frameList.empty()) continue;
            const FrameData& pose = *track->second->frameList.front();
            // Copies just the FrameFields part of the key frame into the bone's tween state, so
            // the shared movement data is not touched by later tweening.
            bone->getTweenData() = static_cast<const FrameFields&>(pose);
            bone->changeDisplayWithIndex(pose.displayIndex, false);
        }
        // A zero step places the bones from the poses just copied. The box is measured after that,
        // since it depends on where the displays ended up.
        update(0);
        updateOffsetPoint();
    }
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// Needs armatureData_ to be set. Creates missing ancestors first by recursion: asking for a hand
// whose parent is an arm makes the arm, then hangs the hand under it. A parent name without bone
// data makes the bone a top bone.
Bone* Armature::createBone(const std::string& name) {
    if (Bone* existing = getBone(name)) return existing;
    auto found = armatureData_->boneDataDic.find(name);
    if (found == armatureData_->boneDataDic.end()) return nullptr;
    BoneData* data = found->second.get();
    Bone* bone = Bone::create(name);
    if (!data->parentName.empty() && createBone(data->parentName))
        addBone(bone, data->parentName);
    else
        addBone(bone, "");
    bone->setBoneData(data);
    // The display index starts at -1; init then changes it for bones that have a key frame in the
    // first movement.
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    return bone;
}

Bone* Armature::getBone(const std::string& name) const {
    auto found = bones_.find(name);
    return found == bones_.end() ? nullptr : found->second;
}

// The bone gains a reference for its place in bones_, and another if it becomes a top bone. An
// unknown parent name is treated like an empty one. The bone also becomes a direct child node of
// the armature, whatever its parent bone, because draw finds bones in children_.
void Armature::addBone(Bone* bone, const std::string& parentName) {
    if (!bone) return;
    boneOrderDirty_ = true;
    Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
    if (parent) {
        parent->addChildBone(bone);
    } else if (std::find(topBones_.begin(), topBones_.end(), bone) == topBones_.end()) {
        bone->retain();
        topBones_.push_back(bone);
    }
    bone->setArmature(this);
    Bone*& slot = bones_[bone->getName()];
    // Adding the same bone again takes no second reference. For a different bone, the new one is
    // retained before the old one is let go.
    if (slot != bone) {
        bone->retain();
        if (slot) slot->release();
        slot = bone;
    }
    if (bone->getParent() != this) addChild(bone);
}

void Armature::removeBone(Bone* bone, bool recursive) {
    if (!bone) return;
    boneOrderDirty_ = true;
    // Keeps the bone alive to the end of the method, as the releases below may drop the last other
    // references.
    bone->retain();
    animation_->removeTween(bone->getTween());
    bone->setArmature(nullptr);
    if (Bone* parent = bone->getParentBone()) parent->removeChildBone(bone, recursive);
    auto top = std::find(topBones_.begin(), topBones_.end(), bone);
    if (top != topBones_.end()) {
        topBones_.erase(top);
        bone->release();
    }
    auto named = bones_.find(bone->getName());
    // The name may by now belong to another bone, whose entry must stay.
    if (named != bones_.end() && named->second == bone) {
        bones_.erase(named);
        bone->release();
    }
    removeChild(bone, true);
    bone->release();
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName) {
    if (!bone) return;
    boneOrderDirty_ = true;
    // Leaving the old parent or the top list may drop a reference, so this one bridges the gap
    // until the new place holds the bone. Its entry in bones_ and its place among the child nodes
    // do not change.
    bone->retain();
    if (Bone* parent = bone->getParentBone()) {
        parent->removeChildBone(bone, false);
    } else if (auto top = std::find(topBones_.begin(), topBones_.end(), bone); top != topBones_.end()) {
        topBones_.erase(top);
        bone->release();
    }
    Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
    // A bone named as its own parent becomes a top bone instead of forming a loop.
    if (parent && parent != bone) {
        parent->addChildBone(bone);
    } else {
        bone->retain();
        topBones_.push_back(bone);
    }
    bone->release();
}

Bone* Armature::getBoneAtPoint(float x, float y) const {
    // Bones are drawn in child order, so searching from the back finds the one drawn last first.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* bone = dynamic_cast<Bone*>(*it);
        if (bone && bone->isVisible() && bone->getDisplayManager()->containPoint(x, y)) return bone;
    }
    return nullptr;
}

void Armature::setParentBone(Bone* bone) {
    parentBone_ = bone;
    for (auto& [name, child] : bones_) child->setArmature(this);
}

// The display type is checked before the cast, so nested armatures and plain sprite slots are
// passed over.
template <class Action>
void Armature::forEachEffectNode(Action action) const {
    for (engine::Node* child : children_) {
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone) continue;
        const int type = bone->getDisplayManager()->getDisplayRenderNodeType();
        if (type != CS_DISPLAY_SPRITE && type != CS_DISPLAY_SHADER_SPRITE_SLOT) continue;
        if (auto* sprite = dynamic_cast<engine::ShaderSprite*>(bone->getDisplayRenderNode())) action(sprite);
    }
}

void Armature::setLight(int level) {
    // Displays are touched only on a change, but lightSet_ is set either way. light_ starts at 8,
    // so setLight(8) on a new armature sends nothing, yet makes light the choice for displays
    // shown later.
    if (level != light_) {
        light_ = level;
        forEachEffectNode([level](engine::ShaderSprite* sprite) { sprite->setLight(level); });
    }
    lightSet_ = true;
}

void Armature::setHSL(bool enabled, int hue, int saturation, int lightness) {
    // While HSL stays off, new numbers count as no change and are not stored.
    const bool changed = enabled != hslEnabled_ ||
                         (enabled && (hue != hue_ || saturation != saturation_ || lightness != lightness_));
    hslEnabled_ = enabled;
    if (!changed) return;
    hue_ = hue;
    saturation_ = saturation;
    lightness_ = lightness;
    forEachEffectNode([=](engine::ShaderSprite* sprite) { sprite->setHSL(enabled, hue, saturation, lightness); });
}

void Armature::setCustomEffect(bool enabled, engine::Ref* effect, bool batchDraw) {
    if (enabled && effect) {
        if (effect == customEffect_) return;
        auto* state = dynamic_cast<engine::ShaderState*>(effect);
        forEachEffectNode([=](engine::ShaderSprite* sprite) { sprite->setCustomEffect(state, batchDraw); });
        // The new effect is retained before the old one is released. A call with enabled false or
        // a null effect goes on to the clearing code below.
        effect->retain();
        if (customEffect_) customEffect_->release();
        customEffect_ = effect;
        customEffectBatch_ = batchDraw;
        return;
    }
    if (!customEffect_) return;
    forEachEffectNode([](engine::ShaderSprite* sprite) { sprite->setCustomEffect(nullptr, false); });
    customEffect_->release();
    customEffect_ = nullptr;
    customEffectBatch_ = false;
}

void Armature::applyColorEffect(engine::ShaderSprite* sprite) const {
    if (lightSet_)
        sprite->setLight(light_);
    else if (hslEnabled_)
        sprite->setHSL(true, hue_, saturation_, lightness_);
    else if (customEffect_)
        sprite->setCustomEffect(dynamic_cast<engine::ShaderState*>(customEffect_), customEffectBatch_);
    else
        sprite->resetMaterialObj();
}

// Joins the boxes of visible bones that have a display. Boxes (0, 0, 10, 10) and (-5, 5, 10, 20)
// give origin (-5, 0) and size 15 by 25. With nothing to join, the box is empty.
void Armature::updateOffsetPoint() {
    engine::Rect box;
    bool first = true;
    for (engine::Node* child : children_) {
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone || !bone->isVisible() || !bone->getDisplayRenderNode()) continue;
        const engine::Rect r = bone->getDisplayManager()->getBoundingBox();
        // An empty box would otherwise stretch the result towards its origin.
        if (r.size.width == 0 && r.size.height == 0) continue;
        if (first) {
            box = r;
            first = false;
            continue;
        }
        const float minX = std::min(box.getMinX(), r.getMinX()), minY = std::min(box.getMinY(), r.getMinY());
        const float maxX = std::max(box.getMaxX(), r.getMaxX()), maxY = std::max(box.getMaxY(), r.getMaxY());
        box = engine::Rect(minX, minY, maxX - minX, maxY - minY);
    }
    boundingBox_ = box;
    applyBoundingBox();
    boundingBoxDirty_ = false;
}

// Turns the box's origin into an anchor. An origin of (-20, -10) with size 100 by 50 gives anchor
// (0.2, 0.2) and a real anchor of (20, 10) points, while the anchor used by the node's own
// transform stays zero.
void Armature::applyBoundingBox() {
    Node::setContentSize(boundingBox_.size);
    transformState_.anchorPointInPoints = {0, 0};  // the origin stays on the position
    const float w = boundingBox_.size.width, h = boundingBox_.size.height;
    // Avoids dividing by zero; the previous anchor is kept.
    if (w == 0 || h == 0) return;
    const engine::Vec2 anchor(-boundingBox_.origin.x / w, -boundingBox_.origin.y / h);
    if (anchor == anchorPoint_) return;
    Node::setAnchorPoint(anchor);
    transformState_.anchorPointInPoints = {0, 0};
    realAnchorPointInPoints_ = {w * anchor.x, h * anchor.y};
    markTransformDirty();
}

engine::Rect Armature::getBoundingBox() const {
    // The refresh must come before the transform is read, as a new anchor marks it dirty.
    if (boundingBoxDirty_) const_cast<Armature*>(this)->updateOffsetPoint();
    return engine::transformedRectBounds(getNodeToParentTransform(), boundingBox_);
}

engine::Size Armature::getContentSize() const {
    if (boundingBoxDirty_) const_cast<Armature*>(this)->updateOffsetPoint();
    return contentSize_;
}

const engine::Mat4& Armature::getNodeToParentTransform() const {
    // Prepares a second transform that includes the real anchor, which culling uses; the one
    // returned has a zero anchor. This is done before the base call, while transformDirty_ still
    // tells that something changed.
    if (transformDirty_) {
        armatureTransformDirty_ = true;
        engine::NodeTransformState anchored = transformState_;
        anchored.anchorPointInPoints = realAnchorPointInPoints_;
        anchoredTransform_ = engine::computeNodeToParentTransform(anchored);
        if (useAdditionalTransform_ && additionalTransform_) anchoredTransform_ = anchoredTransform_ * *additionalTransform_;
    }
    return Node::getNodeToParentTransform();
}

// Bones stand for the nodes they display, and a bone without a display is skipped. Children that
// are not bones are reached only when otherChildren is true.
template <class Call>
static void forEachDisplayOrChild(const std::vector<engine::Node*>& children, bool otherChildren, Call call) {
    for (engine::Node* child : children) {
        if (auto* bone = dynamic_cast<Bone*>(child)) {
            if (engine::Node* node = bone->getDisplayRenderNode()) call(node);
        } else if (otherChildren) {
            call(child);
        }
    }
}

void Armature::setGlobalZOrder(float z) {
    if (z == globalZOrder_) return;
    Node::setGlobalZOrder(z);
    forEachDisplayOrChild(children_, true, [z](engine::Node* node) { node->setGlobalZOrder(z); });
}

void Armature::setPositionZ(float z) {
    if (z == getPositionZ()) return;
    Node::setPositionZ(z);
    forEachDisplayOrChild(children_, true, [z](engine::Node* node) { node->setPositionZ(z); });
}

void Armature::setSecondDrawOrder(int order) {
    Node::setSecondDrawOrder(order);
    forEachDisplayOrChild(children_, false, [order](engine::Node* node) { node->setSecondDrawOrder(order); });
}

void Armature::setDrawOrderKey(std::uint32_t key, bool) {
    drawOrderKey_ = key;
    forEachDisplayOrChild(children_, true, [key](engine::Node* node) { node->setDrawOrderKey(key, true); });
}

void Armature::setCameraMask(std::uint16_t mask, bool applyChildren) {
    // Passing false leaves the spreading to the code below: display nodes get the mask in either
    // case, other children only with applyChildren.
    Node::setCameraMask(mask, false);
    forEachDisplayOrChild(children_, false, [=](engine::Node* node) { node->setCameraMask(mask, applyChildren); });
    if (!applyChildren) return;
    for (engine::Node* child : children_)
        if (!dynamic_cast<Bone*>(child)) child->setCameraMask(mask, true);
}

void Armature::update(float dt) {
    // The animation moves on before the bones, so the bones work from this frame's state. The
    // dirty flag is cleared last, so it can still be read during the bone pass.
    animation_->update(dt);
    updateBones(dt);
    armatureTransformDirty_ = false;
}

// Writes the tree depth first, each bone with its parent's slot, -1 for a top bone. For A with
// children B and D, and C under B, the order is A, B, C, D with parents -1, 0, 1, 0. closes counts
// the subtrees ending at a slot: 0, 0, 2, 2.
void Armature::appendBoneOrder(Bone* bone, int parent) {
    const auto slot = static_cast<int>(boneOrder_.size());
    boneOrder_.push_back({bone, parent, 0});
    for (Bone* child : bone->getChildBones()) appendBoneOrder(child, slot);
    // The subtree ends with the last bone appended.
    ++boneOrder_.back().closes;
}

void Armature::updateBones(float dt) {
    if (boneOrderDirty_) {
        boneOrder_.clear();
        for (Bone* bone : topBones_) appendBoneOrder(bone, -1);
        boneOrderDirty_ = false;
    }
    Bone::updateInOrder(boneOrder_, dt);
}

void Armature::visit(const engine::Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!visible_) return;
    // Comes before the flags are worked out, because a new box can change the anchor and mark the
    // transform dirty.
    if (boundingBoxDirty_) updateOffsetPoint();
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera()) {
        if (flags & engine::visit_flag::kDirtyMask) missedTransformChange_ = true;
        return;
    }
    updateVisitFlags(true, flags);
    if (engine::Camera* camera = engine::Camera::getVisitingCamera()) {
        // A verdict from the parent wins. Otherwise the test is repeated only after a transform or
        // camera change, and in between the last result stands.
        if (flags & kViewFlags) {
            inCameraView_ = (flags & engine::visit_flag::kInsideView) != 0;
        } else if (flags & (engine::visit_flag::kDirtyMask | engine::visit_flag::kCameraChanged)) {
            // The size alone does not say where the box lies, so the transform with the real
            // anchor is needed to move the rectangle to the box's origin.
            cullingTransform_ = parentTransform * anchoredTransform_;
            inCameraView_ = camera->isRectVisible(cullingTransform_, contentSize_);
        }
    }
    engine::Director* director = engine::Director::getInstance();
    director->pushMatrix(engine::MatrixStack::ModelView, engine::toDirectorMatrix(modelViewTransform_));
    sortAllChildren();
    // Replaces the parent's view flags by exactly one verdict, which drawBone and nested armatures
    // rely on.
    const std::uint32_t drawFlags =
        (flags & ~kViewFlags) | (inCameraView_ ? engine::visit_flag::kInsideView : engine::visit_flag::kOutsideView);
    draw(modelViewTransform_, drawFlags);
    director->popMatrix(engine::MatrixStack::ModelView);
}

void Armature::drawBone(Bone* bone, const engine::Mat4& transform, std::uint32_t flags) {
    if (!bone->isVisible() || (flags & engine::visit_flag::kOutsideView)) return;
    engine::Node* node = bone->getDisplayRenderNode();
    if (!node) return;
    switch (bone->getDisplayManager()->getDisplayRenderNodeType()) {
    case CS_DISPLAY_SPRITE:
    case CS_DISPLAY_SPRITE_SLOT:
    case CS_DISPLAY_SHADER_SPRITE_SLOT: {
        auto* sprite = static_cast<engine::Sprite*>(node);
        if (auto* skin = dynamic_cast<Skin*>(sprite))
            skin->updateTransform();
        else
            sprite->updateQuadFromBoneTransform();
        setBlendIfChanged(sprite, blendFor(bone, blendFunc_, sprite->getTexture()));
        // Passes the armature's movement on to the sprite, whose own transform may not have
        // changed.
        if (flags & engine::visit_flag::kDirtyMask) sprite->setTransformChanged(true);
        sprite->draw(transform, flags);
        break;
    }
    case CS_DISPLAY_ARMATURE: {
        auto* nested = static_cast<Armature*>(node);
        const Bone* parentBone = nested->getParentBone();
        // The chain runs from this armature to the parent bone and then to the nested armature.
        // Calling draw directly skips the nested visit, so its own culling is not run and this
        // armature's verdict applies.
        const engine::Mat4 t = parentBone ? transform * parentBone->getNodeToArmatureTransform() * nested->getNodeToParentTransform()
                                          : nested->getNodeToParentTransform();
        nested->draw(t, flags);
        break;
    }
    default:
        // Other nodes go through their own visit, so their mask is first matched to this
        // armature's.
        if (node->getCameraMask() != cameraMask_) node->setCameraMask(cameraMask_, true);
        node->visit(transform, flags);
        break;
    }
}

void Armature::draw(const engine::Mat4& transform, std::uint32_t flags) {
    // Children with a negative local Z are visited at their place among the bones; the others wait
    // here until the bones are drawn. Each waiting child is retained, so it still exists at its
    // turn even if drawing removes it from the armature.
    std::vector<engine::Node*> later;
    for (engine::Node* child : children_) {
        if (auto* bone = dynamic_cast<Bone*>(child)) {
            drawBone(bone, transform, flags);
            continue;
        }
        if (child->getCameraMask() != cameraMask_) child->setCameraMask(cameraMask_, true);
        if (child->getLocalZOrder() < 0) {
            child->visit(transform, flags & ~kViewFlags);
        } else {
            child->retain();
            later.push_back(child);
        }
    }
    for (engine::Node* child : later) {
        child->visit(transform, flags);
        child->release();
    }
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit() {
    Node::onExit();
    // Only the updates stop here; the animation is left as it is, and onEnter schedules it again.
    unscheduleUpdate();
}

void Armature::onExitAndCleanup() {
    // Unlike onExit, this also stops the animation, before the base class cleans up.
    animation_->stop();
    unscheduleUpdate();
    Node::onExitAndCleanup();
}

void Armature::destroy() {
    animation_->stop();
    unscheduleUpdate();
    Node::destroy();
}

}  // namespace armature

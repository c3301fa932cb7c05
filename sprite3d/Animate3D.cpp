/*
 * Plays a clip by sampling its curves at each action step and writing the results to the target's
 * bones, child nodes and blend shapes. Initialisation turns the requested seconds into fractions
 * of the clip, and starting on a target works out which curve drives which bone or node. Each
 * update then maps the action's progress to a clip fraction and applies the bound curves. The
 * bindings are a cache of pointers into the clip's curves, so update first checks that the target
 * and its skeleton are still the ones they were made for.
 */
#include "sprite3d/Animate3D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/3d/Bone3D.h"
#include "engine/3d/Mesh.h"
#include "engine/base/Configuration.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3D.h"

namespace engine {

namespace {

// Blend-shape values are percent; weights this small are dropped.
constexpr float kMinBlendShapeValue = 0.01f;

// Searches depth first, a bone before its children, so the first match in that order wins if a
// name repeats.
Bone3D* findBoneInSubtree(Bone3D* bone, const std::string& name) {
    if (!bone) return nullptr;
    if (bone->getName() == name) return bone;
    for (int i = 0; i < bone->getChildBoneCount(); ++i)
        if (Bone3D* found = findBoneInSubtree(bone->getChildBoneByIndex(i), name)) return found;
    return nullptr;
}

Bone3D* findBoneInSkeleton(const Skeleton3D& skeleton, const std::string& name) {
    for (int i = 0; i < skeleton.getRootCount(); ++i)
        if (Bone3D* found = findBoneInSubtree(skeleton.getRootBone(i), name)) return found;
    return nullptr;
}

}  // namespace

Animate3D* Animate3D::create(Animation3D* clip) {
    if (!clip) return nullptr;
    auto* action = autoreleased<Animate3D>();
    action->initWithAnimation(clip);
    return action;
}

Animate3D* Animate3D::create(Animation3D* clip, float fromTime, float duration) {
    if (!clip) return nullptr;
    auto* action = autoreleased<Animate3D>();
    action->initWithAnimation(clip, fromTime, duration);
    return action;
}

Animate3D* Animate3D::createWithFrames(Animation3D* clip, int startFrame, int endFrame, float frameRate) {
    // The negated comparison also refuses a NaN rate; an infinite one would make each frame zero
    // seconds long.
    if (!clip || !(frameRate > 0) || std::isinf(frameRate)) return nullptr;
    // At 30 frames per second, frames 15 to 45 give a start of 0.5 s and a duration of 1 s.
    const float frame = 1 / frameRate;
    const float from = frame * static_cast<float>(startFrame);
    float duration = frame * static_cast<float>(endFrame - startFrame);
    if (endFrame < 0) {
        duration = clip->getDuration() - from;
        if (!(duration > 0)) duration = 0;
    }
    auto* action = autoreleased<Animate3D>();
    action->frameRate_ = frameRate;
    action->initWithAnimation(clip, from, duration);
    return action;
}

Animate3D::Animate3D() : ActionInterval(0) {}

Animate3D::~Animate3D() {
    // The bindings point at curves the clip owns, so they go before the clip's reference does.
    clearBindings();
    if (animation_) animation_->release();
}

void Animate3D::initWithAnimation(Animation3D* clip) {
    initWithAnimation(clip, 0, clip ? clip->getDuration() : 0);
}

void Animate3D::initWithAnimation(Animation3D* clip, float fromTime, float duration) {
    if (!clip) return;
    // Retained before the old clip is released, so passing the clip already held cannot free it in
    // between.
    clip->retain();
    if (animation_) animation_->release();
    animation_ = clip;
    const float clipDuration = clip->getDuration();
    if (clipDuration > 0) {
        // Cut at the clip's end; a start past it leaves nothing to play, not a negative length.
        if (duration > clipDuration - fromTime) duration = std::max(clipDuration - fromTime, 0.0f);
        // A 4 s clip played from 1 s for 2 s gives start_ 0.25 and last_ 0.5, the same scale as
        // the curves' key times.
        start_ = fromTime / clipDuration;
        last_ = duration / clipDuration;
    } else {
        // Nothing to divide by: one pose at time 0.
        start_ = 0, last_ = 0, duration = 0;
    }
    duration_ = duration;
    originInterval_ = duration;
    const int quality = Configuration::getInstance()->getAnimate3DQuality();
    // Quality 2 interpolates and 1 snaps to the nearer key. Other values leave the modes as they
    // were, and 0 makes update do nothing.
    if (quality == 2) {
        translateEvaluate_ = scaleEvaluate_ = EvaluateType::Linear;
        rotateEvaluate_ = EvaluateType::QuatSlerp;
    } else if (quality == 1) {
        translateEvaluate_ = rotateEvaluate_ = scaleEvaluate_ = EvaluateType::Nearest;
    }
    quality_ = quality;
}

void Animate3D::setSpeed(float speed) {
    absSpeed_ = std::fabs(speed);
    playReverse_ = speed < 0;
    // Divides the stored length at speed 1, not the current duration, so repeated calls do not
    // compound: 2 s at speed -4 becomes 0.5 s, and setting 1 afterwards gives 2 s again.
    duration_ = originInterval_ / absSpeed_;
}

void Animate3D::setWeight(float weight) { weight_ = std::fabs(weight); }

Animate3D* Animate3D::clone() const {
    auto* copy = autoreleased<Animate3D>();
    // This sets up the whole clip; the assignments after it must follow, because they replace that
    // range and duration with this action's own.
    copy->initWithAnimation(animation_);
    copy->absSpeed_ = absSpeed_;
    copy->elapsed_ = elapsed_;
    copy->start_ = start_;
    copy->last_ = last_;
    copy->playReverse_ = playReverse_;
    copy->duration_ = duration_;
    copy->originInterval_ = originInterval_;
    return copy;
}

Animate3D* Animate3D::reverse() const {
    Animate3D* reversed = clone();
    reversed->playReverse_ = !playReverse_;
    return reversed;
}

void Animate3D::startWithTarget(Node* target) {
    // Compared before the base call sets target_; afterwards the two would be equal.
    const bool needRebind = target != target_;
    ActionInterval::startWithTarget(target);
    // The first step already advances.
    firstTick_ = false;
    // A restart on the same target keeps its bindings, and update still notices a changed
    // skeleton.
    if (needRebind) bindTarget();
}

void Animate3D::clearBindings() {
    boneCurves_.clear();
    nodeCurves_.clear();
    blendShapeCurves_.clear();
    if (boundSkeleton_) boundSkeleton_->release();
    boundSkeleton_ = nullptr;
    boundTarget_ = nullptr;
    boundSprite_ = nullptr;
}

// The target itself is matched before its descendants. A name found nowhere binds nothing, so that
// curve has no effect.
void Animate3D::bindNodeCurve(const std::string& name, const Animation3D::Curve& curve) {
    Node* node = target_->getName() == name ? target_ : target_->getChildByNameRecursive(name);
    if (node) nodeCurves_.set(node->getWeakRef(), &curve);
}

void Animate3D::bindTarget() {
    clearBindings();
    if (!target_ || !animation_) return;
    boundTarget_ = target_;
    auto* sprite = dynamic_cast<Sprite3D*>(target_);
    if (!sprite) {
        for (const auto& [name, curve] : animation_->getBoneCurves()) bindNodeCurve(name, *curve);
        return;
    }
    boundSprite_ = sprite;
    std::vector<Mesh*> meshes;
    Sprite3D::getMeshArrayByName(sprite, "", meshes, false);
    std::vector<std::string> meshNames;
    for (const Mesh* mesh : meshes) meshNames.push_back(mesh->getName());
    Sprite3DClipState::collectBlendShapeCurves(*animation_, meshNames, blendShapeCurves_);
    Skeleton3D* skeleton = sprite->getSkeleton();
    // Without a skeleton the sprite gets blend shapes only; its bone curves are not tried on child
    // nodes either.
    if (!skeleton) return;
    skeleton->retain();
    boundSkeleton_ = skeleton;
    boundGeneration_ = skeleton->getGeneration();
    // A root name that matches no bone leaves this null, just as an empty name does, and the whole
    // skeleton is animated.
    Bone3D* filterRoot = rootBoneName_.empty() ? nullptr : findBoneInSkeleton(*skeleton, rootBoneName_);
    for (const auto& [name, curve] : animation_->getBoneCurves()) {
        // With a filter, a bone outside the subtree is not found, so its curve is tried as a node
        // name instead.
        Bone3D* bone = filterRoot ? findBoneInSubtree(filterRoot, name) : skeleton->getBoneByName(name);
        if (bone)
            boneCurves_.set(bone, curve.get());
        else
            bindNodeCurve(name, *curve);
    }
}

void Animate3D::keepBindingsCurrent() {
    if (target_ != boundTarget_) return bindTarget();
    if (!boundSprite_) return;
    Skeleton3D* skeleton = boundSprite_->getSkeleton();
    // Two null pointers count as unchanged, so the generation is read only from an existing
    // skeleton.
    if (skeleton == boundSkeleton_ && (!skeleton || skeleton->getGeneration() == boundGeneration_)) return;
    bindTarget();
}

std::map<int, float> Animate3D::blendShapeWeights(const Animation3D::BlendShapeCurves& curves, float fraction) {
    std::map<int, float> weights;
    for (const auto& [index, curve] : curves) {
        if (!curve->weightCurve) continue;
        float value = 0;
        curve->weightCurve->evaluate(fraction, &value, EvaluateType::Linear);
        // A curve value of 50 is stored as 0.5, while 0.005 is under the threshold and its index
        // gets no entry at all.
        if (value >= kMinBlendShapeValue) weights[index] = value * 0.01f;
    }
    return weights;
}

ClipPose Animate3D::pose(const Animation3D::Curve& curve, float fraction) const {
    return evaluateClipPose(curve, fraction, translateEvaluate_, rotateEvaluate_, scaleEvaluate_);
}

void Animate3D::update(float t) {
    if (!target_ || quality_ == 0) return;
    keepBindingsCurrent();
    // The bone and blend-shape maps are filled only once boundSprite_ is set, so a map with
    // entries implies a usable sprite pointer.
    if (!boneCurves_.empty()) boundSprite_->markSkeletonDirty();
    if (playReverse_) t = 1 - t;
    // With start_ 0.25 and last_ 0.5, t = 0.2 gives 0.35 forwards; in reverse t becomes 0.8 and
    // gives 0.65.
    const float fraction = start_ + t * last_;
    for (const auto& [bone, curve] : boneCurves_)
        applyClipPose(*bone, pose(*curve, fraction), this, weight_, false);
    for (const auto& [weak, curve] : nodeCurves_)
        if (auto* node = static_cast<Node*>(weak->getTarget())) applyClipPose(*node, pose(*curve, fraction));
    if (blendShapeCurves_.empty()) return;
    for (const auto& [meshName, curves] : blendShapeCurves_)
        if (!curves->empty()) boundSprite_->setBlendShapes(meshName, blendShapeWeights(*curves, fraction));
}

}  // namespace engine

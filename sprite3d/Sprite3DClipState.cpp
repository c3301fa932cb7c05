/*
 * Plays animation clips on a sprite's bones and child nodes, with looping, part ranges, speed and
 * cross-fades. Setting clips records the range as fractions of the clip's duration; restartAnim
 * then binds the curves to targets by name, and update moves the time and writes the sampled
 * poses. A cross-fade works from a snapshot of bone poses taken while the old curves are still
 * bound. The callback may change or destroy the state, so code that calls it must check the answer
 * before touching members again.
 */
#include "sprite3d/Sprite3DClipState.h"

#include <cmath>

#include "engine/2d/Node.h"
#include "engine/2d/ProfileScope.h"
#include "engine/3d/Bone3D.h"
#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "sprite3d/Skeleton3D.h"

namespace engine {

namespace {

// Below this a new clip list cuts over instead of cross-fading.
constexpr float kMinTransition = 0.001f;
// A looping range shorter than this restarts at 0 instead of wrapping.
constexpr float kMinLoopRange = 0.0001f;

void retainAll(const std::vector<Animation3D*>& clips) {
    for (Animation3D* clip : clips) clip->retain();
}

// The list is emptied before the first release, so code that runs during a release finds no
// half-released clips in it.
void releaseAll(std::vector<Animation3D*>& clips) {
    auto held = std::move(clips);
    clips.clear();
    for (Animation3D* clip : held) clip->release();
}

}  // namespace

// A channel without a curve keeps its has flag false, so applying the pose leaves that part of the
// target alone.
ClipPose evaluateClipPose(const Animation3D::Curve& curve, float fraction, EvaluateType translate,
                          EvaluateType rotate, EvaluateType scale) {
    ClipPose pose;
    if (curve.translateCurve) {
        float t[3] = {0, 0, 0};
        curve.translateCurve->evaluate(fraction, t, translate);
        pose.translate = {t[0], t[1], t[2]}, pose.hasTranslate = true;
    }
    if (curve.rotCurve) {
        float r[4] = {0, 0, 0, 1};
        curve.rotCurve->evaluate(fraction, r, rotate);
        pose.rotation = {r[0], r[1], r[2], r[3]}, pose.hasRotation = true;
    }
    if (curve.scaleCurve) {
        float s[3] = {1, 1, 1};
        curve.scaleCurve->evaluate(fraction, s, scale);
        pose.scale = {s[0], s[1], s[2]}, pose.hasScale = true;
    }
    return pose;
}

// A null pointer marks a channel the clip does not animate.
void applyClipPose(Bone3D& bone, const ClipPose& pose, const void* tag, float weight, bool isOverride) {
    const float t[3] = {pose.translate.x, pose.translate.y, pose.translate.z};
    const float r[4] = {pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w};
    const float s[3] = {pose.scale.x, pose.scale.y, pose.scale.z};
    bone.setAnimationValue(pose.hasTranslate ? t : nullptr, pose.hasRotation ? r : nullptr,
                           pose.hasScale ? s : nullptr, tag, weight, false, isOverride);
}

// Nodes take the pose directly, without a weight, so only bones cross-fade.
void applyClipPose(Node& node, const ClipPose& pose) {
    if (pose.hasTranslate) node.setPosition3D(pose.translate);
    if (pose.hasRotation) node.setRotationQuat(pose.rotation);
    if (pose.hasScale) {
        node.setScaleX(pose.scale.x);
        node.setScaleY(pose.scale.y);
        node.setScaleZ(pose.scale.z);
    }
}

Sprite3DClipState::Sprite3DClipState(Sprite3DClipOwner& owner) : owner_(owner) {}

Sprite3DClipState::~Sprite3DClipState() {
    // Each callAnimCallback still on the stack has a guard in this chain. Marking them all tells
    // every nested call that its members are gone.
    for (LifeGuard* guard = guards_; guard; guard = guard->outer) guard->destroyed = true;
    stopAnim();
}

void Sprite3DClipState::setAnimations(const std::vector<Animation3D*>& clips, bool loop, float transTime) {
    setAnimationsRange(clips, 0, -1, loop, transTime, 0);
}

void Sprite3DClipState::setAnimationsRange(const std::vector<Animation3D*>& clips, float start, float length,
                                           bool loop, float transTime, float firstStart) {
    transitionTime_ = transTime;
    // This must come before replaceClips and the new range, because the snapshot samples the old
    // clip at its old time. An empty list returns after it, with the old clips kept.
    beginClipTransition();
    if (clips.empty()) return;
    const float clipDuration = clips.front()->getDuration();
    replaceClips(clips);
    loop_ = loop;
    if (!(clipDuration > 0)) {
        // No length to divide by: the clip plays as one pose.
        startFrac_ = 0, rangeFrac_ = 0, duration_ = 0;
        updatePlayDuration();
        return;
    }
    const float rest = clipDuration - start;
    if (length < 0 || rest < length) length = rest;
    startFrac_ = start / clipDuration;
    rangeFrac_ = length / clipDuration;
    duration_ = clipDuration;
    updatePlayDuration();
    // Only the first round starts late, and only for a start strictly inside the range: with start
    // 0.5, firstStart 1 and a clip of 2 s, time_ begins at 0.25. Later rounds wrap to the start of
    // the range.
    if (loop && start < firstStart && firstStart < start + length) time_ += (firstStart - start) / clipDuration;
}

bool Sprite3DClipState::playAnim(Animation3D* clip, bool loop, float transTime) {
    if (!clip) return false;
    setAnimations({clip}, loop, transTime);
    return restartAnim();
}

bool Sprite3DClipState::playAnimRange(Animation3D* clip, float start, float length, bool loop, float transTime,
                                      float firstStart) {
    if (!clip) return false;
    setAnimationsRange({clip}, start, length, loop, transTime, firstStart);
    return restartAnim();
}

bool Sprite3DClipState::playAnimWithFrames(Animation3D* clip, int startFrame, int endFrame, float fps, bool loop,
                                           float transTime, int firstStartFrame) {
    // Written as a negated test so that NaN is refused along with zero and negative rates. An
    // infinite rate would make every frame 0 seconds long.
    if (!(fps > 0) || std::isinf(fps)) {
        logError("Sprite3D::playAnimWithFrames: frame rate %g refused", static_cast<double>(fps));
        return false;
    }
    if (!clip) return false;
    // At 30 fps, frames 15 to 45 become start 0.5 and length 1. A negative end frame means up to
    // the end of the clip.
    const float frame = 1 / fps;
    const float start = static_cast<float>(startFrame) * frame;
    float length = static_cast<float>(endFrame - startFrame) * frame;
    if (endFrame < 0) {
        length = clip->getDuration() - start;
        if (length < 0) length = -1;
    }
    const bool firstInside = loop && startFrame < firstStartFrame && firstStartFrame < endFrame;
    const float firstStart = firstInside ? static_cast<float>(firstStartFrame) * frame : 0;
    return playAnimRange(clip, start, length, loop, transTime, firstStart);
}

void Sprite3DClipState::replaceClips(const std::vector<Animation3D*>& clips) {
    // A copy first: the list may be this state's own.
    std::vector<Animation3D*> next = clips;
    // The new clips are retained before the old ones are released, so a clip in both lists cannot
    // die in between.
    retainAll(next);
    releaseAll(clips_);
    clips_ = std::move(next);
}

// The quality comes from the configuration each time, replacing one set by hand. When no curve
// finds a target it answers false and schedules nothing. The update of 0 shows the first pose at
// once; for an unlooped clip of no length it also ends the clip and calls the callback inside this
// call.
bool Sprite3DClipState::restartAnim() {
    clearBindings();
    setAnimQuality(Configuration::getInstance()->getAnimate3DQuality());
    if (!bindAnimCurves()) return false;
    owner_.getClipNode().scheduleUpdate();
    update(0);
    return true;
}

bool Sprite3DClipState::bindAnimCurves() {
    if (clips_.empty()) return true;
    clearBindings();
    // Set before the skeleton is looked up, so that a sprite without one yet is bound by
    // keepBindingsCurrent as soon as it has one.
    bound_ = true;
    retainAll(clips_);
    // The bindings hold plain pointers into the clips' curves, so these clips are held apart from
    // clips_. They stay alive when clips_ is replaced and the old curves are still needed.
    boundClips_ = clips_;
    Skeleton3D* skeleton = owner_.getClipSkeleton();
    if (!skeleton) return false;
    skeleton->retain();
    boundSkeleton_ = skeleton;
    boundGeneration_ = skeleton->getGeneration();
    Node& sprite = owner_.getClipNode();
    bool bound = false;
    for (Animation3D* clip : clips_) {
        for (const auto& [name, curve] : clip->getBoneCurves()) {
            // A bone wins over a node of the same name. Failing that, the sprite itself is tried,
            // then its descendants. Nodes are kept by weak reference, as they may go away while
            // the clip plays.
            if (Bone3D* bone = skeleton->getBoneByName(name)) {
                boneBindings_.set(bone, curve.get());
                bound = true;
            } else if (Node* node = name == sprite.getName() ? &sprite : sprite.getChildByNameRecursive(name)) {
                nodeBindings_.set(node->getWeakRef(), curve.get());
                bound = true;
            }
        }
    }
    return bound;
}

void Sprite3DClipState::clearBindings() {
    boneBindings_.clear();
    nodeBindings_.clear();
    releaseAll(boundClips_);
    if (boundSkeleton_) boundSkeleton_->release();
    boundSkeleton_ = nullptr;
    bound_ = false;
}

void Sprite3DClipState::keepBindingsCurrent() {
    if (!bound_) return;
    Skeleton3D* skeleton = owner_.getClipSkeleton();
    // The generation catches a skeleton that changed in place. Holding a reference to the bound
    // one keeps a new skeleton from turning up at the same address and passing for it.
    if (skeleton == boundSkeleton_ && (!skeleton || skeleton->getGeneration() == boundGeneration_)) return;
    bindAnimCurves();
    remapSnapshot(skeleton);
}

void Sprite3DClipState::remapSnapshot(Skeleton3D* skeleton) {
    // Poses move over by bone name, and those without a namesake are dropped, all of them when
    // there is no skeleton. They are collected first because snapshot_ cannot be refilled while it
    // is being walked.
    std::vector<std::pair<Bone3D*, ClipPose>> kept;
    for (const auto& [bone, pose] : snapshot_)
        if (Bone3D* now = skeleton ? skeleton->getBoneByName(bone->getName()) : nullptr) kept.emplace_back(now, pose);
    snapshot_.clear();
    for (const auto& [bone, pose] : kept) snapshot_.set(bone, pose);
}

// Both containers are keyed by bone pointer, so an entry left behind would still be written to at
// a later update.
void Sprite3DClipState::forgetBone(Bone3D* bone) {
    boneBindings_.erase(bone);
    snapshot_.erase(bone);
}

// The snapshot, the speed and the callback are left as they are; endClip relies on the snapshot
// surviving so that a later clip can fade from it.
void Sprite3DClipState::stopAnim() {
    clearBindings();
    releaseAll(clips_);
    state_ = kIdle;
    duration_ = 0, playDuration_ = 0;
    startFrac_ = 0, rangeFrac_ = 1;
    transitionTime_ = 0, transitionElapsed_ = 0;
    loop_ = false;
}

// At speed 0 the division gives infinity, and update then adds 0 / infinity = 0, so the time
// stands still.
void Sprite3DClipState::updatePlayDuration() { playDuration_ = duration_ > 0 ? duration_ / speed_ : 0; }

void Sprite3DClipState::setAnimSpeed(float speed) {
    speed_ = std::fabs(speed);
    reverse_ = speed < 0;
    updatePlayDuration();
}

// 30 gives an interval of about 0.033 s between evaluations; 0 or less means one at every update.
void Sprite3DClipState::setAnimFps(int fps) { frameInterval_ = fps > 0 ? 1.0f / static_cast<float>(fps) : 0; }

// Quality 0 stops curves from being applied while time and callbacks go on. It and unknown values
// leave the evaluators unchanged, but an unknown value still plays.
void Sprite3DClipState::setAnimQuality(int quality) {
    switch (quality) {
        case 1:
            translateEval_ = rotateEval_ = scaleEval_ = EvaluateType::Nearest;
            break;
        case 2:
            translateEval_ = scaleEval_ = EvaluateType::Linear;
            rotateEval_ = EvaluateType::QuatSlerp;
            break;
        case 3:
            translateEval_ = rotateEval_ = scaleEval_ = EvaluateType::LinearOrNearest;
            break;
        default:
            break;
    }
    quality_ = quality;
}

void Sprite3DClipState::goToAnimTime(float seconds) {
    if (state_ == kIdle) return;
    time_ = getTiming().timeAt(seconds);
    // A jump cuts a running fade short, so the pose asked for shows at full weight.
    if (state_ == kFading) {
        transitionElapsed_ = 0;
        snapshot_.clear();
        state_ = kPlaying;
        blendWeight_ = 1;
    }
    if (quality_ != 0) applyAnimCurves();
}

// A fade needs a transition of at least kMinTransition and something played before. An ended clip
// counts, since its state is not kIdle.
void Sprite3DClipState::beginClipTransition() {
    if (transitionTime_ >= kMinTransition && state_ != kIdle) {
        // An ended or fading state keeps the snapshot it has and fades that out.
        if (state_ == kPlaying) snapshotClipPose();
        state_ = kFading;
        blendWeight_ = 0;
    } else {
        snapshot_.clear();
        state_ = kPlaying;
        blendWeight_ = 1;
    }
    time_ = 0;
    transitionElapsed_ = 0;
}

ClipPose Sprite3DClipState::evaluatePose(const Animation3D::Curve& curve, float fraction) const {
    return evaluateClipPose(curve, fraction, translateEval_, rotateEval_, scaleEval_);
}

// Only bone poses are kept. It needs the bindings and timing of the clip being left, so it must
// run before either is changed.
void Sprite3DClipState::snapshotClipPose() {
    keepBindingsCurrent();
    snapshot_.clear();
    const float fraction = sampleFraction();
    for (const auto& [bone, curve] : boneBindings_) snapshot_.set(bone, evaluatePose(*curve, fraction));
}

void Sprite3DClipState::applyAnimCurves() {
    keepBindingsCurrent();
    // The rest above the interval is dropped, not carried over. With an interval of 0.033 and
    // steps of 0.016, the sum reaches 0.048 on the third update, which evaluates and starts again
    // from 0.
    frameAccum_ = 0;
    owner_.onClipPoseApplied();
    // At weight 0, the start of a fade, neither bones nor nodes are written, though the owner has
    // been told.
    if (!(blendWeight_ > 0)) return;
    const float fraction = sampleFraction();
    const void* tag = &owner_.getClipNode();
    for (const auto& [bone, curve] : boneBindings_) applyClipPose(*bone, evaluatePose(*curve, fraction), tag, blendWeight_, false);
    for (const auto& [weak, curve] : nodeBindings_)
        if (auto* node = static_cast<Node*>(weak->getTarget())) applyClipPose(*node, evaluatePose(*curve, fraction));
}

void Sprite3DClipState::fadeSnapshot() {
    keepBindingsCurrent();
    // The snapshot gets what the new clip leaves: at blendWeight_ 0.25 the old pose weighs 0.75.
    // Its own tag keeps the two contributions to a bone apart.
    for (const auto& [bone, pose] : snapshot_) applyClipPose(*bone, pose, getSnapshotTag(), 1 - blendWeight_, true);
}

// Answers false when the callback destroyed this state; the caller must then return without
// touching a member. The guard lives on the stack, so it can be read after the state is gone, and
// outer links calls made from within a callback.
bool Sprite3DClipState::callAnimCallback(int code) {
    if (!callback_) return true;
    LifeGuard guard;
    guard.outer = guards_;
    guards_ = &guard;
    // A copy: the callback may replace itself.
    const Callback callback = callback_;
    callback(code);
    if (guard.destroyed) return false;
    guards_ = guard.outer;
    return true;
}

// stopAnim leaves kIdle, so kEnded is set after it. It is also set before the callback, so that a
// clip started there is not overwritten.
bool Sprite3DClipState::endClip() {
    stopAnim();
    state_ = kEnded;
    return callAnimCallback(kEndCode);
}

float Sprite3DClipState::update(float dt) {
    const float scaled = dt * speed_;
    // An ended clip rests: its end is reported once and its end pose kept for a cross-fade.
    if (state_ == kIdle || state_ == kEnded) return scaled;
    // The end is handled one update after the time crossed it, so that update still shows
    // the range's last pose.
    const bool wasPastEnd = time_ >= rangeFrac_;
    if (playDuration_ > 0) time_ += scaled / playDuration_;
    bool endNow = false;
    if (wasPastEnd) {
        if (loop_) {
            if (time_ > rangeFrac_) {
                // The overshoot carries into the next round: 0.56 in a range of 0.5 goes on at
                // 0.06. A looped clip of zero duration never gets here, as its time stays at 0, so
                // it reports no loops.
                time_ = rangeFrac_ < kMinLoopRange ? 0 : std::fmod(time_, rangeFrac_);
                if (!callAnimCallback(kLoopCode)) return scaled;
            }
        } else {
            // Taken before endClip, whose stopAnim clears the bindings it samples.
            snapshotClipPose();
            if (rangeFrac_ != 0) {
                endClip();
                return scaled;
            }
            // An empty range still shows its one pose before it ends.
            endNow = true;
        }
    }
    ProfileScope profile(owner_.getClipNode());
    bool evaluate = true;
    if (frameInterval_ != 0) {
        frameAccum_ += scaled;
        evaluate = frameAccum_ >= frameInterval_;
    }
    if (state_ == kFading) {
        transitionElapsed_ += scaled;
        // beginClipTransition enters kFading only with a transition of at least kMinTransition, so
        // the divisor is not 0. After 0.075 s of a 0.3 s fade the weight is 0.25.
        blendWeight_ = transitionElapsed_ / transitionTime_;
        if (blendWeight_ >= 1) {
            snapshot_.clear();
            state_ = kPlaying;
            blendWeight_ = 1;
        } else if (evaluate) {
            fadeSnapshot();
        }
    }
    if (quality_ != 0 && evaluate) applyAnimCurves();
    // Last, because the callback may destroy this state; only the local scaled is read afterwards.
    if (endNow) endClip();
    return scaled;
}

// Clips, bindings, snapshot, play state and callback are not copied; the caller deals with those
// it needs.
void Sprite3DClipState::copyTimingFrom(const Sprite3DClipState& other) {
    playDuration_ = other.playDuration_;
    speed_ = other.speed_;
    blendWeight_ = other.blendWeight_;
    frameInterval_ = other.frameInterval_;
    startFrac_ = other.startFrac_;
    rangeFrac_ = other.rangeFrac_;
    reverse_ = other.reverse_;
    transitionTime_ = other.transitionTime_;
    transitionElapsed_ = other.transitionElapsed_;
    time_ = other.time_;
    duration_ = other.duration_;
    loop_ = other.loop_;
    translateEval_ = other.translateEval_;
    rotateEval_ = other.rotateEval_;
    scaleEval_ = other.scaleEval_;
    quality_ = other.quality_;
}

// A startTime of 0 or more loops the other's clips from that time, or holds the single pose there
// when speed is not above 0. A negative startTime takes over the other's current position instead,
// and a speed not above 0 then stops this sprite.
void Sprite3DClipState::syncAnimationFrom(const Sprite3DClipState* other, bool force, float startTime, float speed) {
    if (startTime >= 0) {
        if (!other || other->clips_.empty()) return;
        setAnimationsRange(other->clips_, startTime, speed > 0 ? -1 : 0, true, 0, 0);
        restartAnim();
        if (speed > 0) setAnimSpeed(speed);
        return;
    }
    if (!(speed > 0) || !other) {
        owner_.getClipNode().unscheduleUpdate();
        stopAnim();
        return;
    }
    // Lists are compared by clip pointer. When both already play the same clips, only force
    // realigns the timing.
    if (clips_ == other->clips_) {
        if (!force) return;
        state_ = other->state_;
        copyTimingFrom(*other);
        setAnimSpeed(speed);
    } else {
        // The clips are retained before stopAnim releases the old list, and that reference moves
        // into clips_ with them, so no second retain follows. State and timing are copied after
        // stopAnim, which resets both.
        std::vector<Animation3D*> clips = other->clips_;
        retainAll(clips);
        stopAnim();
        state_ = other->state_;
        clips_ = std::move(clips);
        copyTimingFrom(*other);
        // The other's snapshot points at its own skeleton's bones, so each pose is moved to the
        // bone of the same name here.
        if (Skeleton3D* skeleton = owner_.getClipSkeleton())
            for (const auto& [bone, pose] : other->snapshot_)
                if (Bone3D* mine = skeleton->getBoneByName(bone->getName())) snapshot_.set(mine, pose);
        // Comes after copyTimingFrom, which brought in the other's speed, and works out
        // playDuration_ again for this one.
        setAnimSpeed(speed);
    }
    restartAnim();
}

// Names the clip has no curves for are left out. The pointers stored belong to the clip, so it
// must outlive their use.
void Sprite3DClipState::collectBlendShapeCurves(const Animation3D& clip, const std::vector<std::string>& meshNames,
                                                BlendShapeCurveSets& out) {
    for (const std::string& name : meshNames)
        if (const Animation3D::BlendShapeCurves* sets = clip.getBlendShapeCurves().find(name)) out.emplace(name, sets);
}

}  // namespace engine

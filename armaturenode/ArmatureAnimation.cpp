/*
 * Starts movements by name, index or list, carries them from blend-in to completion or looping,
 * and hands their events to the handlers. play() gathers the tweens of the bones that have a
 * track, and pause, resume, stop and jumps go to those tweens as well as to the base process, so
 * that the two stay in step. update() advances the process first, then the tweens, and delivers
 * the queued events last, when neither is being stepped any more. Within a list, the completion of
 * one movement starts the next. Animation data has to be set before a movement can be played.
 */
#include "armaturenode/ArmatureAnimation.h"

#include <cmath>

#include "armaturenode/Armature.h"
#include "armaturenode/Bone.h"
#include "armaturenode/DisplayManager.h"
#include "armaturenode/Tween.h"
#include "engine/base/Log.h"

namespace armature {

ArmatureAnimation::~ArmatureAnimation() {
    // Each queued event holds a reference to its bone, so events that were never delivered must
    // give theirs back here.
    for (FrameEvent& event : frameEvents_) event.bone->release();
}

void ArmatureAnimation::setAnimationData(AnimationData* data) {
    // The reference is taken before the old pointer is replaced: setting the same data again
    // cannot free it in between. Null clears the data.
    if (data) data->retain();
    animationData_ = DataPtr<AnimationData>(data);
}

int ArmatureAnimation::getMovementCount() const {
    return animationData_ ? static_cast<int>(animationData_->movementDataDic.size()) : 0;
}

bool ArmatureAnimation::play(const std::string& name, int durationTo, int loop) {
    if (!animationData_) {
        engine::logDebug("_animationData can not be null");
        return false;
    }
    // Both refusals come before any state changes, so a failed call leaves the current movement
    // running.
    auto found = animationData_->movementDataDic.find(name);
    if (found == animationData_->movementDataDic.end()) {
        engine::logDebug("_movementData can not be null");
        return false;
    }
    MovementData* movement = found->second.get();
    movementData_ = movement;
    rawDuration_ = movement->duration;
    movementId_ = name;
    processScale_ = speedScale_ * movement->scale;
    if (durationTo == -1) durationTo = movement->durationTo;
    // A tween duration of 0 means the movement's own length: duration 20 with durationTween 0
    // plays over 20 frames, with durationTween 40 over 40.
    const int durationTween = movement->durationTween == 0 ? movement->duration : movement->durationTween;
    const bool looping = loop < 0 ? movement->loop : loop != 0;

    // A movement played directly ends a running list; playListEntry() sets the flag again after
    // its own call.
    onMovementList_ = false;
    reset(durationTo, movement->tweenEasing);
    // A raw duration of 0 wins over the loop setting: such a movement completes in updateHandler()
    // even when looping was asked for.
    loopType_ = rawDuration_ == 0 ? LoopType::SingleFrame : looping ? LoopType::ToLoopFront : LoopType::NoLoop;
    durationTween_ = durationTween;

    tweens_.clear();
    for (const auto& [boneName, bone] : armature_->getBoneDic()) {
        auto track = movement->movBoneDataDic.find(boneName);
        Tween* tween = bone->getTween();
        if (track != movement->movBoneDataDic.end() && !track->second->frameList.empty()) {
            track->second->duration = static_cast<float>(movement->duration);
            tweens_.push_back(tween);
            tween->setProcessScale(processScale_);
            tween->play(track->second.get(), durationTo, durationTween, looping ? 1 : 0, movement->tweenEasing);
            // A nested armature runs at this one's resulting speed, which its own movement's scale
            // then multiplies.
            if (Armature* child = bone->getChildArmature()) child->getAnimation()->setSpeedScale(processScale_);
        } else if (!bone->isIgnoreMovementBoneData()) {
            // A bone the movement has no frames for goes back to the identity pose and shows
            // nothing (display index -1), so nothing of the previous movement remains. Bones set
            // to ignore movement data keep their pose and display.
            bone->getTweenData().transform = NodeTransform();
            bone->setTransformDirty(true);
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->clearTrack();
        }
    }
    // A step of zero time applies the new tracks at once instead of at the next frame.
    armature_->update(0);
    return true;
}

bool ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    if (!animationData_ || index < 0 || index >= static_cast<int>(animationData_->movementNames.size())) {
        engine::logDebug("Anim Index not valid!");
        return false;
    }
    return play(animationData_->movementNames[static_cast<size_t>(index)], durationTo, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& names, int durationTo, bool loop) {
    movementList_ = names;
    movementListLoop_ = loop;
    movementListDurationTo_ = durationTo;
    movementIndex_ = 0;
    onMovementList_ = true;
    updateMovementList();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& indexes, int durationTo, bool loop) {
    std::vector<std::string> names;
    const std::vector<std::string> empty;
    const auto& all = animationData_ ? animationData_->movementNames : empty;
    // Without animation data every index is skipped; the empty list that results switches list
    // playing off in updateMovementList().
    for (int index : indexes)
        if (index >= 0 && index < static_cast<int>(all.size())) names.push_back(all[static_cast<size_t>(index)]);
    playWithNames(names, durationTo, loop);
}

bool ArmatureAnimation::playListEntry() {
    if (movementIndex_ >= movementList_.size()) return false;
    // The index moves on before the movement starts. With a looping list of two, the first call
    // plays entry 0 and leaves 1, the second plays entry 1 and wraps to 0. Without looping the
    // index stays at 2 and the next call returns false.
    const std::string name = movementList_[movementIndex_++];
    if (movementListLoop_ && movementIndex_ >= movementList_.size()) movementIndex_ = 0;
    // Entries play with loop 0 whatever their data says, since a looping movement would never
    // complete and the list would stop advancing.
    play(name, movementListDurationTo_, 0);
    onMovementList_ = true;
    return true;
}

void ArmatureAnimation::updateMovementList() {
    if (!onMovementList_) return;
    if (!playListEntry()) onMovementList_ = false;
}

void ArmatureAnimation::gotoAndPlay(int frameIndex) {
    if (!movementData_ || frameIndex < 0 || frameIndex > movementData_->duration) {
        engine::logDebug("Please ensure you have played a movement, and the frameIndex is in the range.");
        return;
    }
    // The old value is kept because a frame event handler may call this while dispatchEvents() has
    // the flag set; it must still be set on return.
    const bool ignore = ignoreFrameEvent_;
    ignoreFrameEvent_ = true;
    isPlaying_ = true;
    isComplete_ = false;
    isPause_ = false;
    gotoFrame(frameIndex);
    const int duration = movementData_->duration;
    // A movement of one frame has nowhere to go: percent 0 rather than a division by zero.
    currentPercent_ = duration > 1 ? static_cast<float>(curFrameIndex_) / static_cast<float>(duration - 1) : 0;
    // The frame position follows from the percentage: with a duration of 11 and current frame 5
    // the percentage is 5 / 10 = 0.5, and the position is half of nextFrameIndex_.
    currentFrame_ = static_cast<float>(nextFrameIndex_) * currentPercent_;
    for (Tween* tween : tweens_) tween->gotoAndPlay(frameIndex);
    armature_->update(0);
    ignoreFrameEvent_ = ignore;
}

void ArmatureAnimation::gotoAndPause(int frameIndex) {
    // The jump clears the pause flag, so pausing has to come second.
    gotoAndPlay(frameIndex);
    pause();
}

void ArmatureAnimation::pause() {
    for (Tween* tween : tweens_) tween->pause();
    ProcessBase::pause();
    armature_->updateOffsetPoint();
}

void ArmatureAnimation::resume() {
    for (Tween* tween : tweens_) tween->resume();
    ProcessBase::resume();
}

void ArmatureAnimation::stop() {
    for (Tween* tween : tweens_) tween->stop();
    // With the list empty, a later pause, resume or jump reaches no tween until play() fills it
    // again.
    tweens_.clear();
    ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float scale) {
    if (scale == speedScale_) return;
    speedScale_ = scale;
    // The movement's scale is kept apart from the caller's: speed 2 on a movement of scale 0.5
    // runs at 1. play() works out the same product for the next movement.
    processScale_ = movementData_ ? scale * movementData_->scale : scale;
    // Goes over all bones, not just tweens_, so that tweens without a track and nested armatures
    // take the new speed too.
    for (const auto& [name, bone] : armature_->getBoneDic()) {
        bone->getTween()->setProcessScale(processScale_);
        if (Armature* child = bone->getChildArmature()) child->getAnimation()->setSpeedScale(processScale_);
    }
}

std::string ArmatureAnimation::getCurrentMovementID() const { return isComplete_ ? std::string() : movementId_; }

int ArmatureAnimation::getFrameCountByName(const std::string& name) const {
    if (name.empty()) return movementData_ ? movementData_->duration : -1;
    if (!animationData_) return -1;
    auto found = animationData_->movementDataDic.find(name);
    return found == animationData_->movementDataDic.end() ? -1 : found->second->duration;
}

int ArmatureAnimation::getFrameCountByIndex(int index) const {
    // A negative index asks for the current movement, as the empty name does.
    if (index < 0) return getFrameCountByName("");
    if (!animationData_ || index >= static_cast<int>(animationData_->movementNames.size())) return -1;
    return getFrameCountByName(animationData_->movementNames[static_cast<size_t>(index)]);
}

void ArmatureAnimation::removeTween(Tween* tween) { std::erase(tweens_, tween); }

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& event, int originFrameIndex, int currentFrameIndex) {
    if (!frameHandler_) return;
    // The bone may be removed before the event is delivered; this reference keeps it alive until
    // dispatchEvents() or the destructor releases it.
    bone->retain();
    frameEvents_.push_back({bone, event, originFrameIndex, currentFrameIndex});
}

void ArmatureAnimation::movementEvent(int type) {
    // The id is copied now, because a list may have moved on to another movement by the time of
    // delivery.
    if (movementHandler_) movementEvents_.push_back({type, movementId_});
}

void ArmatureAnimation::updateHandler() {
    if (currentPercent_ < 1) return;
    switch (loopType_) {
    case LoopType::NoLoop:
        loopType_ = LoopType::Ended;
        // The overshoot of the blend-in carries into the movement: at percentage 1.25 with
        // nextFrameIndex_ 4 the position becomes 1, and with durationTween_ 10 the percentage
        // becomes 0.1.
        currentFrame_ = (currentPercent_ - 1) * static_cast<float>(nextFrameIndex_);
        currentPercent_ = durationTween_ > 0 ? currentFrame_ / static_cast<float>(durationTween_) : 1;
        if (currentPercent_ < 1) nextFrameIndex_ = durationTween_;
        // A step that passes the blend-in and the whole movement still starts it (its
        // completion follows at the next update).
        movementEvent(kMovementStart);
        break;
    case LoopType::Ended:
    case LoopType::SingleFrame:
        currentPercent_ = 1;
        isComplete_ = true;
        isPlaying_ = false;
        movementEvent(kMovementComplete);
        // Comes last: the event above must carry the finished movement's id, and the next entry's
        // play() must not have its state overwritten by the completion flags.
        updateMovementList();
        break;
    case LoopType::ToLoopFront:
        loopType_ = LoopType::LoopFront;
        // Keeps the part beyond the blend-in, so 1.25 goes on at 0.25 of the first pass.
        currentPercent_ = std::fmod(currentPercent_, 1.0f);
        currentFrame_ = nextFrameIndex_ > 0 ? std::fmod(currentFrame_, static_cast<float>(nextFrameIndex_)) : 0;
        nextFrameIndex_ = durationTween_ > 0 ? durationTween_ : 1;
        movementEvent(kMovementStart);
        break;
    default:
        // Takes whole passes off the position: 12 of 10 frames goes on at 2.
        currentFrame_ = std::fmod(currentFrame_, static_cast<float>(nextFrameIndex_));
        toIndex_ = 0;
        movementEvent(kMovementLoopComplete);
        break;
    }
}

void ArmatureAnimation::update(float dt) {
    ProcessBase::update(dt);
    Tween::updateAll(tweens_, dt);
    if (!frameEvents_.empty() || !movementEvents_.empty()) dispatchEvents();
}

void ArmatureAnimation::dispatchEvents() {
    // Callbacks may remove the armature from its scene: it lives until the frame's pool drains.
    armature_->retain();
    armature_->autorelease();
    while (!frameEvents_.empty()) {
        // The event leaves the queue before its handler runs, so a handler may queue more; those
        // are delivered by this same loop.
        FrameEvent event = std::move(frameEvents_.front());
        frameEvents_.pop_front();
        ignoreFrameEvent_ = true;
        // Calls a copy, so a handler that replaces or clears itself is not destroyed while it
        // runs. If it has been cleared, the remaining events are dropped but their bones are still
        // released.
        if (FrameEventHandler handler = frameHandler_)
            handler(event.bone, event.event, event.originFrameIndex, event.currentFrameIndex);
        ignoreFrameEvent_ = false;
        event.bone->release();
    }
    while (!movementEvents_.empty()) {
        MovementEvent event = std::move(movementEvents_.front());
        movementEvents_.pop_front();
        if (MovementEventHandler handler = movementHandler_) handler(armature_, event.type, event.movementId);
    }
}

}  // namespace armature

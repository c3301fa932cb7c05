/*
 * Ties an animation state to the node's skeleton: each update advances the state, poses the bones
 * and recomputes their world transforms. The state reaches the node through its renderer object,
 * which the two free callbacks use to forward events. State and state data are created and
 * disposed together, and initialize replaces both.
 */
#include "spinenode/SkeletonAnimation.h"

#include "engine/base/Log.h"
#include "spinenode/SpineData.h"

namespace spine {

void animationStateCallback(spAnimationState* state, spEventType type, spTrackEntry* entry, spEvent* event) {
    if (state && state->rendererObject)
        static_cast<SkeletonAnimation*>(state->rendererObject)->onAnimationStateEvent(entry, type, event);
}

void trackEntryCallback(spAnimationState* state, spEventType type, spTrackEntry* entry, spEvent* event) {
    if (state && state->rendererObject)
        static_cast<SkeletonAnimation*>(state->rendererObject)->onTrackEntryEvent(entry, type, event);
}

// The derived part is already destroyed here, and onTrackEntryEvent is pure virtual in this class.
// Clearing the renderer object makes both callbacks ignore whatever the disposal reports.
SkeletonAnimation::~SkeletonAnimation() {
    // The derived node disposed its state while it could answer the notifications.
    if (state_) state_->rendererObject = nullptr;
    disposeState();
}

void SkeletonAnimation::createState() {
    state_ = spAnimationState_create(spAnimationStateData_create(skeleton_->data));
    state_->rendererObject = this;
    state_->listener = &animationStateCallback;
}

void SkeletonAnimation::disposeState() {
    if (!state_) return;
    // The data pointer is fetched first because it is read from the state, which the next call
    // frees. The state goes before the data it refers to.
    spAnimationStateData* data = state_->data;
    spAnimationState_dispose(state_);
    spAnimationStateData_dispose(data);
    state_ = nullptr;
}

void SkeletonAnimation::initialize() {
    SkeletonRenderer::initialize();
    // Disposing first keeps a repeated initialize from leaking the old state. Mix durations and
    // tracks set before are lost with it. The base runs earlier because createState needs the
    // skeleton.
    disposeState();
    createState();
}

void SkeletonAnimation::update(float dt) {
    SkeletonRenderer::update(dt);
    if (!state_) return;
    // The order matters: advance the tracks, write the local bone poses, then derive world
    // transforms from them. With dt 0.02 and a time scale of 0.5 the tracks move by 0.01.
    spAnimationState_update(state_, dt * timeScale_);
    spAnimationState_apply(state_, skeleton_);
    spSkeleton_updateWorldTransform(skeleton_);
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::onExit() {
    Node::onExit();
    unscheduleUpdate();
}

namespace {
// A missing skeleton logs the same message as an unknown name.
const spAnimation* findAnimation(const spSkeleton* skeleton, const std::string& name) {
    const spAnimation* animation = skeleton ? spSkeletonData_findAnimation(skeleton->data, name.c_str()) : nullptr;
    if (!animation) engine::log("Spine: Animation not found: %s", name.c_str());
    return animation;
}
}  // namespace

spTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    // A missing state or a negative track gives null without a log line.
    if (!state_ || trackIndex < 0) return nullptr;
    const spAnimation* animation = findAnimation(skeleton_, name);
    return animation ? spAnimationState_setAnimation(state_, trackIndex, animation, loop) : nullptr;
}

spTrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    if (!state_ || trackIndex < 0) return nullptr;
    const spAnimation* animation = findAnimation(skeleton_, name);
    return animation ? spAnimationState_addAnimation(state_, trackIndex, animation, loop, delay) : nullptr;
}

void SkeletonAnimation::setMix(const std::string& from, const std::string& to, float duration) {
    // Durations are kept in the state data, so without a state the call has no effect.
    if (state_) spAnimationStateData_setMixByName(state_->data, from.c_str(), to.c_str(), duration);
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    if (state_) spAnimationState_clearTrack(state_, trackIndex);
}

void SkeletonAnimation::clearTracks() {
    if (state_) spAnimationState_clearTracks(state_);
}

void SkeletonAnimation::onAnimationStateEvent(spTrackEntry* entry, spEventType type, spEvent* event) {
    const auto call = [entry](const EntryCallback& f) {
        // Calling an empty std::function throws, so unset listeners are skipped.
        if (f) f(entry);
    };
    switch (type) {
        case SP_ANIMATION_START: call(start_); break;
        case SP_ANIMATION_INTERRUPT: call(interrupt_); break;
        case SP_ANIMATION_END: call(end_); break;
        case SP_ANIMATION_DISPOSE: call(dispose_); break;
        case SP_ANIMATION_COMPLETE: call(complete_); break;
        case SP_ANIMATION_EVENT:
            // Both event listeners run when set, the plain one first.
            if (event_) event_(entry, event);
            if (eventWithTime_) eventWithTime_(entry, event);
            break;
    }
}

}  // namespace spine

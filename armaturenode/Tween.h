#pragma once
// A bone's interpolator: blends from the bone's pose into its track, then plays the track's
// key frames over the tween duration, easing between frames by the from-frame's easing.
// Reaching a key frame sets the bone's Z order, blend function and display, and raises the
// frame's event.
#include "armature/ArmatureData.h"
#include "armature/ProcessBase.h"

namespace armature {

class ArmatureAnimation;
class Bone;

class Tween final : public ProcessBase {
public:
    explicit Tween(Bone* bone) : bone_(bone) {}
    // The same step as every process, its handler called directly.
    void update(float dt) override {
        if (advanceClock(dt)) updateHandler();
    }

    void play(MovementBoneData* track, int durationTo, int durationTween, int loop, int tweenEasing);
    // Stops and forgets the track.
    void clearTrack();
    bool hasTrack() const { return track_ != nullptr; }
    MovementBoneData* getMovementBoneData() const { return track_; }
    void gotoAndPlay(int frameIndex);
    void setAnimation(ArmatureAnimation* animation) { animation_ = animation; }
    ArmatureAnimation* getAnimation() const { return animation_; }

protected:
    void updateHandler() override;

private:
    // The pose at the track position (frames from the start of the track). Inline, with
    // setPose, into the frame step (Tween.cpp alone calls them).
    inline void applyTrackAt(float playedTime, bool raiseEvents);
    void arriveKeyFrame(const FrameData& frame, bool raiseEvent);
    inline void setPose(const NodeTransform& from, const NodeTransform& to, float t);
    // setPose's colour part, apart: few key frames carry colour.
    void setColor(const NodeTransform& from, const NodeTransform& to, float t);

    // With the clock, what every frame reads: one cache line in a bone.
    int keyFrameIndex_ = -1;             // the last key frame arrived at
    MovementBoneData* track_ = nullptr;  // owned by the animation data
    Bone* bone_;
    ArmatureAnimation* animation_ = nullptr;
    NodeTransform blendFrom_;  // the bone's pose when the track started, blended from
};

}  // namespace armature

#pragma once
// A bone's interpolator: blends from the bone's pose into its track, then plays the track's
// key frames over the tween duration, easing between frames by the from-frame's easing.
// Reaching a key frame sets the bone's Z order, blend function and display, and raises the
// frame's event.
#include <cstdint>
#include <vector>

#include "armature/ArmatureData.h"
#include "armature/ProcessBase.h"

namespace armature {

class ArmatureAnimation;
class Bone;

// What a tween reads only when its track starts, while it blends in and when it raises an
// event: its bone keeps it, away from the line the tween's step reads.
struct TweenColdState {
    ArmatureAnimation* animation = nullptr;
    NodeTransform blendFrom;  // the bone's pose when the track started, blended from
};

class Tween final : public ProcessBase {
public:
    explicit Tween(Bone* bone) : bone_(bone) {}
    // The same step as every process, its handler called directly.
    void update(float dt) override {
        if (advanceClock(dt)) updateHandler();
    }
    // Steps each tween in turn, as its update would. The tweens of one movement mostly hold
    // alike clocks: one clock step is worked and handed to each tween whose clock equals the
    // worked one's, byte for byte, before its step. The list is read by index: a tween's step
    // may play another movement, which makes the list again.
    static void updateAll(const std::vector<Tween*>& tweens, float dt);

    void play(MovementBoneData* track, int durationTo, int durationTween, int loop, int tweenEasing);
    // Stops and forgets the track.
    void clearTrack();
    bool hasTrack() const { return track_ != nullptr; }
    MovementBoneData* getMovementBoneData() const { return track_; }
    void gotoAndPlay(int frameIndex);
    void setAnimation(ArmatureAnimation* animation);
    ArmatureAnimation* getAnimation() const;

protected:
    void updateHandler() override;

private:
    // What the pose at the clock is: the blend into the first key frame, the single key frame,
    // or the track at its played time.
    enum class PoseKind : std::uint8_t { Blend, Single, Track };
    PoseKind poseKind() const {
        if (loopType_ == LoopType::NoLoop || loopType_ == LoopType::ToLoopFront) return PoseKind::Blend;
        if (loopType_ == LoopType::SingleFrame) return isComplete_ ? PoseKind::Single : PoseKind::Blend;
        return PoseKind::Track;
    }
    // The handler's parts: the clock's loop ends (with advanceClock, the whole clock step),
    // then the pose at the clock. Inline into the handler and updateAll.
    // True when the step went past the loop's end.
    inline bool stepLoop();
    inline void applyPose(PoseKind kind, float played, bool wrapped);
    // The track position (frames from its start) a track pose shows.
    float playedTime() const { return static_cast<float>(rawDuration_ - 1) * currentPercent_; }
    // The pose at the track position (frames from the start of the track); fromStart: the track
    // played up to there rather than jumped. Inline, with setPose, into the frame step (Tween.cpp
    // alone calls them).
    inline void applyTrackAt(float playedTime, bool raiseEvents, bool fromStart, bool wrapped = false);
    void arriveKeyFrame(const FrameData& frame, bool raiseEvent);
    inline void setPose(const PoseValues& from, const PoseValues& to, float t);
    // setPose from one frame's pose into another's, with the colour.
    inline void setPose(const NodeTransform& from, const NodeTransform& to, float t);
    // setPose's colour part, apart: few key frames carry colour.
    void setColor(const NodeTransform& from, const NodeTransform& to, float t);
    // Its bone's parts a tween reads: the cold state, and the pose, eased without handing the
    // tween data out (which marks it written). Inline (Tween.cpp alone calls them).
    inline TweenColdState& cold() const;
    inline NodeTransform& pose() const;

    // With the clock, what every frame reads, and nothing else: 64 bytes in its bone's hot lines.
    int keyFrameIndex_ = -1;             // the last key frame arrived at
    MovementBoneData* track_ = nullptr;  // owned by the animation data
    Bone* bone_;
};

}  // namespace armature

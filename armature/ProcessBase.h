#pragma once
// The timing base shared by an armature's animation and its bones' tweens: a frame clock at
// 60 frames a second, scaled by the process scale, running through a blend-in of
// nextFrameIndex frames and then the movement. Subclasses advance their state in
// updateHandler once the percent reaches 1.
#include <cmath>
#include <cstdint>

namespace armature {

// One byte, beside the flags: a bone's tween keeps its whole step on one cache line.
enum class LoopType : std::uint8_t {
    SingleFrame,  // a movement of one frame: completes after its blend-in
    NoLoop,       // blending into a movement that plays once
    ToLoopFront,  // blending into a looping movement
    Ended,        // playing a movement once
    LoopFront,    // looping
};

// A process's whole timing state, every byte a value: a step reads nothing else (with dt and,
// for a tween, its track), so clocks alike byte for byte step alike.
struct ProcessClock {
    float processScale_ = 1;
    bool isPause_ = true;
    bool isComplete_ = true;
    bool isPlaying_ = false;
    LoopType loopType_ = LoopType::NoLoop;
    float currentPercent_ = 0;
    int rawDuration_ = 0;
    int tweenEasing_ = 0;
    int durationTween_ = 0;
    float currentFrame_ = 0;
    int curFrameIndex_ = 0;
    int nextFrameIndex_ = 0;
};
static_assert(sizeof(ProcessClock) == 9 * 4, "a clock without padding");

class ProcessBase : protected ProcessClock {
public:
    static constexpr float kFrameInterval = 1.0f / 60;

    virtual ~ProcessBase() = default;

    virtual void pause() { isPause_ = true; }
    virtual void resume() { isPause_ = false; }
    virtual void stop() {
        isComplete_ = true;
        isPlaying_ = false;
    }
    // Nothing while paused or complete, without frames, or for a step above one second.
    virtual void update(float dt) {
        if (advanceClock(dt)) updateHandler();
    }
    // Jumps into the movement proper (past any blend-in) at the frame index.
    void gotoFrame(int frameIndex);

    void setProcessScale(float scale) { processScale_ = scale; }
    float getProcessScale() const { return processScale_; }
    bool isPause() const { return isPause_; }
    bool isComplete() const { return isComplete_; }
    bool isPlaying() const { return isPlaying_; }
    float getCurrentPercent() const { return currentPercent_; }
    int getRawDuration() const { return rawDuration_; }
    int getCurrentFrameIndex() const { return curFrameIndex_; }
    LoopType getLoopType() const { return loopType_; }

protected:
    // A new movement: playing from frame 0 through a blend-in of blendFrames frames.
    void reset(int blendFrames, int tweenEasing);
    virtual void updateHandler() {}
    // The clock's step; false when it stands still. Inline: every bone's tween takes it each frame.
    bool advanceClock(float dt) {
        if (isComplete_ || isPause_ || rawDuration_ <= 0 || dt > 1) return false;
        if (nextFrameIndex_ <= 0) {
            currentPercent_ = 1;
            currentFrame_ = 0;
        } else {
            const float span = static_cast<float>(nextFrameIndex_);
            currentFrame_ += processScale_ * dt / kFrameInterval;
            currentPercent_ = currentFrame_ / span;
            // The remainder of a frame inside the span is the frame itself: no library call.
            if (!(std::fabs(currentFrame_) < span)) currentFrame_ = std::fmod(currentFrame_, span);
        }
        return true;
    }
};

}  // namespace armature

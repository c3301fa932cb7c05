#include "armature/ProcessBase.h"

#include <cmath>

namespace armature {

void ProcessBase::reset(int blendFrames, int tweenEasing) {
    isPause_ = false;
    isComplete_ = false;
    isPlaying_ = true;
    currentFrame_ = 0;
    currentPercent_ = 0;
    curFrameIndex_ = 0;
    nextFrameIndex_ = blendFrames;
    tweenEasing_ = tweenEasing;
}

void ProcessBase::update(float dt) {
    if (isComplete_ || isPause_ || rawDuration_ <= 0 || dt > 1) return;
    if (nextFrameIndex_ <= 0) {
        currentPercent_ = 1;
        currentFrame_ = 0;
    } else {
        currentFrame_ += processScale_ * dt / kFrameInterval;
        currentPercent_ = currentFrame_ / static_cast<float>(nextFrameIndex_);
        currentFrame_ = std::fmod(currentFrame_, static_cast<float>(nextFrameIndex_));
    }
    updateHandler();
}

void ProcessBase::gotoFrame(int frameIndex) {
    if (loopType_ == LoopType::NoLoop) loopType_ = LoopType::Ended;
    if (loopType_ == LoopType::ToLoopFront) loopType_ = LoopType::LoopFront;
    curFrameIndex_ = frameIndex;
    nextFrameIndex_ = durationTween_;
}

}  // namespace armature

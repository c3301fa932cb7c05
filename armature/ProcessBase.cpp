/*
 * Starts a process's clock for a new movement, or moves it past the blend-in.
 */
#include "armature/ProcessBase.h"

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

void ProcessBase::gotoFrame(int frameIndex) {
    // The blending kinds turn into their playing kinds; SingleFrame, Ended and LoopFront stay as
    // they are.
    if (loopType_ == LoopType::NoLoop) loopType_ = LoopType::Ended;
    if (loopType_ == LoopType::ToLoopFront) loopType_ = LoopType::LoopFront;
    curFrameIndex_ = frameIndex;
    nextFrameIndex_ = durationTween_;
}

}  // namespace armature

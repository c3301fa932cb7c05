#pragma once
// The seconds per frame a game may ask for: 0 to 1. The run loop sleeps 1 ms a pass, so an
// interval up to that pass runs a frame at every pass and is kept as the pass (what a frame
// takes at the least); with more than a second between frames the window stops answering.
#include <algorithm>

namespace engine {

constexpr double kAnimationLoopPass = 0.001, kMaxAnimationInterval = 1.0;

inline bool isUsableAnimationInterval(double seconds) {
    return seconds >= 0 && seconds <= kMaxAnimationInterval;
}

// The interval kept for a usable one.
inline float runnableAnimationInterval(double seconds) {
    return static_cast<float>(std::max(seconds, kAnimationLoopPass));
}

}  // namespace engine

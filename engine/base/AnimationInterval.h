#pragma once
// The seconds per frame a game may ask for: the run loop sleeps 1 ms a pass, so nothing shorter
// runs, and with more than a second between frames the window stops answering.
namespace engine {

constexpr double kMinAnimationInterval = 0.001, kMaxAnimationInterval = 1.0;

inline bool isUsableAnimationInterval(double seconds) {
    return seconds >= kMinAnimationInterval && seconds <= kMaxAnimationInterval;
}

}  // namespace engine

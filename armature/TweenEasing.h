#pragma once
// The easing numbers that ".c2b" key frames and movements carry, mapped to curves. The file
// format does not name them: this table is the one place to correct them. 0 and any number
// not listed ease linearly.
namespace armature {

enum TweenEasing {
    kLinear = 0,
    kSineIn, kSineOut, kSineInOut,
    kQuadIn, kQuadOut, kQuadInOut,
    kCubicIn, kCubicOut, kCubicInOut,
    kQuartIn, kQuartOut, kQuartInOut,
    kQuintIn, kQuintOut, kQuintInOut,
    kExpoIn, kExpoOut, kExpoInOut,
    kCircIn, kCircOut, kCircInOut,
    kElasticIn, kElasticOut, kElasticInOut,
    kBackIn, kBackOut, kBackInOut,
    kBounceIn, kBounceOut, kBounceInOut,
};

// Whether the number names a curve (others ease linearly).
inline bool isEasingCurve(int easing) { return easing >= kSineIn && easing <= kBounceInOut; }
// The eased fraction of t inside (0, 1) by one of the curves.
float easeCurve(int easing, float t);
// The eased fraction of t in [0, 1]; 0 and 1 map to themselves. Inline: a tween eases every
// frame, most often linearly.
inline float easeTween(int easing, float t) {
    if (!isEasingCurve(easing) || t <= 0 || t >= 1) return t;
    return easeCurve(easing, t);
}

}  // namespace armature

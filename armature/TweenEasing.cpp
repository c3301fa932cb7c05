/*
 * Splits an easing number into a curve family and a direction, so that one "in" curve per family
 * also serves "out" and "in-out".
 */
#include "armature/TweenEasing.h"

#include <cmath>
#include <numbers>

namespace armature {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;

// One bounce: a parabola with its top at (centre / 2.75, top).
float bounceArc(float t, float centre, float top) {
    const float d = t - centre / 2.75f;
    return 7.5625f * d * d + top;
}

float bounceOut(float t) {
    if (t < 1 / 2.75f) return bounceArc(t, 0, 0);
    if (t < 2 / 2.75f) return bounceArc(t, 1.5f, 0.75f);
    if (t < 2.5f / 2.75f) return bounceArc(t, 2.25f, 0.9375f);
    // The arcs meet at 1. For t = 0.5 the second arc gives 7.5625 * 0.04545 squared + 0.75, about
    // 0.766.
    return bounceArc(t, 2.625f, 0.984375f);
}

float elasticIn(float t) {
    // Pins the ends: at t = 0 the formula would give about -0.0005.
    if (t <= 0 || t >= 1) return t;
    return -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1.075f) * 2 * kPi / 0.3f);
}

// The curve of an "in" easing; "out" and "in-out" are made from it.
float easeIn(int family, float t) {
    switch (family) {
    case 0: return 1 - std::cos(t * kPi / 2);
    case 1: return t * t;
    case 2: return t * t * t;
    case 3: return t * t * t * t;
    case 4: return t * t * t * t * t;
    case 5: return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
    case 6: return 1 - std::sqrt(1 - t * t);
    case 7: return elasticIn(t);
    case 8: return t * t * ((kBack + 1) * t - kBack);
    default: return 1 - bounceOut(1 - t);
    }
}

}  // namespace

// Needs a number from kSineIn to kBounceInOut. kQuadOut is 5, so 4 / 3 picks family 1 and 4 % 3
// picks "out": t = 0.5 gives 1 - 0.25 = 0.75.
float easeCurve(int easing, float t) {
    const int family = (easing - kSineIn) / 3;
    switch ((easing - kSineIn) % 3) {
    case 0: return easeIn(family, t);
    case 1: return 1 - easeIn(family, 1 - t);
    default: return t < 0.5f ? easeIn(family, 2 * t) / 2 : 1 - easeIn(family, 2 - 2 * t) / 2;
    }
}

}  // namespace armature

/*
 * Offers degree-based trigonometry over the radian functions of <cmath>, in float, plus a wrap for
 * angles.
 */
#pragma once
#include <cmath>

namespace spine {

constexpr float SP_PI = 3.14159265358979323846f;
constexpr float SP_DEG_RAD = SP_PI / 180.f;
constexpr float SP_RAD_DEG = 180.f / SP_PI;

inline float cosDeg(float degrees) { return std::cos(degrees * SP_DEG_RAD); }
inline float sinDeg(float degrees) { return std::sin(degrees * SP_DEG_RAD); }
inline float atan2Deg(float y, float x) { return std::atan2(y, x) * SP_RAD_DEG; }

// An angle in (-180, 180].
inline float wrap180(float degrees) {
    // The remainder keeps the sign: 540 gives 180 and stays, -540 gives -180 and becomes 180.
    degrees = std::fmod(degrees, 360.f);
    if (degrees > 180) degrees -= 360;
    else if (degrees <= -180) degrees += 360;
    return degrees;
}

}  // namespace spine

#pragma once
// The geometry of fitting a shadow map's light camera to the ground the main camera sees:
// screen points unprojected to the far plane, their rays met with the ground plane (normal to
// one axis at a height), and the full fit's four ground corners, extent and focus length.
// Pure math on the game thread.
#include <array>

#include "engine/base/DirectorMath.h"

namespace engine::shadow_fit {

using Point = std::array<float, 3>;

struct Screen {
    float width = 0, height = 0;  // the window in points
};

// The point at window position (x, y) and depth z (0 near, 1 far), through the inverse
// view-projection; divided by w when w is not 0.
Point unprojectScreenPoint(float x, float y, float z, const dmath::Mat4& inverseViewProjection, Screen screen);

// Meets the ray from the eye through the far-plane point under (x, y) with the ground. out's
// axis component becomes the height in every case; the other two only on a hit. A ray parallel
// to the ground (a near-zero divisor) or one pointing away (t not above 0, NaN included) misses.
bool intersectGround(float x, float y, const Point& eye, Point& out, const dmath::Mat4& inverseViewProjection,
                     float height, int axis, Screen screen);

struct FullFit {
    bool ok = false;
    Point bottomLeft{}, bottomRight{}, topRight{}, topLeft{};
    float extent = 0;
    float focusLength = 0;
    Point target{};
};

struct FitInput {
    dmath::Mat4 inverseViewProjection;
    dmath::Mat4 world;      // the main camera's node-to-world transform
    Point farCornerRight{};  // camera-space directions of the top corners, scaled to the draw distance
    Point farCornerLeft{};
    float minDrawDistance = 1200;
    float nearPlane = 1;
    float groundHeight = 0;
    int groundAxis = 1;
    Screen screen;
};

// Steps of the full fit up to the light camera's target: no bottom corner on the ground, no fit.
FullFit fitToGround(const FitInput& in);

}  // namespace engine::shadow_fit

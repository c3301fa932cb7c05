/*
 * Finds the stretch of a ground plane that the camera sees, as four corners, an extent, a target
 * and a focus length. Rays through the bottom screen corners are cast first, because their
 * distance sets the extent that then limits the top corners. If neither bottom ray meets the
 * ground, the fit is returned early, before ok is set.
 */
#include "engine/3d/ShadowFit.h"

#include <cmath>

namespace engine::shadow_fit {

namespace {

constexpr float kParallel = 1e-6f;

Point transform(const dmath::Mat4& m, const Point& p) {
    const dmath::Vec4 r = m * dmath::Vec4{p[0], p[1], p[2], 1.0f};
    return {r.x, r.y, r.z};
}

float squaredDistance(const Point& a, const Point& b) {
    float sum = 0;
    for (int i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

Point scaled(const Point& p, float s) { return {p[0] * s, p[1] * s, p[2] * s}; }

// A top corner: on the ground when its ray meets it within the extent, else the far corner
// put down on the ground.
Point topCorner(float x, const FitInput& in, const Point& eye, const Point& farCorner, float extent, float r) {
    Point corner = eye;
    const bool hit = intersectGround(x, in.screen.height, eye, corner, in.inverseViewProjection, in.groundHeight,
                                     in.groundAxis, in.screen);
    if (hit && squaredDistance(corner, eye) <= extent * extent) return corner;
    // The far corner is scaled in local space, before the world transform, so it moves out along
    // its line from the eye; only then is it dropped onto the ground.
    Point far = transform(in.world, scaled(farCorner, r));
    far[in.groundAxis] = in.groundHeight;
    return far;
}

}  // namespace

// Maps screen position and depth to -1..1, so half the width gives 0 and a z of 1 is the far
// plane. A w of 0 skips the divide.
Point unprojectScreenPoint(float x, float y, float z, const dmath::Mat4& inverseViewProjection, Screen screen) {
    const dmath::Vec4 ndc{x / screen.width * 2 - 1, y / screen.height * 2 - 1, z * 2 - 1, 1};
    const dmath::Vec4 p = inverseViewProjection * ndc;
    if (p.w == 0) return {p.x, p.y, p.z};
    return {p.x / p.w, p.y / p.w, p.z / p.w};
}

// Walks from the eye towards the far plane: an eye at 10, a far point at -90 and ground at 0 give
// t = -10 / -100 = 0.1. A t above 1 still counts as a hit. Even on false, out has its axis
// coordinate set to height.
bool intersectGround(float x, float y, const Point& eye, Point& out, const dmath::Mat4& inverseViewProjection,
                     float height, int axis, Screen screen) {
    const Point far = unprojectScreenPoint(x, y, 1, inverseViewProjection, screen);
    out[axis] = height;
    const float divisor = far[axis] - eye[axis];
    // The negated test also rejects NaN, along with rays nearly parallel to the ground.
    if (!(std::fabs(divisor) > kParallel)) return false;
    const float t = (height - eye[axis]) / divisor;
    if (!(t > 0)) return false;
    for (int i = 0; i < 3; ++i)
        if (i != axis) out[i] = eye[i] + t * (far[i] - eye[i]);
    return true;
}

FullFit fitToGround(const FitInput& in) {
    FullFit fit;
    const Point eye = transform(in.world, {0, 0, 0});
    fit.bottomLeft = fit.bottomRight = eye;
    const bool left = intersectGround(0, 0, eye, fit.bottomLeft, in.inverseViewProjection, in.groundHeight,
                                      in.groundAxis, in.screen);
    const bool right = intersectGround(in.screen.width, 0, eye, fit.bottomRight, in.inverseViewProjection,
                                       in.groundHeight, in.groundAxis, in.screen);
    if (!left && !right) return fit;
    // Only the right corner on the ground: it stands in for the left one.
    if (!left) fit.bottomLeft = fit.bottomRight;
    float nearest = left ? squaredDistance(fit.bottomLeft, eye) : squaredDistance(fit.bottomRight, eye);
    if (left && right) nearest = std::fmin(nearest, squaredDistance(fit.bottomRight, eye));
    const float d = std::sqrt(nearest);
    const float m = in.minDrawDistance;
    // The two formulas meet at d = m, where both give 2m. With m = 10, a d of 4 gives 14 and a d
    // of 20 gives 14 + 40 = 54.
    fit.extent = m > d ? m + d : (d - m) * 1.4f + 2 * d;
    const float r = fit.extent / m;
    fit.topRight = topCorner(in.screen.width, in, eye, in.farCornerRight, fit.extent, r);
    fit.topLeft = topCorner(0, in, eye, in.farCornerLeft, fit.extent, r);
    Point middle;
    for (int i = 0; i < 3; ++i) middle[i] = (fit.topRight[i] + fit.topLeft[i]) * 0.5f;
    fit.focusLength = std::sqrt(squaredDistance(middle, eye)) - in.nearPlane;
    for (int i = 0; i < 3; ++i) fit.target[i] = (fit.bottomLeft[i] + fit.topRight[i]) * 0.5f;
    fit.ok = true;
    return fit;
}

}  // namespace engine::shadow_fit

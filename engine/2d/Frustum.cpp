#include "engine/2d/Frustum.h"

namespace engine {

void Plane::initPlane(Vec3 n, float d) {
    const float length = n.length();
    // A degenerate matrix row leaves a plane nothing lies in front of.
    if (length == 0) {
        normal = {}, distance = 0;
        return;
    }
    normal = n * (1 / length);
    distance = d / length;
}

Plane::Side Plane::getSide(Vec3 p) const {
    const float d = dist2Plane(p);
    return d > 0 ? kFront : d < 0 ? kBehind : kOnPlane;
}

void Frustum::initFrustum(const Mat4& vp) {
    initialized_ = true;
    // Row r of the matrix is (m[r], m[4 + r], m[8 + r], m[12 + r]); each plane is row 3 plus or
    // minus row 0 (left, right), 1 (bottom, top) or 2 (near, far), its vector negated.
    const float* m = vp.m;
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        const Vec3 n{m[3] + sign * m[row], m[7] + sign * m[4 + row], m[11] + sign * m[8 + row]};
        planes_[i].initPlane(n * -1.0f, m[15] + sign * m[12 + row]);
        writeLanes(i);
    }
}

void Frustum::setClipZ(bool on) {
    clipZ_ = on;
    writeLanes(kNear);
    writeLanes(kFar);
}

void Frustum::writeLanes(int i) {
    // Without clip-Z the near and far lanes hold zero planes, which nothing is in front of.
    const Plane plane = i < kNear || clipZ_ ? planes_[i] : Plane{};
    PlaneLanes& lanes = lanes_[i / 4];
    const int lane = i % 4;
    lanes.x[lane] = plane.normal.x, lanes.y[lane] = plane.normal.y, lanes.z[lane] = plane.normal.z;
    lanes.distance[lane] = plane.distance;
    lanes.absX[lane] = std::fabs(plane.normal.x), lanes.absY[lane] = std::fabs(plane.normal.y);
    lanes.absZ[lane] = std::fabs(plane.normal.z);
}

bool Frustum::isSphereOutOfFrustum(Vec3 centre, float radius) const {
    if (!initialized_) return false;
    for (int i = 0; i < planeCount(); ++i)
        if (radius < planes_[i].dist2Plane(centre)) return true;
    return false;
}

}  // namespace engine

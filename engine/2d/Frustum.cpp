#include "engine/2d/Frustum.h"

namespace engine {

void Frustum::initFrustum(const Mat4& vp) {
    // Row r of the matrix: (m[r], m[4 + r], m[8 + r], m[12 + r]); planes are row 3 +/- row k.
    auto row = [&vp](int r) { return Vec4(vp.m[r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]); };
    const Vec4 w = row(3);
    const Vec4 rows[3] = {row(0), row(1), row(2)};
    for (int i = 0; i < 6; ++i) {
        const Vec4 r = rows[i / 2];
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        Vec3 n{w.x + sign * r.x, w.y + sign * r.y, w.z + sign * r.z};
        float d = w.w + sign * r.w;
        const float length = n.length();
        if (length > 0) n = n * (1 / length), d /= length;
        planes_[i] = {n, d};
    }
    initialized_ = true;
}

bool Frustum::isOutOfFrustum(Vec3 lo, Vec3 hi) const {
    for (int i = 0; i < planeCount(); ++i) {
        const Plane& p = planes_[i];
        // The box corner farthest along the normal.
        const Vec3 corner{p.normal.x >= 0 ? hi.x : lo.x, p.normal.y >= 0 ? hi.y : lo.y, p.normal.z >= 0 ? hi.z : lo.z};
        if (p.normal.dot(corner) + p.distance < 0) return true;
    }
    return false;
}

bool Frustum::isSphereOutOfFrustum(Vec3 centre, float radius) const {
    for (int i = 0; i < planeCount(); ++i)
        if (planes_[i].normal.dot(centre) + planes_[i].distance < -radius) return true;
    return false;
}

}  // namespace engine

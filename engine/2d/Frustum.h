#pragma once
// Six planes taken from a view-projection matrix, normals pointing out of the frustum. A box or
// sphere is outside when it lies wholly in front of one plane; near and far count only with
// clip-Z. Before initFrustum nothing is outside.
#include "engine/kit/Math.h"

namespace engine {

struct Plane {
    enum Side { kOnPlane = 0, kFront = 1, kBehind = 2 };
    Vec3 normal;        // unit length
    float distance = 0;  // normal . p == distance on the plane

    // Normalises both by the normal's length.
    void initPlane(Vec3 n, float d);
    float dist2Plane(Vec3 p) const { return normal.dot(p) - distance; }
    Side getSide(Vec3 p) const;
};

class Frustum {
public:
    enum PlaneIndex { kLeft, kRight, kBottom, kTop, kNear, kFar };

    void initFrustum(const Mat4& viewProjection);
    bool isInitialized() const { return initialized_; }
    void setClipZ(bool on) { clipZ_ = on; }
    bool isClipZ() const { return clipZ_; }
    const Plane& getPlane(PlaneIndex index) const { return planes_[index]; }
    // Inline: sprites test their bounds against it in every visit.
    bool isOutOfFrustum(Vec3 boxMin, Vec3 boxMax) const {
        if (!initialized_) return false;
        for (int i = 0; i < planeCount(); ++i) {
            const Vec3& n = planes_[i].normal;
            // The corner deepest inside the plane.
            const Vec3 corner{n.x < 0 ? boxMax.x : boxMin.x, n.y < 0 ? boxMax.y : boxMin.y,
                              n.z < 0 ? boxMax.z : boxMin.z};
            if (planes_[i].dist2Plane(corner) > 0) return true;
        }
        return false;
    }
    bool isSphereOutOfFrustum(Vec3 centre, float radius) const;

private:
    int planeCount() const { return clipZ_ ? 6 : 4; }

    Plane planes_[6];
    bool clipZ_ = true;
    bool initialized_ = false;
};

}  // namespace engine

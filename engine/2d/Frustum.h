#pragma once
// Six planes taken from a view-projection matrix, normals pointing inwards. A box or sphere is
// outside when it lies wholly behind one plane; near and far count only with clip-Z.
#include "engine/kit/Math.h"

namespace engine {

class Frustum {
public:
    void initFrustum(const Mat4& viewProjection);
    bool isInitialized() const { return initialized_; }
    void setClipZ(bool on) { clipZ_ = on; }
    bool isOutOfFrustum(Vec3 boxMin, Vec3 boxMax) const;
    bool isSphereOutOfFrustum(Vec3 centre, float radius) const;

private:
    struct Plane {
        Vec3 normal;
        float distance = 0;  // normal . p + distance >= 0 inside
    };
    int planeCount() const { return clipZ_ ? 6 : 4; }

    Plane planes_[6];  // left, right, bottom, top, near, far
    bool clipZ_ = true;
    bool initialized_ = false;
};

}  // namespace engine

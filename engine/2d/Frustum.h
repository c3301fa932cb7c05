#pragma once
// Six planes taken from a view-projection matrix, normals pointing out of the frustum. A box or
// sphere is outside when it lies wholly in front of one plane; near and far count only with
// clip-Z. Before initFrustum nothing is outside.
#include <cmath>
#include <cstdint>
#include <cstring>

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
    // A box is out when even its corner deepest inside a plane is in front of it: the centre's
    // distance less the half-extents along the normal's absolute value.
    bool isOutOfFrustum(Vec3 boxMin, Vec3 boxMax) const {
        const Vec3 centre{(boxMin.x + boxMax.x) * 0.5f, (boxMin.y + boxMax.y) * 0.5f, (boxMin.z + boxMax.z) * 0.5f};
        const Vec3 half{(boxMax.x - boxMin.x) * 0.5f, (boxMax.y - boxMin.y) * 0.5f, (boxMax.z - boxMin.z) * 0.5f};
        return isCentredBoxOut(centre, half);
    }
    // Inline: sprites test their bounds against it in every visit. Four planes per step, each
    // lane computed as one plane alone would be.
    bool isCentredBoxOut(Vec3 centre, Vec3 half) const {
        if (!initialized_) return false;
        for (int group = 0; group < (clipZ_ ? 2 : 1); ++group) {
            const PlaneLanes& p = lanes_[group];
            const Lanes dist = p.x * centre.x + p.y * centre.y + p.z * centre.z - p.distance;
            const Lanes reach = p.absX * half.x + p.absY * half.y + p.absZ * half.z;
            const auto out = dist > reach;
            std::uint64_t words[2];
            std::memcpy(words, &out, sizeof words);
            if (words[0] | words[1]) return true;
        }
        return false;
    }
    // The rectangle (0, 0, size) under the transform spans its scaled first two columns from its
    // origin: the box is centred half-way along both, reaching half their absolute values on
    // each axis. The three axes at once, each lane as the scalar sums would be.
    bool isRectOut(const Mat4& transform, Size size) const {
        if (!initialized_) return false;
        Lanes across, up, origin;
        std::memcpy(&across, transform.m, sizeof across);
        std::memcpy(&up, transform.m + 4, sizeof up);
        std::memcpy(&origin, transform.m + 12, sizeof origin);
        across *= size.width;
        up *= size.height;
        const Lanes centre = origin + (across + up) * 0.5f;
        const Lanes half = (absolute(across) + absolute(up)) * 0.5f;
        return isCentredBoxOut(Vec3{centre[0], centre[1], centre[2]}, Vec3{half[0], half[1], half[2]});
    }
    bool isSphereOutOfFrustum(Vec3 centre, float radius) const;

private:
    int planeCount() const { return clipZ_ ? 6 : 4; }

    typedef float Lanes __attribute__((vector_size(16)));
    typedef std::uint32_t Bits __attribute__((vector_size(16)));
    static Lanes absolute(Lanes v) {
        Bits bits;
        std::memcpy(&bits, &v, sizeof bits);
        bits &= 0x7FFFFFFFu;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // The planes across lanes: left to top, then near, far and two that nothing is in front of.
    struct PlaneLanes {
        Lanes x, y, z, distance, absX, absY, absZ;
    };

    Plane planes_[6];
    PlaneLanes lanes_[2] = {};
    bool clipZ_ = true;
    bool initialized_ = false;
};

}  // namespace engine

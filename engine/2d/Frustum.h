#pragma once
// Six planes taken from a view-projection matrix, normals pointing out of the frustum. A box or
// sphere is outside when it lies wholly in front of one plane; near and far count only with
// clip-Z. Before initFrustum nothing is outside.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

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
    void setClipZ(bool on);
    bool isClipZ() const { return clipZ_; }
    const Plane& getPlane(PlaneIndex index) const { return planes_[index]; }
    // A box is out when even its corner deepest inside a plane is in front of it: the centre's
    // distance less the half-extents along the normal's absolute value.
    bool isOutOfFrustum(Vec3 boxMin, Vec3 boxMax) const {
        const Lanes lo{boxMin.x, boxMin.y, boxMin.z, 0}, hi{boxMax.x, boxMax.y, boxMax.z, 0};
        return isBoxOut((lo + hi) * kHalf, (hi - lo) * kHalf);
    }
    // The rectangle (0, 0, size) under the transform spans its scaled first two columns from its
    // origin: the box is centred half-way along both, reaching half their absolute values on
    // each axis. The three axes at once, each lane as the scalar sums would be.
    [[gnu::always_inline]] bool isRectOut(const Mat4& transform, Size size) const {
        Lanes across, up, origin;
        std::memcpy(&across, transform.m, sizeof across);
        std::memcpy(&up, transform.m + 4, sizeof up);
        std::memcpy(&origin, transform.m + 12, sizeof origin);
        // Both extents in one load.
        const Lanes extents = std::bit_cast<Lanes>(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&size)));
        across *= math_detail::spread<0>(extents);
        up *= math_detail::spread<1>(extents);
        return isBoxOut(origin + (across + up) * kHalf, (absolute(across) + absolute(up)) * kHalf);
    }
    bool isSphereOutOfFrustum(Vec3 centre, float radius) const;

private:
    int planeCount() const { return clipZ_ ? 6 : 4; }

    typedef math_detail::Column Lanes;
    typedef std::int32_t Bits __attribute__((vector_size(16)));
    // Lane 3 (w) is never read, so these constants leave it zero: a vector constant loads in
    // one instruction where a uniform one is built from a scalar.
    static constexpr Lanes kHalf = {0.5f, 0.5f, 0.5f, 0};
    static constexpr Bits kMagnitude = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0};
    static Lanes absolute(Lanes v) {
        Bits bits;
        std::memcpy(&bits, &v, sizeof bits);
        bits &= kMagnitude;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // The planes across lanes: left to top, then near, far and two that nothing is in front of.
    struct PlaneLanes {
        Lanes x, y, z, distance, absX, absY, absZ;
        // Lanes set (all bits) where the box lies in front of the plane.
        Bits outside(const Lanes (&centre)[3], const Lanes (&half)[3]) const {
            const Lanes dist = x * centre[0] + y * centre[1] + z * centre[2] - distance;
            const Lanes reach = absX * half[0] + absY * half[1] + absZ * half[2];
            return dist > reach;
        }
    };
    // Lanes 0 to 2 of centre and half are x, y, z; both plane groups' masks meet in one test.
    // All planes are zero before initFrustum and a zero plane has nothing in front of it (its
    // sums are zeros or NaN, and neither compares greater), so no flag is asked.
    [[gnu::always_inline]] bool isBoxOut(Lanes centre, Lanes half) const {
        using math_detail::spread;
        const Lanes c[3] = {spread<0>(centre), spread<1>(centre), spread<2>(centre)};
        const Lanes h[3] = {spread<0>(half), spread<1>(half), spread<2>(half)};
        // Without clip-Z the near and far lanes are zero planes too (writeLanes): no flag asked.
        const Bits out = lanes_[0].outside(c, h) | lanes_[1].outside(c, h);
        return _mm_movemask_ps(std::bit_cast<__m128>(out)) != 0;
    }

    // Plane i into its group's lane.
    void writeLanes(int i);

    Plane planes_[6];
    PlaneLanes lanes_[2] = {};
    bool clipZ_ = true;
    bool initialized_ = false;
};

}  // namespace engine

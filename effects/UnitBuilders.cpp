/*
 * Turns the live units' position, scale and orientation into the world arrays of the store. Each
 * calculation is written once as a template over a base: one base hands every unit the same effect
 * matrix, the other works out a matrix per unit from its birth. The exported functions at the end
 * only choose the base and, where needed, the multiplication order. Position, scale and the output
 * array a builder writes must be allocated beforehand, while a missing angle or origin array
 * counts as no rotation.
 */
#include "effects/UnitBuilders.h"

#include "effects/Effect.h"
#include "effects/UnitMath.h"
#include "effects/UnitStore.h"
#include "engine/2d/Camera.h"

namespace Eff3D {

using engine::Mat4;
using engine::Vec3;
using namespace unit_math;

namespace {

// The effect matrix shared by every unit.
struct WorldBase {
    // Held by reference, so the matrix must outlive the base; the callers below build the base as
    // a temporary that lasts for the whole call.
    const Mat4& m;
    static constexpr bool kBirth = false;
    const Mat4& at(std::uint16_t) const { return m; }
};

// Each unit's birth matrix under the relative node's transform, mirrored for a reversed resource.
struct BirthBase {
    // Needs the store's birth matrices allocated, since at() indexes them untested.
    const CEffectUnitStore& s;
    Mat4 relative;
    bool reversed;
    static constexpr bool kBirth = true;
    // The node's transform is read once here, so all units of one build share the same value.
    BirthBase(const CEffectUnitStore& store, const CEffect& effect)
        : s(store), relative(effect.GetRelativeNodeTransform()), reversed(effect.IsReversed()) {}
    Mat4 at(std::uint16_t i) const {
        const Mat4 b = relative * s.m_BirthMatrix[i];
        // The mirror is applied to the whole product, so the node's transform is mirrored together
        // with the birth matrix.
        return reversed ? MirrorZ(b) : b;
    }
};

template <class F>
void forLive(CEffectUnitStore& s, F f) {
    // f must not add or remove live indices, because that could invalidate the iterators of this
    // loop.
    for (std::uint16_t i : s.Live()) f(i);
}

template <class Base>
void axisAngle(CEffectUnitStore& s, const Vec3* axis, const Base& base) {
    forLive(s, [&](std::uint16_t i) {
        const Mat4& o = s.m_OriginMatrix ? s.m_OriginMatrix[i] : Mat4{};
        // Without a given axis the unit turns about its origin matrix's second column, the
        // direction its own Y axis points to. With no origin matrix either, that is (0, 1, 0).
        const Vec3 a = axis ? *axis : Normalize({o.m[4], o.m[5], o.m[6]});
        const float angle = s.m_Angle ? s.m_Angle[i] : 0.0f;
        // Read from the right: origin first, then scale, then the turn by the negated angle.
        // WithTranslation overwrites the translation, so any offset in the origin matrix is
        // dropped and the position alone places the unit.
        s.m_WorldMatrix[i] = base.at(i) * WithTranslation(RotAxis(a, -angle) * Scale(s.m_Scale[i]) * o, s.m_Position[i]);
    });
}

// Orientation (origin, Euler or none) and scale in the order given, then the unit's position.
enum class Order { ScaleOrigin, OriginEulerXYZ, OriginEulerYXZ, OriginScale };
// The order decides which axes the scale stretches. Take scale (2, 1, 1) and an origin that turns
// X onto Y: ScaleOrigin sends (1, 0, 0) to (0, 1, 0), still of length 1, while OriginScale sends
// it to (0, 2, 0).
template <class Base>
void oriented(CEffectUnitStore& s, Order order, const Base& base) {
    forLive(s, [&](std::uint16_t i) {
        const Mat4 o = s.m_OriginMatrix ? s.m_OriginMatrix[i] : Mat4{};
        const Mat4 sc = Scale(s.m_Scale[i]);
        Mat4 local;
        switch (order) {
        case Order::ScaleOrigin: local = sc * o; break;
        case Order::OriginScale: local = o * sc; break;
        // The Euler orders read m_Euler without a test, so it must be allocated. A point is scaled
        // first, then turned about Z, Y and X, and last by the origin.
        case Order::OriginEulerXYZ: {
            const Vec3 e = s.m_Euler[i];
            local = o * RotX(e.x) * RotY(e.y) * RotZ(e.z) * sc;
            break;
        }
        // Differs from the case above only in that the X turn is applied before the Y turn.
        case Order::OriginEulerYXZ: {
            const Vec3 e = s.m_Euler[i];
            local = o * RotY(e.y) * RotX(e.x) * RotZ(e.z) * sc;
            break;
        }
        }
        s.m_WorldMatrix[i] = base.at(i) * WithTranslation(local, s.m_Position[i]);
    });
}

template <class Base>
void points(CEffectUnitStore& s, Vec3 size, const Base& base) {
    forLive(s, [&](std::uint16_t i) {
        const Mat4 b = base.at(i);
        s.m_WorldPos[i] = b.transformPoint(s.m_Position[i]);
        // The base contributes the length of its X column to all three components. A base scale of
        // (2, 3, 1) therefore turns a unit scale of (1, 1, 1) with size (1, 1, 1) into (2, 2, 2).
        s.m_WorldScale[i] = Mul(s.m_Scale[i], size) * GetScale(b).x;
    });
}

template <class Base>
void billboards(CEffectUnitStore& s, Vec3 size, const Base& base) {
    forLive(s, [&](std::uint16_t i) {
        const Mat4 b = base.at(i);
        s.m_WorldPos[i] = b.transformPoint(s.m_Position[i]);
        // Birth matrices scale evenly by the length of their X column. The effect matrix scales
        // per axis, so (2, 3, 1) stays (2, 3, 1), and z comes out negative when that matrix is
        // mirrored.
        if constexpr (Base::kBirth)
            s.m_WorldScale[i] = Mul(size, s.m_Scale[i]) * Vec3{b.m[0], b.m[1], b.m[2]}.length();
        else
            s.m_WorldScale[i] = Mul(Mul(s.m_Scale[i], size), GetScale(b));
    });
}

template <class Base>
void upright(CEffectUnitStore& s, const engine::Camera* camera, Vec3 size, const CEffect& effect, const Base& base) {
    Vec3 d = GetCameraViewDir(camera, effect);
    // Dropping the vertical part lets the units turn towards the camera about the Y axis only.
    d.y = 0;
    d = Normalize(d);
    Vec3 r = Vec3{0, 1, 0}.cross(d);
    if constexpr (!Base::kBirth) r = Normalize(r);
    Mat4 u;
    // The columns are the sideways direction, the flattened view direction and world up, so a
    // unit's local Z points upwards. A view along (0, 0, -1) gives a first column of (-1, 0, 0).
    u.m[0] = r.x, u.m[1] = r.y, u.m[2] = r.z;
    u.m[4] = d.x, u.m[5] = d.y, u.m[6] = d.z;
    u.m[8] = 0, u.m[9] = 1, u.m[10] = 0;
    forLive(s, [&](std::uint16_t i) {
        // Only the scale and the transformed position are taken from the base. Its rotation is
        // left out, which keeps units upright when the effect is tilted.
        const Mat4 t = base.at(i);
        const Vec3 k = size * GetScale(t).x;
        const Mat4 sc = Scale(Mul(s.m_Scale[i], k));
        // The angle turns about local Y, which u maps to the view direction, so the unit spins in
        // the plane facing the camera.
        const Mat4 w = s.m_Angle ? u * RotY(s.m_Angle[i]) * sc : u * sc;
        s.m_WorldMatrix[i] = WithTranslation(w, t.transformPoint(s.m_Position[i]));
    });
}

template <class Base>
void aligned(CEffectUnitStore& s, const engine::Camera* camera, int kind, const CEffect& effect, const Base& base) {
    const Vec3 c = Normalize(GetCameraViewDir(camera, effect));
    const bool relative = Base::kBirth && effect.m_RelativeNode != nullptr;
    const Mat4 a = effect.GetRelativeNodeTransform();
    forLive(s, [&](std::uint16_t i) {
        // No history array counts as no history. When there is one, m_LastPos and m_LastDir exist
        // too, because AllocHistory makes all three together.
        const std::uint8_t n = s.m_HistCount ? s.m_HistCount[i] : 0;
        const Mat4 b = base.at(i);
        const Vec3 p = s.m_Position[i];
        const Vec3 q = b.transformPoint(p);
        Vec3 v = Base::kBirth ? s.m_Scale[i] * GetScale(b).x : Mul(s.m_Scale[i], GetScale(b));
        Vec3 dir = s.m_LastDir ? s.m_LastDir[i] : Vec3{};
        if (n < 3) {
            // With fewer than three history steps there is no direction to rely on, so a zero
            // scale hides the unit.
            v = {};
        } else {
            Vec3 delta = q - s.m_LastPos[i];
            if (relative) {
                // Both positions go through the node's current transform, so movement of the node
                // itself does not count as travel of the unit. This takes m_LastPos to be in the
                // node's space, not in world space.
                delta = a.transformPoint(s.m_BirthMatrix[i].transformPoint(p)) - a.transformPoint(s.m_LastPos[i]);
                delta.z = -delta.z;
            }
            const Vec3 nd = Normalize(delta);
            // A component with no movement keeps its last stored value. A last direction of (0, 1,
            // 0) and a delta of (3, 0, 0) give (1, 1, 0), so dir need not have unit length.
            dir = {delta.x == 0 ? dir.x : nd.x, delta.y == 0 ? dir.y : nd.y, delta.z == 0 ? dir.z : nd.z};
        }
        const Vec3 side = Normalize(dir.cross(c));
        const Vec3 up = dir.cross(side);
        // Kind 1 puts the travel direction in the Y column, any other kind in the X column; side
        // is the Z column in both. Travel along (1, 0, 0) seen along (0, 0, -1) gives side (0, 1,
        // 0) and up (0, 0, 1), pointing back at the camera.
        const Vec3 cols[3] = {kind == 1 ? up : dir, kind == 1 ? dir : up, side};
        Mat4 f;
        for (int col = 0; col < 3; ++col) f.m[col * 4] = cols[col].x, f.m[col * 4 + 1] = cols[col].y, f.m[col * 4 + 2] = cols[col].z;
        const Mat4 o = s.m_OriginMatrix ? s.m_OriginMatrix[i] : Mat4{};
        s.m_WorldMatrix[i] = WithTranslation(f * Scale(v) * o, q);
    });
}

}  // namespace

Vec3 GetCameraViewDir(const engine::Camera* camera, const CEffect& effect) {
    // Without a camera the identity stands in, and the view direction is (0, 0, -1) before any
    // reversal. The result is not normalised, so callers do that themselves.
    const Mat4 t = camera ? camera->getModelViewTransform() : Mat4{};
    Vec3 d = t.transformVector({0, 0, -1});
    if (d.length() < 2e-37f) d = {t.m[8], t.m[9], t.m[10]};
    if (effect.IsReversed()) d.z = -d.z;
    return d;
}

void CalcUnitsWorldAxisAngle(CEffectUnitStore& s, const Vec3* axis, const Mat4& m) { axisAngle(s, axis, WorldBase{m}); }
void CalcUnitsBirthAxisAngle(CEffectUnitStore& s, const Vec3* axis, const CEffect& e) { axisAngle(s, axis, BirthBase(s, e)); }
void CalcUnitsWorldScaleOrigin(CEffectUnitStore& s, const Mat4& m) { oriented(s, Order::ScaleOrigin, WorldBase{m}); }
void CalcUnitsBirthScaleOrigin(CEffectUnitStore& s, const CEffect& e) { oriented(s, Order::ScaleOrigin, BirthBase(s, e)); }
void CalcUnitsWorldEulerXYZ(CEffectUnitStore& s, const Mat4& m) { oriented(s, Order::OriginEulerXYZ, WorldBase{m}); }
void CalcUnitsBirthEulerXYZ(CEffectUnitStore& s, const CEffect& e) { oriented(s, Order::OriginEulerXYZ, BirthBase(s, e)); }
void CalcUnitsWorldEulerYXZ(CEffectUnitStore& s, const Mat4& m) { oriented(s, Order::OriginEulerYXZ, WorldBase{m}); }
void CalcUnitsBirthEulerYXZ(CEffectUnitStore& s, const CEffect& e) { oriented(s, Order::OriginEulerYXZ, BirthBase(s, e)); }
void CalcUnitsWorldOriginScale(CEffectUnitStore& s, const Mat4& m) { oriented(s, Order::OriginScale, WorldBase{m}); }
void CalcUnitsBirthOriginScale(CEffectUnitStore& s, const CEffect& e) { oriented(s, Order::OriginScale, BirthBase(s, e)); }
void CalcUnitsWorldPoints(CEffectUnitStore& s, Vec3 size, const Mat4& m) { points(s, size, WorldBase{m}); }
void CalcUnitsBirthPoints(CEffectUnitStore& s, Vec3 size, const CEffect& e) { points(s, size, BirthBase(s, e)); }
void CalcUnitsWorldBillboards(CEffectUnitStore& s, Vec3 size, const Mat4& m) { billboards(s, size, WorldBase{m}); }
void CalcUnitsBirthBillboards(CEffectUnitStore& s, Vec3 size, const CEffect& e) { billboards(s, size, BirthBase(s, e)); }
// The effect is passed beside the matrix because the view direction depends on whether the
// resource is reversed.
void CalcUnitsWorldUpright(CEffectUnitStore& s, const engine::Camera* c, Vec3 size, const Mat4& m, const CEffect& e) {
    upright(s, c, size, e, WorldBase{m});
}
void CalcUnitsBirthUpright(CEffectUnitStore& s, const engine::Camera* c, Vec3 size, const CEffect& e) {
    upright(s, c, size, e, BirthBase(s, e));
}
void CalcUnitsWorldAligned(CEffectUnitStore& s, const engine::Camera* c, int kind, const Mat4& m, const CEffect& e) {
    aligned(s, c, kind, e, WorldBase{m});
}
void CalcUnitsBirthAligned(CEffectUnitStore& s, const engine::Camera* c, int kind, const CEffect& e) {
    aligned(s, c, kind, e, BirthBase(s, e));
}

}  // namespace Eff3D

#pragma once
// Matrix helpers of the effect runtime: right-handed rotations, scale, translation replacement,
// the decomposed scale and the Z mirror (conjugation by the scale (1, 1, -1)).
#include "engine/kit/Math.h"

namespace Eff3D::unit_math {

engine::Mat4 RotX(float a);
engine::Mat4 RotY(float a);
engine::Mat4 RotZ(float a);
// About the axis (normalised here; an axis shorter than 2e-37 is used as it is).
engine::Mat4 RotAxis(engine::Vec3 axis, float a);
inline engine::Mat4 Scale(engine::Vec3 s) { return engine::Mat4::scale(s.x, s.y, s.z); }
inline engine::Mat4 WithTranslation(engine::Mat4 m, engine::Vec3 t) {
    m.m[12] = t.x, m.m[13] = t.y, m.m[14] = t.z;
    return m;
}
inline engine::Vec3 Translation(const engine::Mat4& m) { return {m.m[12], m.m[13], m.m[14]}; }
// The lengths of the three basis columns, z negated for a negative determinant.
engine::Vec3 GetScale(const engine::Mat4& m);
engine::Mat4 MirrorZ(engine::Mat4 m);
// Unchanged below 2e-37.
engine::Vec3 Normalize(engine::Vec3 v);
inline engine::Vec3 Mul(engine::Vec3 a, engine::Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

}  // namespace Eff3D::unit_math

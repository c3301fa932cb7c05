#pragma once
// What the emitter kinds build once per drawn frame from their live units: a world matrix, or a
// world position and scale, per unit. World-space builders take the effect matrix M; birth-space
// builders place each unit by its birth matrix (times the relative node's transform, Z-mirrored
// for a reversed resource). Quads scale after their origin orientation, nested effects and
// models before it.
#include "engine/kit/Math.h"

namespace engine {
class Camera;
}

namespace Eff3D {

class CEffect;
class CEffectUnitStore;

// The camera's view direction in the effect's space (z negated for a reversed resource).
engine::Vec3 GetCameraViewDir(const engine::Camera* camera, const CEffect& effect);

void CalcUnitsWorldAxisAngle(CEffectUnitStore& s, const engine::Vec3* axis, const engine::Mat4& m);
void CalcUnitsBirthAxisAngle(CEffectUnitStore& s, const engine::Vec3* axis, const CEffect& effect);
void CalcUnitsWorldScaleOrigin(CEffectUnitStore& s, const engine::Mat4& m);
void CalcUnitsBirthScaleOrigin(CEffectUnitStore& s, const CEffect& effect);
void CalcUnitsWorldEulerXYZ(CEffectUnitStore& s, const engine::Mat4& m);
void CalcUnitsBirthEulerXYZ(CEffectUnitStore& s, const CEffect& effect);
void CalcUnitsWorldEulerYXZ(CEffectUnitStore& s, const engine::Mat4& m);
void CalcUnitsBirthEulerYXZ(CEffectUnitStore& s, const CEffect& effect);
void CalcUnitsWorldOriginScale(CEffectUnitStore& s, const engine::Mat4& m);
void CalcUnitsBirthOriginScale(CEffectUnitStore& s, const CEffect& effect);
void CalcUnitsWorldPoints(CEffectUnitStore& s, engine::Vec3 size, const engine::Mat4& m);
void CalcUnitsBirthPoints(CEffectUnitStore& s, engine::Vec3 size, const CEffect& effect);
void CalcUnitsWorldBillboards(CEffectUnitStore& s, engine::Vec3 size, const engine::Mat4& m);
void CalcUnitsBirthBillboards(CEffectUnitStore& s, engine::Vec3 size, const CEffect& effect);
void CalcUnitsWorldUpright(CEffectUnitStore& s, const engine::Camera* camera, engine::Vec3 size,
                           const engine::Mat4& m, const CEffect& effect);
void CalcUnitsBirthUpright(CEffectUnitStore& s, const engine::Camera* camera, engine::Vec3 size,
                           const CEffect& effect);
void CalcUnitsWorldAligned(CEffectUnitStore& s, const engine::Camera* camera, int kind, const engine::Mat4& m,
                           const CEffect& effect);
void CalcUnitsBirthAligned(CEffectUnitStore& s, const engine::Camera* camera, int kind, const CEffect& effect);

}  // namespace Eff3D

/*
 * Builds the rotate action and gives its axis unit length unless that axis is practically zero.
 */
#include "effects/EffectActions.h"

namespace Eff3D {

CEmitterRotateAction::CEmitterRotateAction(float speed, engine::Vec3 axis, engine::Vec3 center)
    : m_Speed(speed), m_Axis(axis), m_Center(center) {
    const float length = axis.length();
    if (length >= 2e-37f) m_Axis = axis * (1.0f / length);
}

}  // namespace Eff3D

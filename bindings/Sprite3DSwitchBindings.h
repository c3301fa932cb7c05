#pragma once
// CSprite3D's per-mesh switches, shadows, light masks and mesh values, placed in its method table.
#include "script/PythonApi.h"

namespace engine::bindings {

const PyMethodDef* sprite3DSwitchSet();

}  // namespace engine::bindings

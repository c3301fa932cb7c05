#pragma once
// The CSprite3D rows of colour effects, shader code, mesh textures and effect models.
#include "script/PythonApi.h"

namespace engine::bindings {

const PyMethodDef* sprite3DEffectSet();

}  // namespace engine::bindings

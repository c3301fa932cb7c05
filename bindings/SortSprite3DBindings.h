#pragma once
// CSortSprite3D: a CSprite3D whose triangles scripts put back to front for a camera.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CSortSprite3DType;

void defineSortSprite3DType();

}  // namespace engine::bindings

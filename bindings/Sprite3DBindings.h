#pragma once
// CSprite3D: the script type of 3D sprites; C_extend's initialiser places it in C_object. Its
// own methods come before the Node set.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CSprite3DType;

void defineSprite3DType();

}  // namespace engine::bindings

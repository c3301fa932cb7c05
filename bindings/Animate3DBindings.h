#pragma once
// CAnimate3D: the script type of the clip action; C_extend's initialiser places it in C_object.
// Its own methods come before the action base set.
#include "script/PythonApi.h"

namespace engine::bindings {

void defineAnimate3DType();

}  // namespace engine::bindings

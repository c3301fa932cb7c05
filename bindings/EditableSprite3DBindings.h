#pragma once
// CEditableSprite3D: a CSprite3D whose mesh records scripts read, edit by mesh name and save.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CEditableSprite3DType;

void defineEditableSprite3DType();

}  // namespace engine::bindings

#pragma once
// CReskinnedSprite3D: a CSprite3D whose face mesh scripts dress with a photograph placed by 68
// landmark coordinates.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CReskinnedSprite3DType;

void defineReskinnedSprite3DType();

}  // namespace engine::bindings

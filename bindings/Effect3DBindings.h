#pragma once
// CEffect3D: the script type of the gfx effect node, placed in C_object with the 3D types.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

extern PyTypeObject CEffect3DType;

void defineEffect3DType();

}  // namespace engine::bindings

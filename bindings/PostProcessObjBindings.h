#pragma once
// CPostProcessObj: a frame-buffer texture of a fixed size into which a texture is drawn through
// a blur, HSL or custom shader.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void definePostProcessObjType();

}  // namespace engine::bindings

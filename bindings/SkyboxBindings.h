#pragma once
// CSkybox and CProceduralSkybox: sky boxes for scripts, placed in C_object with the 3D types.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineSkyboxTypes();

}  // namespace engine::bindings

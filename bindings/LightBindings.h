#pragma once
// CAmbientLight, CDirectionLight, CPointLight and CSpotLight: the 3D lights for scripts, placed in
// C_object with the 3D types.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineLightTypes();

}  // namespace engine::bindings

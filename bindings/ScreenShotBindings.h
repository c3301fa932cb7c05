#pragma once
// CScreenShot: captures of the window or of one camera into textures, with script callbacks.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineScreenShotType();

}  // namespace engine::bindings

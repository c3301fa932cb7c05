#pragma once
// CProgressTimer: radial and bar progress displays of a sprite.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineProgressTimerType();

}  // namespace engine::bindings

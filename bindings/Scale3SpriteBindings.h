#pragma once
// CScale3Sprite: stretchable 3-slice sprites for scripts.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineScale3SpriteType();

}  // namespace engine::bindings

#pragma once
// CScale9Sprite: stretchable 9-slice sprites for scripts.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineScale9SpriteType();

}  // namespace engine::bindings

#pragma once
// CParallaxNode: layered backgrounds whose children move by their own ratio.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineParallaxNodeType();

}  // namespace engine::bindings

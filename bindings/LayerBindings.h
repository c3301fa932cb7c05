#pragma once
// CLayer, CLayerColor and CLayerGradient.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineLayerTypes();

}  // namespace engine::bindings

#pragma once
// CScrollLayer: page-scrolling layers for scripts.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineScrollLayerType();

}  // namespace engine::bindings

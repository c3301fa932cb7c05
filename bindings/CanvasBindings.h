#pragma once
// CCanvas: a node that draws the nodes connected to it; only the Node method set.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineCanvasType();

}  // namespace engine::bindings

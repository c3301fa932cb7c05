#pragma once
// CCanvas: a node that draws the nodes connected to it; only the Node method set.
#include "bindings/BindingTypes.h"

namespace engine {
class Canvas;
}

namespace engine::bindings {

void defineCanvasType();
// The canvas's wrapper: its own, or a new entrusted one.
PyObject* wrapCanvas(Canvas* canvas);

}  // namespace engine::bindings

#pragma once
// CGLView: the game window's view (sizes, viewport, scissor, touch filters, simulated touches).
#include "bindings/BindingTypes.h"

namespace engine {
class GLView;
}

namespace engine::bindings {

extern PyTypeObject CGLViewType;

// The view's wrapper (made on first use), or None.
PyObject* wrapGLView(GLView* view);

void defineGLViewType();

}  // namespace engine::bindings

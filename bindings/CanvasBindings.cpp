#include "bindings/CanvasBindings.h"

#include "bindings/NodeBindings.h"
#include "engine/2d/Canvas.h"

namespace engine::bindings {
namespace {

PyTypeObject g_canvas = blankTypeObject("CCanvas", 0);

int initCanvas(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, Canvas::create());
}

}  // namespace

PyObject* wrapCanvas(Canvas* canvas) { return toPython(found(canvas, &g_canvas)); }

void defineCanvasType() { defineType(g_canvas, "CCanvas", const_cast<PyMethodDef*>(nodeSet()), initCanvas, false, true,
                                     "CCanvas()\n"
                                     "A node that draws the nodes connected to it"); }

}  // namespace engine::bindings

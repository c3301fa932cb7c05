/*
 * Defines the CCanvas script type, which has a constructor and the node method set only, and lets
 * other bindings wrap an existing canvas without seeing the type object.
 */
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

// Goes through found, so wrapRef is told the canvas is entrusted.
PyObject* wrapCanvas(Canvas* canvas) { return toPython(found(canvas, &g_canvas)); }

// The cast only fits the parameter type: the table belongs to nodeSet() and must not be changed
// through it.
void defineCanvasType() { defineType(g_canvas, "CCanvas", const_cast<PyMethodDef*>(nodeSet()), initCanvas, false, true,
                                     "CCanvas()\n"
                                     "A node that draws the nodes connected to it "
                                     "(C_extend.ConnectNodeToCanvas) where it comes itself in the drawing order "
                                     "(its global Z), wherever they stand: sprites, coloured layers, sprite "
                                     "batch nodes and clipping nodes (a CDrawNode draws at its own place). "
                                     "While it is not drawn (SetVisible(False)) they are not drawn at all; its "
                                     "own children draw as any node's"); }

}  // namespace engine::bindings

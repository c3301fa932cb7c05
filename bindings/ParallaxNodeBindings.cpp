/*
 * Defines CParallaxNode, a node type with one method of its own, AddLayerChild, placed in front of
 * the shared Node set. The type object stays private to this file.
 */
#include "bindings/ParallaxNodeBindings.h"

#include "bindings/NodeBindings.h"
#include "engine/2d/ParallaxNode.h"

namespace engine::bindings {
namespace {

PyTypeObject g_parallax = blankTypeObject("CParallaxNode", 0);

using P = Methods<ParallaxNode, "ParallaxNode">;

int initParallax(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, ParallaxNode::create());
}

PyObject* addLayerChild(ParallaxNode& node, PyObject* args, PyObject*) {
    PyObject* child = nullptr;
    int z = 0;
    Vec2 ratio, offset;
    // All six arguments are required and positional. AddLayerChild(child, 1, 0.5, 1, 10, 0) gives
    // z 1, ratio (0.5, 1) and offset (10, 0).
    if (!PyArg_ParseTuple(args, "Oiffff", &child, &z, &ratio.x, &ratio.y, &offset.x, &offset.y)) return nullptr;
    // None or an unlinked wrapper adds nothing.
    if (Node* engineChild = engineObject<Node>(child)) node.addChild(engineChild, z, ratio, offset);
    Py_RETURN_NONE;
}

}  // namespace

void defineParallaxNodeType() {
    // Passing nodeSet() as the base gives this type the common node methods, so its table needs
    // only the addition.
    PyMethodDef* table = buildTable({P::raw<"AddLayerChild", addLayerChild>({"child: CNode, z: int, ratioX: float, ratioY: float, offsetX: float, offsetY: float -> None", "Adds a child that moves by ratio of the node's movement, from offset"})}, {nodeSet()});
    defineType(g_parallax, "CParallaxNode", table, initParallax, false, true,
               "CParallaxNode()\nMoves each child added with AddLayerChild by its own ratio of the node's "
               "movement");
}

}  // namespace engine::bindings

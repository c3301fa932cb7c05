#pragma once
// CNode and the Node method set that every node type's table ends with (93 Node methods and
// the base set: 98 entries).
#include "bindings/BindingTypes.h"
#include "engine/2d/Node.h"

namespace engine::bindings {

extern PyTypeObject CNodeType;

const PyMethodDef* nodeSet();
// Copies the Node set and its terminator; answers 99.
int copyNodeMethodDefs(PyMethodDef* destination);

// The shared add rule of SetParent and AddChild: z not given (0x80000000) keeps the child's
// own Z, and a tag that is not negative tags it.
void addChildByRule(Node* parent, Node* child, int z, int tag);

// A tuple of the children's wrappers (new ones CNode, entrusted) in their stored order,
// leaving out one node (or none) and null entries.
PyObject* childrenTuple(const std::vector<Node*>& children, const Node* leaveOut);

// GetScale's answer: (x, y), or (x, y, z) with the withZ argument.
PyObject* scaleResult(Vec3 scale, PyObject* args, PyObject* kwargs);

// A node argument that must be a live node; null (with TypeError set) otherwise.
Node* requiredNode(PyObject* object, const char* method);

void defineNodeType();

}  // namespace engine::bindings

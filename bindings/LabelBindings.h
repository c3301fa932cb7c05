#pragma once
// CLabel and CLabelBatchNode: the engine label with its method set (shared by the label wrappers' types), and the
// child count that leaves a node's helper child out.
#include <Python.h>

namespace engine {
class Node;
}

namespace engine::bindings {

void defineLabelType();
PyTypeObject* labelType();
int visibleChildrenCount(Node& node, const Node* leaveOut);

}  // namespace engine::bindings

#include "bindings/RenderGroupBindings.h"

#include "bindings/NodeBindings.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/GroupRenderNode.h"
#include "engine/2d/ScissorNode.h"

namespace engine::bindings {
namespace {

PyTypeObject g_clipping = blankTypeObject("CClippingNode", 0);
PyTypeObject g_group = blankTypeObject("CGroupRenderNode", 0);
PyTypeObject g_scissor = blankTypeObject("CScissorNode", 0);

using C = Methods<ClippingNode, "ClippingNode">;
using G = Methods<GroupRenderNode, "GroupRenderNode">;
using S = Methods<ScissorNode, "ScissorNode">;

// The size initialisers: "|ff" w, h; a bad argument list is reported with the label.
template <class T, Text Label>
T* createWithSize(PyObject* args, PyObject* kwargs) {
    Size size;
    if (!parseArgs(args, kwargs, "|ff", {"w", "h"}, &size.width, &size.height)) {
        reportParseFailure(Label.value);
        return nullptr;
    }
    return T::create(size);
}

GroupRenderNode* createGroup(PyObject*, PyObject*) { return GroupRenderNode::create(); }

// The stencil is held apart from the children; added as a child too, scripts do not see it.
PyObject* clippingChildren(ClippingNode& node) { return childrenTuple(node.getChildren(), node.getStencil()); }

int clippingChildrenCount(ClippingNode& node) {
    int count = 0;
    for (Node* child : node.getChildren()) count += child && child != node.getStencil();
    return count;
}

}  // namespace

void defineRenderGroupTypes() {
    PyMethodDef* clipping = buildTable(
        {
            C::def<"GetChildrenCount", clippingChildrenCount, "getChildrenCount">(),
            C::def<"GetChildren", clippingChildren, "getChildren">(),
            C::def<"SetStencil", [](ClippingNode& n, Opt<Node*> stencil) { n.setStencil(stencil.value); }>(),
            C::def<"GetStencil", [](ClippingNode& n) { return found(n.getStencil(), &CNodeType); }, "getStencil">(),
            C::def<"SetInverted", &ClippingNode::setInverted>(),
            C::def<"IsInverted", &ClippingNode::isInverted, "isInverted">(),
            C::def<"SetAlphaThreshold", &ClippingNode::setAlphaThreshold>(),
            C::def<"GetAlphaThreshold", &ClippingNode::getAlphaThreshold, "getAlphaThreshold">(),
        },
        {nodeSet()});
    defineType(g_clipping, "CClippingNode", clipping, initWith<createWithSize<ClippingNode, "CClippingNode">>, false);

    PyMethodDef* group = buildTable(
        {
            G::def<"SetClearDepth", &GroupRenderNode::setClearDepth>(),
            G::def<"IsClearDepth", &GroupRenderNode::isClearDepth>(),
            G::def<"SetClearDepthOnExit", &GroupRenderNode::setClearDepthOnExit>(),
            G::def<"IsClearDepthOnExit", &GroupRenderNode::isClearDepthOnExit>(),
            G::def<"Enable2DDepthTest", &GroupRenderNode::enable2DDepthTest>(),
        },
        {nodeSet()});
    defineType(g_group, "CGroupRenderNode", group, initWith<createGroup>, false);

    PyMethodDef* scissor = buildTable(
        {
            S::def<"SetEnabled", &ScissorNode::setEnabled>(),
            S::def<"IsEnabled", &ScissorNode::isEnabled, "isEnabled">(),
        },
        {nodeSet()});
    defineType(g_scissor, "CScissorNode", scissor, initWith<createWithSize<ScissorNode, "ScissorNode">>, false);
}

}  // namespace engine::bindings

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
            C::def<"GetChildrenCount", clippingChildrenCount, "getChildrenCount">(
                {nullptr,
                 "The number of children, the stencil left out"}),
            C::def<"GetChildren", clippingChildren, "getChildren">(
                {nullptr,
                 "The children in drawing order, the stencil left out (a tuple)"}),
            C::def<"SetStencil", [](ClippingNode& n, Opt<Node*> stencil) { n.setStencil(stencil.value); }>(
                {"stencil",
                 "Sets the node whose shape cuts the children"}),
            C::def<"GetStencil", [](ClippingNode& n) { return found(n.getStencil(), &CNodeType); }, "getStencil">(
                {nullptr,
                 "The stencil node, or None"}),
            C::def<"SetInverted", &ClippingNode::setInverted>(
                {"inverted",
                 "Shows the children outside the stencil instead of inside"}),
            C::def<"IsInverted", &ClippingNode::isInverted, "isInverted">(
                {nullptr,
                 "Whether the children show outside the stencil"}),
            C::def<"SetAlphaThreshold", &ClippingNode::setAlphaThreshold>(
                {"threshold",
                 "Sets the stencil's alpha below which it does not cut, 0 to 1"}),
            C::def<"GetAlphaThreshold", &ClippingNode::getAlphaThreshold, "getAlphaThreshold">(
                {nullptr,
                 "The stencil's alpha threshold"}),
        },
        {nodeSet()});
    defineType(g_clipping, "CClippingNode", clipping, initWith<createWithSize<ClippingNode, "CClippingNode">>, false,
               true,
               "CClippingNode(w: float = 0, h: float = 0)\n"
               "Shows its children only where its stencil node (SetStencil) draws, or only outside it with "
               "SetInverted(True); w and h give its content size");

    PyMethodDef* group = buildTable(
        {
            G::def<"SetClearDepth", &GroupRenderNode::setClearDepth>(
                {"clear",
                 "Clears the depth buffer before the group draws"}),
            G::def<"IsClearDepth", &GroupRenderNode::isClearDepth>(
                {nullptr,
                 "Whether the depth buffer is cleared before the group"}),
            G::def<"SetClearDepthOnExit", &GroupRenderNode::setClearDepthOnExit>(
                {"clear",
                 "Clears the depth buffer after the group draws"}),
            G::def<"IsClearDepthOnExit", &GroupRenderNode::isClearDepthOnExit>(
                {nullptr,
                 "Whether the depth buffer is cleared after the group"}),
            G::def<"Enable2DDepthTest", &GroupRenderNode::enable2DDepthTest>(
                {"test, write",
                 "Draws the group's 2D children with the depth test, and writing depth with write"}),
        },
        {nodeSet()});
    defineType(g_group, "CGroupRenderNode", group, initWith<createGroup>, false, true,
               "CGroupRenderNode()\nDraws its children as one group, with the depth handling its setters give");

    PyMethodDef* scissor = buildTable(
        {
            S::def<"SetEnabled", &ScissorNode::setEnabled>(
                {"enabled",
                 "Whether the children are cut to the node's rectangle"}),
            S::def<"IsEnabled", &ScissorNode::isEnabled, "isEnabled">(
                {nullptr,
                 "Whether the children are cut to the node's rectangle"}),
        },
        {nodeSet()});
    defineType(g_scissor, "CScissorNode", scissor, initWith<createWithSize<ScissorNode, "ScissorNode">>, false,
               true,
               "CScissorNode(w: float = 0, h: float = 0)\n"
               "Cuts what its children draw to its rectangle, (0, 0) to its content size (w, h) in its own "
               "points, from where SetPos puts its lower-left corner; SetContentSize changes the rectangle. "
               "Children stand in its points, so a list moves its rows inside it and the rows past the edge "
               "are not drawn");
}

}  // namespace engine::bindings

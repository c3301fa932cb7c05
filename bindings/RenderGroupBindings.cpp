/*
 * Binds three container nodes that change how their children are drawn: cut by a stencil, drawn as
 * a group with depth settings, or cut to a rectangle. The clipping and scissor nodes share one
 * creator template for their optional size, and the group node is made without arguments. Most
 * methods forward straight to the engine node; the child queries of the clipping node are written
 * out so that its stencil stays hidden from scripts. The tables are built and attached to the
 * three static types in a single call.
 */
#include "bindings/RenderGroupBindings.h"

#include "bindings/NodeBindings.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/GroupRenderNode.h"
#include "engine/2d/ScissorNode.h"

namespace engine::bindings {
namespace {

// The three type objects are filled in by defineRenderGroupTypes and need static storage, since
// Python refers to them by address.
PyTypeObject g_clipping = blankTypeObject("CClippingNode", 0);
PyTypeObject g_group = blankTypeObject("CGroupRenderNode", 0);
PyTypeObject g_scissor = blankTypeObject("CScissorNode", 0);

using C = Methods<ClippingNode, "ClippingNode">;
using G = Methods<GroupRenderNode, "GroupRenderNode">;
using S = Methods<ScissorNode, "ScissorNode">;

// The size initialisers: "|ff" w, h; a bad argument list is reported with the label.
template <class T, Text Label>
T* createWithSize(PyObject* args, PyObject* kwargs) {
    // Numbers left out are not written by the parser and keep the values that Size starts with:
    // CClippingNode(50) sets the width to 50 and leaves the height at its default.
    Size size;
    if (!parseArgs(args, kwargs, "|ff", {"w", "h"}, &size.width, &size.height)) {
        reportParseFailure(Label.value);
        return nullptr;
    }
    // What create returns is passed on as it is, with no release or autorelease here. Negative
    // sizes are not filtered out at this point.
    return T::create(size);
}

// Arguments are accepted by the signature and ignored.
GroupRenderNode* createGroup(PyObject*, PyObject*) { return GroupRenderNode::create(); }

// The stencil is held apart from the children; added as a child too, scripts do not see it.
PyObject* clippingChildren(ClippingNode& node) { return childrenTuple(node.getChildren(), node.getStencil()); }

int clippingChildrenCount(ClippingNode& node) {
    int count = 0;
    // The condition adds 1 or 0. With children a, stencil, b the count is 2. The null test is
    // needed on its own: when there is a stencil, a null entry would differ from it and be
    // counted.
    for (Node* child : node.getChildren()) count += child && child != node.getStencil();
    return count;
}

}  // namespace

void defineRenderGroupTypes() {
    // The two child queries are defined in this table, ahead of nodeSet(), because they must leave
    // out the stencil. The casts to int in the "Is" methods give scripts the 1 or 0 that the help
    // texts promise.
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
                 "Sets the node whose drawing cuts the children, in the clip's points (it is not shown). It "
                 "cuts where it draws: a CDrawNode's polygons and solid circles to their shapes, a "
                 "DrawDot to the dot's whole square; a sprite to its whole rectangle, clear pixels too, unless "
                 "SetAlphaThreshold is below 1"}),
            C::def<"GetStencil", [](ClippingNode& n) { return found(n.getStencil(), &CNodeType); }, "getStencil">(
                {nullptr,
                 "The stencil node, or None"}),
            C::def<"SetInverted", &ClippingNode::setInverted>(
                {"inverted",
                 "Shows the children outside the stencil instead of inside"}),
            C::def<"IsInverted", [](ClippingNode& n) { return static_cast<int>(n.isInverted()); }, "isInverted">(
                {nullptr,
                 "1 when the children show outside the stencil, else 0"}),
            C::def<"SetAlphaThreshold", &ClippingNode::setAlphaThreshold>(
                {"threshold",
                 "Below 1 (the first value), a sprite stencil cuts only with its pixels of an alpha above the "
                 "threshold (0 to 1); a draw node's or a layer's stencil cuts whole at any threshold"}),
            C::def<"GetAlphaThreshold", &ClippingNode::getAlphaThreshold, "getAlphaThreshold">(
                {nullptr,
                 "The stencil's alpha threshold"}),
        },
        {nodeSet()});
    // The label is spelled like the script type here, while the scissor node below is reported
    // under its class name.
    defineType(g_clipping, "CClippingNode", clipping, initWith<createWithSize<ClippingNode, "CClippingNode">>, false,
               true,
               "CClippingNode(w: float = 0, h: float = 0)\n"
               "Shows its children only where its stencil node (SetStencil) draws, or only outside it with "
               "SetInverted(True); w and h give its content size, and until SetStencil its stencil is a clear "
               "w x h rectangle at its lower-left corner");

    // The setters are bound as member pointers because their C++ parameters can be converted
    // directly; the getters need a lambda for the cast to int. Clearing before and clearing after
    // the group are separate settings, so changing one leaves the other to its own setter.
    PyMethodDef* group = buildTable(
        {
            G::def<"SetClearDepth", &GroupRenderNode::setClearDepth>(
                {"clear",
                 "Clears the depth buffer before the group draws"}),
            G::def<"IsClearDepth", [](GroupRenderNode& n) { return static_cast<int>(n.isClearDepth()); }>(
                {nullptr,
                 "1 when the depth buffer is cleared before the group (as at first), else 0"}),
            G::def<"SetClearDepthOnExit", &GroupRenderNode::setClearDepthOnExit>(
                {"clear",
                 "Clears the depth buffer after the group draws"}),
            G::def<"IsClearDepthOnExit", [](GroupRenderNode& n) { return static_cast<int>(n.isClearDepthOnExit()); }>(
                {nullptr,
                 "1 when the depth buffer is cleared after the group, else 0 (as at first)"}),
            G::def<"Enable2DDepthTest", &GroupRenderNode::enable2DDepthTest>(
                {"test, write",
                 "Draws the group's 2D children with the depth test, and writing depth with write: then a "
                 "child nearer the eye (a greater z) keeps its pixels from those drawn after it; without write "
                 "nothing hides anything. A new group tests nothing"}),
        },
        {nodeSet()});
    // Uses the creator without a size, so a content size has to be set through the node methods
    // afterwards.
    defineType(g_group, "CGroupRenderNode", group, initWith<createGroup>, false, true,
               "CGroupRenderNode()\nDraws its children as one group, with the depth handling its setters give");

    // The rectangle has no setter of its own in this table: it follows the node's content size,
    // and SetEnabled switches the cutting without changing that size.
    PyMethodDef* scissor = buildTable(
        {
            S::def<"SetEnabled", &ScissorNode::setEnabled>(
                {"enabled",
                 "Whether the children are cut to the node's rectangle"}),
            S::def<"IsEnabled", [](ScissorNode& n) { return static_cast<int>(n.isEnabled()); }, "isEnabled">(
                {nullptr,
                 "1 when the children are cut to the node's rectangle, else 0"}),
        },
        {nodeSet()});
    // Shares createWithSize with the clipping node, so both constructors accept the same optional
    // w and h, by position or by name.
    defineType(g_scissor, "CScissorNode", scissor, initWith<createWithSize<ScissorNode, "ScissorNode">>, false,
               true,
               "CScissorNode(w: float = 0, h: float = 0)\n"
               "Cuts what its children draw to its rectangle, (0, 0) to its content size (w, h) in its own "
               "points, from where SetPos puts its lower-left corner; SetContentSize changes the rectangle. "
               "Children stand in its points, so a list moves its rows inside it and the rows past the edge "
               "are not drawn");
}

}  // namespace engine::bindings

/*
 * Lets scripts draw 2D shapes by unpacking flat Python argument tuples into points, colours and
 * settings for a DrawNode. Each shape handler parses everything first and calls the node only when
 * all of it was read, so a bad call adds nothing. Failures are printed and answered with None,
 * except in drawCircle, which raises. The node holds the shapes, blend factors and line width; the
 * handlers share no state of their own. defineDrawNodeType joins the handlers to the common node
 * methods and has to run before scripts create the type.
 */
#include "bindings/DrawNodeBindings.h"

#include <vector>

#include "bindings/BindingTypes.h"
#include "bindings/DrawArguments.h"
#include "bindings/NodeBindings.h"
#include "engine/2d/DrawNode.h"
#include "script/PythonError.h"

namespace engine::bindings {
namespace {

// Private to these bindings and unusable until defineDrawNodeType has filled it in.
PyTypeObject g_drawNode = blankTypeObject("CDrawNode", 0);

using D = Methods<DrawNode, "DrawNode">;

// False means the error was already printed and cleared, so the caller only has to skip its
// drawing. Some outputs may have been written by then and others not, so none of them may be read
// after a failure.
template <class... P>
bool parsed(PyObject* args, const char* format, P*... out) {
    return parsedOrPrinted(args, format, out...);
}

// Maps each byte from 0 to 255 onto 0 to 1, alpha included: 51 becomes 0.2.
Color4F colour(const Bytes4& c) { return colourOf(c); }

// PyArg_ParseTuple wants one address per format unit, which is why the four colour bytes are
// passed one by one.
PyObject* drawDot(DrawNode& node, PyObject* args, PyObject*) {
    float x, y, radius;
    Bytes4 c;
    if (parsed(args, "fffBBBB", &x, &y, &radius, &c[0], &c[1], &c[2], &c[3])) node.drawDot({x, y}, radius, colour(c));
    Py_RETURN_NONE;
}

PyObject* drawLine(DrawNode& node, PyObject* args, PyObject*) {
    float x1, y1, x2, y2;
    Bytes4 c;
    if (parsed(args, "ffffBBBB", &x1, &y1, &x2, &y2, &c[0], &c[1], &c[2], &c[3]))
        node.drawLine({x1, y1}, {x2, y2}, colour(c), true);
    Py_RETURN_NONE;
}

// The radius stands between the points and the colour: DrawSegment(0, 0, 10, 0, 2, 255, 0, 0, 255)
// runs from (0, 0) to (10, 0) with radius 2 in opaque red.
PyObject* drawSegment(DrawNode& node, PyObject* args, PyObject*) {
    float x1, y1, x2, y2, radius;
    Bytes4 c;
    if (parsed(args, "fffffBBBB", &x1, &y1, &x2, &y2, &radius, &c[0], &c[1], &c[2], &c[3]))
        node.drawSegment({x1, y1}, {x2, y2}, radius, colour(c));
    Py_RETURN_NONE;
}

// The floats pair up as x, y: p[2] and p[3] are the second corner.
PyObject* drawTriangle(DrawNode& node, PyObject* args, PyObject*) {
    float p[6];
    Bytes4 c;
    if (parsed(args, "ffffffBBBB", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &c[0], &c[1], &c[2], &c[3]))
        node.drawTriangle({p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}, colour(c));
    Py_RETURN_NONE;
}

// The list comes first, then the fill bytes, the border width and the border bytes. Anything but a
// list in first place, even a tuple of points, is printed and draws nothing.
PyObject* drawPolygon(DrawNode& node, PyObject* args, PyObject*) {
    PyObject* list = nullptr;
    Bytes4 fill, border;
    float width = 0;
    if (!parsed(args, "O!BBBBfBBBB", &PyList_Type, &list, &fill[0], &fill[1], &fill[2], &fill[3], &width, &border[0],
                &border[1], &border[2], &border[3]))
        Py_RETURN_NONE;
    // The vector is sized once from the list, and the unchecked list macros are allowed here
    // because O! has already confirmed the type.
    std::vector<Vec2> points(static_cast<std::size_t>(PyList_GET_SIZE(list)));
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Each item must hold exactly two numbers, so [(0, 0), (1, 0, 5)] fails at its second
        // item. The node has not been called yet, so nothing of the polygon is drawn.
        if (!PyArg_Parse(PyList_GET_ITEM(list, static_cast<Py_ssize_t>(i)), "(ff)", &points[i].x, &points[i].y)) {
            Debug::printPythonError();
            Py_RETURN_NONE;
        }
    }
    node.drawPolygon(points.data(), static_cast<int>(points.size()), colour(fill), width, colour(border));
    Py_RETURN_NONE;
}

// Eight floats make the start, two control points and the end, in that order. The count goes
// through its own check after the parse; && keeps it from being read when the parse failed, and
// keeps segments from being used when the count was refused.
PyObject* drawCubicBezier(DrawNode& node, PyObject* args, PyObject*) {
    float p[8];
    PyObject* count;
    unsigned segments;
    Bytes4 c;
    if (parsed(args, "ffffffffOBBBB", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &count, &c[0], &c[1],
               &c[2], &c[3]) &&
        segmentCountOrPrinted(count, segments))
        node.drawCubicBezier({p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}, {p[6], p[7]}, segments, colour(c));
    Py_RETURN_NONE;
}

// Like the cubic curve but with one control point, p[2] and p[3], between the start and the end. A
// count below 0 or above 1048576 is printed and draws nothing.
PyObject* drawQuadraticBezier(DrawNode& node, PyObject* args, PyObject*) {
    float p[6];
    PyObject* count;
    unsigned segments;
    Bytes4 c;
    if (parsed(args, "ffffffOBBBB", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &count, &c[0], &c[1], &c[2], &c[3]) &&
        segmentCountOrPrinted(count, segments))
        node.drawQuadraticBezier({p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}, segments, colour(c));
    Py_RETURN_NONE;
}

// The one method whose bad arguments raise.
PyObject* drawCircle(DrawNode& node, PyObject* args, PyObject* kwargs) {
    // Optional arguments the script leaves out keep these values, so a plain call gives an
    // unrotated, unscaled outline.
    float x, y, radius, angle = 0, scaleX = 1, scaleY = 1;
    PyObject* count;
    unsigned segments;
    Bytes4 c;
    unsigned char solid = 0, lineToCentre = 0;
    // The eight empty names cover the required arguments, which are therefore positional only; the
    // five named ones may come by keyword. A new argument needs a format unit, a name and an
    // address at the same position. segmentCount is used rather than the printing variant so that
    // its error stays set for the nullptr return.
    if (!parseArgs(args, kwargs, "fffOBBBB|fffBB",
                   {"", "", "", "", "", "", "", "", "angle", "scaleX", "scaleY", "solid", "drawLineToCenter"}, &x, &y,
                   &radius, &count, &c[0], &c[1], &c[2], &c[3], &angle, &scaleX, &scaleY, &solid, &lineToCentre) ||
        !segmentCount(count, segments))
        return nullptr;
    // The line flag is passed on only for the outline; a solid circle ignores it.
    if (solid)
        node.drawSolidCircle({x, y}, radius, angle, segments, scaleX, scaleY, colour(c));
    else
        node.drawCircle({x, y}, radius, angle, segments, lineToCentre != 0, scaleX, scaleY, colour(c));
    Py_RETURN_NONE;
}

// A failed parse leaves the node's current factors in place.
PyObject* setBlendFunc(DrawNode& node, PyObject* args, PyObject*) {
    unsigned src, dst;
    if (parsed(args, "II", &src, &dst)) node.setBlendFunc({src, dst});
    Py_RETURN_NONE;
}

PyObject* setLineWidth(DrawNode& node, PyObject* args, PyObject*) {
    float width;
    if (parsed(args, "f", &width)) node.setLineWidth(width);
    Py_RETURN_NONE;
}

// Takes no notice of constructor arguments. The warning about a repeated initialisation has to
// come before this call links a node to self.
int initDrawNode(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, DrawNode::create(2.0f));
}

}  // namespace

// The handlers listed as raw parse their own tuple, which lets them print a bad argument instead
// of raising; Clear and GetBlendFunc need no parsing and go through def. The table is built first
// because defineType takes it.
void defineDrawNodeType() {
    PyMethodDef* methods = buildTable(
        {
            D::raw<"DrawDot", drawDot, "drawDot">(
                {"x: float, y: float, radius: float, r: int, g: int, b: int, a: int -> None",
                 "Draws a filled dot"}),
            D::raw<"DrawLine", drawLine, "drawLine">(
                {"x1: float, y1: float, x2: float, y2: float, r: int, g: int, b: int, a: int -> None",
                 "Draws a line"}),
            D::raw<"DrawSegment", drawSegment, "drawSegment">(
                {"x1: float, y1: float, x2: float, y2: float, radius: float, r: int, g: int, b: int, a: int -> None",
                 "Draws a segment with round ends, radius wide"}),
            D::raw<"DrawTriangle", drawTriangle, "drawTriangle">(
                {"x1: float, y1: float, x2: float, y2: float, x3: float, y3: float, r: int, g: int, b: int, a: int -> "
                 "None",
                 "Draws a filled triangle"}),
            D::raw<"DrawPolygon", drawPolygon, "drawPolygon">(
                {"points: list, fillR: int, fillG: int, fillB: int, fillA: int, borderWidth: float, borderR: int, "
                 "borderG: int, borderB: int, borderA: int -> None",
                 "Draws a polygon of [(x, y), ...] with a fill and a border"}),
            D::raw<"DrawCubicBezier", drawCubicBezier, "drawCubicBezier">(
                {"x0: float, y0: float, c1x: float, c1y: float, c2x: float, c2y: float, x1: float, y1: float, "
                 "segments: int, r: int, g: int, b: int, a: int -> None",
                 "Draws a cubic Bezier curve in that many segments"}),
            D::raw<"DrawQuadraticBezier", drawQuadraticBezier, "drawQuadraticBezier">(
                {"x0: float, y0: float, cx: float, cy: float, x1: float, y1: float, segments: int, r: int, g: int, b: "
                 "int, a: int -> None",
                 "Draws a quadratic Bezier curve in that many segments"}),
            D::raw<"DrawCircle", drawCircle, "DrawCircle">(
                {"x: float, y: float, radius: float, segments: int, r: int, g: int, b: int, a: int, angle: float = 0, "
                 "scaleX: float = 1, scaleY: float = 1, solid: bool = False, drawLineToCenter: bool = False -> None",
                 "Draws a circle (filled with solid)"}),
            D::def<"Clear", &DrawNode::clear, "clear">({nullptr, "Forgets everything drawn"}),
            D::raw<"SetBlendFunc", setBlendFunc, "setBlendFunc">(
                {"source: int, destination: int -> None",
                 "Sets the GL blend factors"}),
            D::def<"GetBlendFunc", [](DrawNode& node) {
                // A new tuple (source, destination), the same order SetBlendFunc reads.
                return Py_BuildValue("(II)", node.getBlendFunc().src, node.getBlendFunc().dst);
            }, "getBlendFunc">({nullptr, "The GL blend factors"}),
            D::raw<"SetLineWidth", setLineWidth, "setLineWidth">({"width: float -> None", "Sets the width of lines"}),
        },
        {nodeSet()});
    defineType(g_drawNode, "CDrawNode", methods, initDrawNode, false, true,
               "CDrawNode()\n"
               "A node to draw lines, shapes and curves in");
}

}  // namespace engine::bindings

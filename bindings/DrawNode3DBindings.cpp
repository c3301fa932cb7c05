/*
 * Lets scripts draw 3D shapes by unpacking flat Python argument tuples into points, colours and
 * settings for a DrawNode3D. The helpers of DrawArguments.h do the parsing, and Vec3 and Color4F
 * values are made just before the node is called. A failed parse is printed and answered with
 * None, except in drawCircle, which raises. The handlers keep nothing between calls: shapes and
 * settings belong to the node. defineDrawNode3DType has to run before scripts can create the type,
 * as it builds the method table and fills in the type object.
 */
#include "bindings/DrawNode3DBindings.h"

#include <vector>

#include "bindings/BindingTypes.h"
#include "bindings/DrawArguments.h"
#include "bindings/NodeBindings.h"
#include "engine/3d/DrawNode3D.h"
#include "engine/3d/MaterialObj.h"
#include "script/ExtendObjectTypes.h"

namespace engine::bindings {
namespace {

// Blank until defineDrawNode3DType fills it in. Its address is handed on at registration, so it
// needs static storage.
PyTypeObject g_drawNode3D = blankTypeObject("CDrawNode3D", 0);

using D = Methods<DrawNode3D, "DrawNode3D">;

// parsedFloatsFirst expands p into six float pointers, so the format needs as many leading f's as
// the array has elements. PyArg_ParseTuple cannot check the pointers it is given, and a mismatch
// would write through the wrong ones. pointAt then takes three floats per index: 0 reads p[0] to
// p[2], 1 reads p[3] to p[5].
PyObject* drawLine(DrawNode3D& node, PyObject* args, PyObject*) {
    std::array<float, 6> p;
    Bytes4 c;
    if (parsedFloatsFirst(args, "ffffffBBBB", p, &c[0], &c[1], &c[2], &c[3]))
        node.drawLine(pointAt(p, 0), pointAt(p, 1), colourOf(c));
    // Also the answer after a failed parse: the error is printed and cleared by then, and Python
    // does not accept a result returned while an error is still set.
    Py_RETURN_NONE;
}

// Corners keep the order the script gave them, three floats each, so corner 7 is p[21] to p[23].
PyObject* drawCube(DrawNode3D& node, PyObject* args, PyObject*) {
    std::array<float, 24> p;
    Bytes4 c;
    if (parsedFloatsFirst(args, "ffffffffffffffffffffffffBBBB", p, &c[0], &c[1], &c[2], &c[3])) {
        Vec3 corners[8];
        for (std::size_t i = 0; i < 8; ++i) corners[i] = pointAt(p, i);
        node.drawCube(corners, colourOf(c));
    }
    Py_RETURN_NONE;
}

// The B units store a colour part in one byte without an overflow check, so 256 arrives as 0.
// colourOf divides by 255: the bytes 255, 0, 51, 255 become 1, 0, 0.2, 1.
PyObject* drawTriangle(DrawNode3D& node, PyObject* args, PyObject*) {
    std::array<float, 9> p;
    Bytes4 c;
    if (parsedFloatsFirst(args, "fffffffffBBBB", p, &c[0], &c[1], &c[2], &c[3]))
        node.drawTriangle(pointAt(p, 0), pointAt(p, 1), pointAt(p, 2), colourOf(c));
    Py_RETURN_NONE;
}

// O! accepts a list and refuses other sequences, so a tuple of points is printed as an error. The
// points are gathered in full before the node is called, so one bad item means no polygon at all
// rather than a partial one.
PyObject* drawPolygon(DrawNode3D& node, PyObject* args, PyObject*) {
    PyObject* list = nullptr;
    Bytes4 fill, border;
    float width = 0;
    if (!parsedOrPrinted(args, "O!BBBBfBBBB", &PyList_Type, &list, &fill[0], &fill[1], &fill[2], &fill[3], &width,
                         &border[0], &border[1], &border[2], &border[3]))
        Py_RETURN_NONE;
    // PyList_GET_SIZE and PyList_GET_ITEM do no type check and rely on O! having accepted the
    // list. The items are borrowed references and must not be released here.
    std::vector<Vec3> points(static_cast<std::size_t>(PyList_GET_SIZE(list)));
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vec3& p = points[i];
        // Each item has to unpack to exactly three numbers: (1, 2, 3) fits, while (1, 2) sets an
        // error and ends the call.
        if (!PyArg_Parse(PyList_GET_ITEM(list, static_cast<Py_ssize_t>(i)), "(fff)", &p.x, &p.y, &p.z)) {
            Debug::printPythonError();
            Py_RETURN_NONE;
        }
    }
    // An empty list draws nothing and reports nothing. Without this test the node would get a
    // count of 0 and a pointer that may be null.
    if (!points.empty())
        node.drawPolygon(points.data(), static_cast<int>(points.size()), colourOf(fill), width, colourOf(border));
    Py_RETURN_NONE;
}

// The segment count is parsed as a plain object and range-checked afterwards: 1048576 is the
// largest accepted, and 1048577 is printed and draws nothing. The order around && matters, because
// count has no value until the parse succeeds and segments none until the check does.
PyObject* drawQuadraticBezier(DrawNode3D& node, PyObject* args, PyObject*) {
    std::array<float, 9> p;
    PyObject* count;
    unsigned segments;
    Bytes4 c;
    if (parsedFloatsFirst(args, "fffffffffOBBBB", p, &count, &c[0], &c[1], &c[2], &c[3]) &&
        segmentCountOrPrinted(count, segments))
        node.drawQuadraticBezier(pointAt(p, 0), pointAt(p, 1), pointAt(p, 2), segments, colourOf(c));
    Py_RETURN_NONE;
}

// The twelve floats make four points: index 0 is the start, 1 and 2 are the control points, 3 is
// the end.
PyObject* drawCubicBezier(DrawNode3D& node, PyObject* args, PyObject*) {
    std::array<float, 12> p;
    PyObject* count;
    unsigned segments;
    Bytes4 c;
    if (parsedFloatsFirst(args, "ffffffffffffOBBBB", p, &count, &c[0], &c[1], &c[2], &c[3]) &&
        segmentCountOrPrinted(count, segments))
        node.drawCubicBezier(pointAt(p, 0), pointAt(p, 1), pointAt(p, 2), pointAt(p, 3), segments, colourOf(c));
    Py_RETURN_NONE;
}

// The one method whose bad arguments raise.
PyObject* drawCircle(DrawNode3D& node, PyObject* args, PyObject* kwargs) {
    // The parser leaves the variable of an omitted argument untouched, so the defaults have to be
    // set here.
    float x, y, z, radius, nx = 0, ny = 0, nz = 1, angle = 0, scaleX = 1, scaleY = 1;
    PyObject* count;
    unsigned segments;
    Bytes4 c;
    unsigned char solid = 0, lineToCentre = 0;
    // The nine empty names belong to the required arguments and make them positional only; the
    // eight after the bar can be given by keyword. Format, names and addresses have to change
    // together. Either failure leaves the Python error set, which returning nullptr requires.
    if (!parseArgs(args, kwargs, "ffffOBBBB|ffffffBB",
                   {"", "", "", "", "", "", "", "", "", "normalX", "normalY", "normalZ", "angle", "scaleX", "scaleY",
                    "solid", "drawLineToCenter"},
                   &x, &y, &z, &radius, &count, &c[0], &c[1], &c[2], &c[3], &nx, &ny, &nz, &angle, &scaleX, &scaleY,
                   &solid, &lineToCentre) ||
        !segmentCount(count, segments))
        return nullptr;
    // solid wins over drawLineToCenter: with both set the filled circle is drawn and the line flag
    // is dropped.
    if (solid)
        node.drawSolidCircle({x, y, z}, radius, angle, segments, {nx, ny, nz}, scaleX, scaleY, colourOf(c));
    else
        node.drawCircle({x, y, z}, radius, angle, segments, {nx, ny, nz}, lineToCentre != 0, scaleX, scaleY,
                        colourOf(c));
    Py_RETURN_NONE;
}

// The node is touched only when both factors were read, so a call with one argument leaves its
// blend pair as it was.
PyObject* setBlendFunc(DrawNode3D& node, PyObject* args, PyObject*) {
    unsigned src, dst;
    if (parsedOrPrinted(args, "II", &src, &dst)) node.setBlendFunc({src, dst});
    Py_RETURN_NONE;
}

PyObject* setLineWidth(DrawNode3D& node, PyObject* args, PyObject*) {
    float width;
    if (parsedOrPrinted(args, "f", &width)) node.setLineWidth(width);
    Py_RETURN_NONE;
}

PyObject* setDepthTestEnabled(DrawNode3D& node, PyObject* args, PyObject*) {
    unsigned char on;
    if (parsedOrPrinted(args, "B", &on)) node.setDepthTestEnabled(on != 0);
    Py_RETURN_NONE;
}

// None detaches the material; anything but a live CMaterialObj is refused.
PyObject* setMaterialObj(DrawNode3D& node, PyObject* args, PyObject*) {
    // Two failures part ways here: a wrong number of arguments is printed and answered with None,
    // while an object of the wrong kind raises.
    PyObject* object = nullptr;
    if (!parsedOrPrinted(args, "O", &object)) Py_RETURN_NONE;
    MaterialObj* material = nullptr;
    if (!objectOrNone(object, "SetMaterialObj", material)) return nullptr;
    node.setMaterialObj(material);
    Py_RETURN_NONE;
}

// The arguments are unnamed and go unchecked here. The warning comes before linkCreated, while
// self still shows the state it had before this call.
int initDrawNode3D(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, DrawNode3D::create());
}

}  // namespace

// The raw entries get the argument tuple as it came, which the handlers need to parse colour bytes
// and print their own errors; the def entries wrap a callable directly. nodeSet() adds the methods
// nodes share. The table has to exist before defineType, and the type has to be filled in before
// it is registered.
void defineDrawNode3DType() {
    PyMethodDef* methods = buildTable(
        {
            D::raw<"DrawLine", drawLine, "drawLine">(
                {"x1: float, y1: float, z1: float, x2: float, y2: float, z2: float, r: int, g: int, b: int, a: int "
                 "-> None",
                 "Adds a line between two points in the colour (bad arguments print an error and draw nothing)"}),
            D::raw<"DrawCube", drawCube, "drawCube">(
                {"x0: float, y0: float, z0: float, ..., x7: float, y7: float, z7: float, r: int, g: int, b: int, a: "
                 "int -> None",
                 "Adds the edges of a box given by its eight corners (24 floats) in the colour"}),
            D::raw<"DrawTriangle", drawTriangle, "drawTriangle">(
                {"x1: float, y1: float, z1: float, x2: float, y2: float, z2: float, x3: float, y3: float, z3: float, "
                 "r: int, g: int, b: int, a: int -> None",
                 "Adds a filled triangle in the colour"}),
            D::raw<"DrawPolygon", drawPolygon, "drawPolygon">(
                {"points: list, fillR: int, fillG: int, fillB: int, fillA: int, borderWidth: float, borderR: int, "
                 "borderG: int, borderB: int, borderA: int -> None",
                 "Adds a polygon of (x, y, z) points, filled and bordered in the colours"}),
            D::raw<"DrawQuadraticBezier", drawQuadraticBezier, "drawQuadraticBezier">(
                {"x0: float, y0: float, z0: float, cx: float, cy: float, cz: float, x1: float, y1: float, z1: float, "
                 "segments: int, r: int, g: int, b: int, a: int -> None",
                 "Adds a curve from (x0, y0, z0) to (x1, y1, z1) bent towards the control point, in that many "
                 "segments"}),
            D::raw<"DrawCubicBezier", drawCubicBezier, "drawCubicBezier">(
                {"x0: float, y0: float, z0: float, c1x: float, c1y: float, c1z: float, c2x: float, c2y: float, c2z: "
                 "float, x1: float, y1: float, z1: float, segments: int, r: int, g: int, b: int, a: int -> None",
                 "Adds a curve from (x0, y0, z0) to (x1, y1, z1) bent towards two control points, in that many "
                 "segments"}),
            D::raw<"DrawCircle", drawCircle, "drawCircle">(
                {"x: float, y: float, z: float, radius: float, segments: int, r: int, g: int, b: int, a: int, "
                 "normalX: float = 0, normalY: float = 0, normalZ: float = 1, angle: float = 0, scaleX: float = 1, "
                 "scaleY: float = 1, solid: bool = False, drawLineToCenter: bool = False -> None",
                 "Adds a circle about the centre facing the normal, filled when solid, with a line to the centre "
                 "when asked"}),
            D::raw<"SetLineWidth", setLineWidth, "setLineWidth">({"width: float -> None", "Sets the width of lines"}),
            D::raw<"SetBlendFunc", setBlendFunc, "setBlendFunc">(
                {"source: int, destination: int -> None", "Sets the GL blend factors the node draws with"}),
            D::def<"GetBlendFunc", [](DrawNode3D& node) {
                // Gives the pair in the order SetBlendFunc takes it, so a script can save it and
                // put it back later.
                return Py_BuildValue("(II)", node.getBlendFunc().src, node.getBlendFunc().dst);
            }, "getBlendFunc">({nullptr, "The GL blend factors (source, destination)"}),
            D::raw<"SetDepthTestEnabled", setDepthTestEnabled, "SetDepthTestEnabled">(
                {"on: bool -> None", "Tests depth when drawing the shapes"}),
            D::raw<"SetMaterialObj", setMaterialObj, "SetMaterialObj">(
                {"material: CMaterialObj or None -> None", "Draws the shapes with a material (None: the plain one)"}),
            D::def<"Clear", &DrawNode3D::clear, "clear">({nullptr, "Removes every shape"}),
        },
        {nodeSet()});
    defineType(g_drawNode3D, "CDrawNode3D", methods, initDrawNode3D, false, false,
               "CDrawNode3D()\n"
               "A node to draw lines, boxes and curves in 3D");
    Python::registerExtendObjectType(&g_drawNode3D);
}

}  // namespace engine::bindings

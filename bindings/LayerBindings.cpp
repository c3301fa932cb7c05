/*
 * Exposes the layer classes to Python as CLayer, CLayerColor and CLayerGradient. The two coloured
 * types are built by factories that fill in defaults before parsing, so that an omitted argument
 * keeps its default, and that replace values they cannot use. The method tables are stacked: node
 * methods for all three, the colour set for the coloured two, and ChangeParams for the gradient
 * alone.
 */
#include "bindings/LayerBindings.h"

#include <cfloat>
#include <cmath>

#include "bindings/NodeBindings.h"
#include "engine/2d/Layer.h"
#include "engine/base/Director.h"

namespace engine::bindings {
namespace {

// The three stay blank until defineLayerTypes has run.
PyTypeObject g_layer = blankTypeObject("CLayer", 0);
PyTypeObject g_layerColor = blankTypeObject("CLayerColor", 0);
PyTypeObject g_layerGradient = blankTypeObject("CLayerGradient", 0);

using C = Methods<LayerColor, "LayerColor">;
using G = Methods<LayerGradient, "LayerGradient">;

// Ignores its arguments, as a plain layer takes none. The warning comes before the linking, while
// self still shows its earlier state.
int initLayer(PyObject* self, PyObject*, PyObject*) {
    Python::warnIfInitialised(self);
    return linkCreated(self, Layer::create());
}

LayerColor* createColor(PyObject* args, PyObject* kwargs) {
    unsigned char r = 0, g = 0, b = 0, a = 0;
    // Read before parsing because the window size serves both as the default and as the
    // replacement for negative values.
    const dmath::Size window = Director::getInstance()->getWinSize();
    float width = window.width, height = window.height;
    if (!parseArgs(args, kwargs, "BBBB|ff", {"", "", "", "", "width", "height"}, &r, &g, &b, &a, &width, &height)) {
        reportParseFailure("CLayerColor");
        return nullptr;
    }
    // Each side is judged by itself: in an 800 x 600 window, width -1 and height 50 give 800 x 50.
    // A 0 is kept as given.
    if (width < 0) width = window.width;
    if (height < 0) height = window.height;
    return LayerColor::create({r, g, b, a}, width, height);
}

LayerGradient* createGradient(PyObject* args, PyObject* kwargs) {
    // Slots 0 to 3 are the first colour with its opacity, slots 4 to 7 the second.
    unsigned char c[8] = {};
    // Each part has its own default, so giving only vecX=1 shades along (1, -1) and not along (1,
    // 0).
    Vec2 vector{0, -1};
    if (!parseArgs(args, kwargs, "BBBBBBBB|ff", {"", "", "", "", "", "", "", "", "vecX", "vecY"}, &c[0], &c[1], &c[2],
                   &c[3], &c[4], &c[5], &c[6], &c[7], &vector.x, &vector.y)) {
        reportParseFailure("CLayerGradient");
        return nullptr;
    }
    // A zero vector has no direction to shade along, so the default takes its place, as when a
    // script gives only vecY=0.
    if (vector.isZero()) vector = {0, -1};
    return LayerGradient::create({c[0], c[1], c[2], c[3]}, {c[4], c[5], c[6], c[7]}, vector);
}

// The tolerance is absolute, about 0.00000012. It absorbs rounding for parts up to about 1; from 2
// upwards neighbouring floats lie further apart, so only equal values pass.
bool nearlyEqual(float a, float b) { return std::fabs(a - b) <= FLT_EPSILON; }

// Every argument defaults to the layer's current value; only what differs is applied.
PyObject* changeParams(LayerGradient& layer, PyObject* args, PyObject* kwargs) {
    const Color3B start = layer.getColor(), end = layer.getEndColor();
    // The slots follow the order of the format string and names below. Parsing overwrites only
    // what the script gave, so the others still hold the current values.
    unsigned char c[8] = {start.r, start.g, start.b, layer.getStartOpacity(), end.r, end.g, end.b, layer.getEndOpacity()};
    Vec2 vector = layer.getVector();
    if (!parseArgs(args, kwargs, "|BBBBBBBBff", {"r", "g", "b", "a", "r2", "g2", "b2", "a2", "vecX", "vecY"}, &c[0], &c[1],
                   &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &vector.x, &vector.y)) {
        reportParseFailure("CLayerGradient");
        // A null result needs an exception, so one is set after the report, whatever the report
        // leaves pending. Nothing has been applied to the layer by then.
        PyErr_SetString(PyExc_TypeError, "ChangeParams: bad arguments");
        return nullptr;
    }
    const Color3B newStart{c[0], c[1], c[2]}, newEnd{c[4], c[5], c[6]};
    if (!(newStart == start)) layer.setColor(newStart);
    if (!(newEnd == end)) layer.setEndColor(newEnd);
    // The opacities are compared with what the layer holds now, after the colour setters have run,
    // and not with the values read at the start.
    if (c[3] != layer.getStartOpacity()) layer.setStartOpacity(c[3]);
    if (c[7] != layer.getEndOpacity()) layer.setEndOpacity(c[7]);
    const Vec2 current = layer.getVector();
    // A zero vector is passed over and the direction stays, unlike in the constructor. From (0,
    // -1), vecY=0 alone changes nothing, while vecX=1 alone sets (1, -1).
    if (!vector.isZero() && !(nearlyEqual(vector.x, current.x) && nearlyEqual(vector.y, current.y))) layer.setVector(vector);
    Py_RETURN_NONE;
}

// The static table is built on the first call and then shared by both coloured types. Its handlers
// take a LayerColor, so they work on a gradient only because that is a LayerColor too.
const PyMethodDef* colorSet() {
    static const PyMethodDef* table = buildTable({
        C::def<"ChangeWidthAndHeight", &LayerColor::changeWidthAndHeight>({"width, height", "Resizes the rectangle"}),
        C::def<"SetBlendFunc", [](LayerColor& l, int src, int dst) {
            l.setBlendFunc({static_cast<std::uint32_t>(src), static_cast<std::uint32_t>(dst)});
        }>({"source, destination", "Sets the GL blend factors"}),
        C::def<"GetBlendFunc", [](LayerColor& l) {
            return Py_BuildValue("(ii)", static_cast<int>(l.getBlendFunc().src), static_cast<int>(l.getBlendFunc().dst));
        }, "getBlendFunc">({nullptr, "The GL blend factors"}),
    });
    return table;
}

}  // namespace

void defineLayerTypes() {
    // CLayer adds no methods, so it gets the shared node table itself. The cast only fits the
    // parameter type: nothing may be written through it, or other users of the table would change
    // as well.
    defineType(g_layer, "CLayer", const_cast<PyMethodDef*>(nodeSet()), initLayer, false, true,
               "CLayer()\nA node the size of the window");
    defineType(g_layerColor, "CLayerColor", buildTable({}, {colorSet(), nodeSet()}), initWith<createColor>, false, true,
               "CLayerColor(r: int, g: int, b: int, a: int, width: float = <window>, height: float = <window>)\n"
               "A rectangle of one colour");
    // Own methods come first, then the colour set and the node set.
    PyMethodDef* gradientMethods = buildTable(
        {G::raw<"ChangeParams", changeParams>(
            {"r: int = <unchanged>, g: int = <unchanged>, b: int = <unchanged>, a: int = <unchanged>, r2: int = "
             "<unchanged>, g2: int = <unchanged>, b2: int = <unchanged>, a2: int = <unchanged>, vecX: float = "
             "<unchanged>, vecY: float = <unchanged> -> None",
             "Changes the start colour and opacity, the end colour and opacity, and the direction of the shading"})},
        {colorSet(), nodeSet()});
    defineType(g_layerGradient, "CLayerGradient", gradientMethods, initWith<createGradient>, false, true,
               "CLayerGradient(r: int, g: int, b: int, a: int, r2: int, g2: int, b2: int, a2: int, vecX: float = 0, "
               "vecY: float = -1)\nA rectangle shaded from the first colour and opacity to the second along the vector");
}

}  // namespace engine::bindings

/*
 * Builds the CBillBoard script type from its own entries plus the sprite and node sets, and lets
 * scripts create billboards by two roads. Calling the type runs createEmpty through initWith,
 * which links the result to a wrapper Python has already made. The static creators start without a
 * wrapper and get one in newBillBoard. Both roads rely on the static type object g_billBoard,
 * which defineBillBoardType has to fill first.
 */
#include "bindings/BillBoardBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "script/ExtendObjectTypes.h"
#include "widgets/BillBoard.h"

namespace engine::bindings {
namespace {

PyTypeObject g_billBoard = blankTypeObject("CBillBoard", 0);

using B = Methods<BillBoard, "BillBoard">;

// A null billboard becomes None with no exception, so a script can tell a failed creation from bad
// arguments, which raise.
PyObject* newBillBoard(BillBoard* billboard) {
    if (!billboard) Py_RETURN_NONE;
    return toPython(made(billboard, &g_billBoard));
}

// Null covers two cases for initWith: the arguments did not parse, or the engine made nothing.
// Either way the wrapper stays unlinked and the constructor raises nothing, so the parse failure
// has to be reported here.
BillBoard* createEmpty(PyObject* args, PyObject* kwargs) {
    int mode = 0;
    if (!parseArgs(args, kwargs, "|i", {"mode"}, &mode)) {
        reportParseFailure("CBillBoard");
        return nullptr;
    }
    return BillBoard::create(mode);
}

PyObject* createWithFile(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    const char* file = nullptr;
    int mode = 0, pixelFormat = -1;
    if (!parseArgs(args, kwargs, "s|ii:CreateWithFile", {"", "mode", "pixelFormat"}, &file, &mode, &pixelFormat))
        return nullptr;
    return newBillBoard(withPixelFormat(pixelFormat, [&] { return BillBoard::create(file, mode); }));
}

PyObject* createWithTexture(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    PyObject* object = nullptr;
    int mode = 0;
    if (!parseArgs(args, kwargs, "O|i:CreateWithTexture", {"", "mode"}, &object, &mode)) return nullptr;
    // The O format accepts any Python object, so the type is checked only here, before the engine
    // sees the pointer.
    auto* texture = engineObject<Texture2D>(object);
    if (!texture) {
        PyErr_SetString(PyExc_TypeError, "CreateWithTexture: the argument is not a live CTexture2D");
        return nullptr;
    }
    return newBillBoard(BillBoard::createWithTexture(texture, mode));
}

PyObject* enableCheck(BillBoard& billboard, PyObject* args, PyObject* kwargs) {
    // The B format writes an unsigned char, so the flags are read into that type and become bool
    // only at the call. Omitted optionals keep these values: a call with just 1 passes true, -1
    // and false.
    unsigned char on = 0, effectChild = 0;
    float radius = -1.0f;
    if (!parseArgs(args, kwargs, "B|fB:EnableCheckBoundingSphereVisible", {"", "radius", "effectChild"}, &on, &radius,
                   &effectChild))
        return nullptr;
    billboard.enableCheckBoundingSphereVisible(on != 0, radius, effectChild != 0);
    Py_RETURN_NONE;
}

}  // namespace

void defineBillBoardType() {
    PyMethodDef* methods = buildTable(
        {
            B::statik<"CreateWithFile", createWithFile>(
                {"file: str, mode: int = 0, pixelFormat: int = -1 -> CBillBoard",
                 "A new billboard showing an image file of Resources/, facing the camera by mode (0: its view "
                 "point, 1: its view plane, 2: about a fixed axis), or None"}),
            B::statik<"CreateWithTexture", createWithTexture>(
                {"texture: CTexture2D, mode: int = 0 -> CBillBoard", "A new billboard showing a texture, or None"}),
            B::def<"GetMode", &BillBoard::getMode, "GetMode">(
                {nullptr,
                 "How the billboard faces the camera (0: its position, 1: its direction, 2 and 3: about a fixed world or local axis)"}),
            B::def<"SetMode", &BillBoard::setMode, "SetMode">(
                {"mode",
                 "Sets how the billboard faces the camera (0: its view point, 1: its view plane, 2: about a fixed "
                 "axis)"}),
            B::def<"SetIsUpdateIntensive", &BillBoard::setIsUpdateIntensive, "setIsUpdateIntensive">(
                {"intensive",
                 "True (at start): the billboard turns to the camera whenever it or the camera moves; False: it "
                 "turns once and keeps that turn as it moves, until UpdateBillboards"}),
            B::def<"SetFixAxis", [](BillBoard& b, float x, float y, float z) { b.setFixAxis({x, y, z}); },
                   "SetFixAxis">({"x, y, z", "The axis the billboard turns about in modes 2 and 3"}),
            B::raw<"EnableCheckBoundingSphereVisible", enableCheck, "EnableCheckBoundingSphereVisible">(
                {"on: bool, radius: float = -1, effectChild: bool = False -> None",
                 "Skips drawing the billboard (and its children with effectChild) when its bounding sphere (radius "
                 "-1: from its size) is out of view"}),
        },
        {spriteSet(), nodeSet()});
    // The second false keeps defineType from registering the type in C_object; the call below
    // registers it by the other route, once its name, methods and initialiser are filled in.
    defineType(g_billBoard, "CBillBoard", methods, initWith<createEmpty>, false, false,
               "CBillBoard(mode: int = 0)\n"
               "An empty billboard, facing the camera by mode (0: its position, 1: its direction, 2 and 3: about a "
               "fixed world or local axis); CreateWithFile shows an image");
    Python::registerExtendObjectType(&g_billBoard);
}

}  // namespace engine::bindings

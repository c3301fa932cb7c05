/*
 * Gives scripts a node whose picture they draw into between a Begin form and End, and then read or
 * save. End also flushes the render commands, so the pixels can be read as soon as it returns.
 * Clear, BeginWithClear and SaveToFile parse their own arguments and send a failed parse through
 * one shared helper, which raises a TypeError before the texture has been touched. The other
 * methods go through the Methods wrappers, mostly as small lambdas. All of them form one set,
 * which is joined with the node methods when the type is defined.
 */
#include "bindings/RenderTextureBindings.h"

#include <string>

#include "bindings/ActionBindings.h"
#include "bindings/NodeBindings.h"
#include "bindings/SpriteBindings.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/Sprite.h"

namespace engine::bindings {
namespace {

// Stays blank until defineRenderTextureType fills it in place. Instances point to their type
// object, so it needs static storage.
PyTypeObject g_renderTexture = blankTypeObject("CRenderTexture", 0);

using R = Methods<RenderTexture, "RenderTexture">;

// A parse error as a TypeError that names the method (the parser names it only for some errors).
PyObject* namedTypeError(const char* method) {
    PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
    // PyErr_Fetch clears the pending error and hands over three owned references, each of which
    // may be null. From here the helper must release them and set a new error itself.
    PyErr_Fetch(&type, &value, &trace);
    PyObject* text = value ? PyObject_Str(value) : nullptr;
    // The UTF-8 bytes belong to text, so text may be released only after the new error has been
    // built from them.
    const char* message = text ? PyUnicode_AsUTF8(text) : nullptr;
    const std::string prefix = std::string(method) + "()";
    // A message that already opens with the method's name is kept, so the name is not doubled. For
    // Clear, 'an integer is required' becomes 'Clear(): an integer is required'. Whatever type the
    // parser raised, the script sees a TypeError.
    if (message && std::string(message).rfind(prefix, 0) == 0)
        PyErr_SetString(PyExc_TypeError, message);
    else
        PyErr_Format(PyExc_TypeError, "%s: %s", prefix.c_str(), message ? message : "bad arguments");
    Py_XDECREF(text);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(trace);
    // Null with an error set is how a CPython method raises, so callers can return this result
    // directly.
    return nullptr;
}

// Sizes are read as floats and cut toward zero, so 99.9 by 50.5 asks for 99 by 50 pixels. A null
// result stands for arguments that did not parse as well as for a texture that create did not
// deliver.
RenderTexture* createRenderTexture(PyObject* args, PyObject* kwargs) {
    float width = 0, height = 0;
    int format = 2, stencil = 0;
    if (!parseArgs(args, kwargs, "ff|ii", {"", "", "format", "stencil"}, &width, &height, &format, &stencil)) {
        reportParseFailure("CRenderTexture");
        return nullptr;
    }
    return RenderTexture::create(static_cast<int>(width), static_cast<int>(height), format,
                                 static_cast<unsigned>(stencil));
}

// Success goes back through ok. On a failed parse the Python error stays pending, so that
// beginWithClearMethod can reword it, and drawing has not begun.
void beginWithClear(RenderTexture& rt, PyObject* args, PyObject* kwargs, bool& ok) {
    unsigned char r = 0, g = 0, b = 0, a = 0, depth = 0, stencil = 0;
    ok = parseArgs(args, kwargs, "BBBB|BB:BeginWithClear", {"", "", "", "", "clearDepth", "cleatStencil"}, &r, &g, &b, &a, &depth,
                   &stencil);
    if (!ok) return;
    // clearDepth and cleatStencil are flags, not clear values: any nonzero value selects the fixed
    // depth 1.0 and stencil 0. Stencil is tested first because its call passes the depth value
    // too; with the tests swapped, asking for both would lose the stencil clear.
    // BeginWithClear(255, 51, 0, 255) sets neither flag and passes only the colour 1.0, 0.2, 0.0,
    // 1.0.
    if (stencil)
        rt.beginWithClear(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f, 1.0f, 0);
    else if (depth)
        rt.beginWithClear(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f, 1.0f);
    else
        rt.beginWithClear(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

PyObject* beginWithClearMethod(RenderTexture& rt, PyObject* args, PyObject* kwargs) {
    bool ok = false;
    beginWithClear(rt, args, kwargs, ok);
    if (!ok) return namedTypeError("BeginWithClear");
    Py_RETURN_NONE;
}

PyObject* clearMethod(RenderTexture& rt, PyObject* args, PyObject* kwargs) {
    unsigned char r = 0, g = 0, b = 0, a = 0;
    if (!parseArgs(args, kwargs, "BBBB:Clear", {"", "", "", ""}, &r, &g, &b, &a)) return namedTypeError("Clear");
    // The float divisor matters: with an integer 255 every channel below 255 would become 0, while
    // here 51 gives 0.2.
    rt.clear(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    Py_RETURN_NONE;
}

PyObject* saveToFile(RenderTexture& rt, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    // These values stand when the script leaves the optional arguments out, so they must agree
    // with the defaults in the method's signature text below.
    unsigned char isRGBA = 0, quality = 75, reverse = 1;
    PyObject* callFunc = Py_None;
    if (!parseArgs(args, kwargs, "sB|OBB:SaveToFile", {"", "", "callFunc", "saveQuality", "reversePremultiplieAlpha"}, &path,
                   &isRGBA, &callFunc, &quality, &reverse))
        return namedTypeError("SaveToFile");
    // An action of another kind fails the dynamic_cast and becomes null, so the picture is saved
    // without a callback and the call does not raise.
    auto* completion = dynamic_cast<CallFunc*>(callFunc == Py_None ? nullptr : actionArgument(callFunc));
    // An error left over from the argument lookup has to go before a result is returned: CPython
    // raises SystemError when a method returns a value with an error still set.
    PyErr_Clear();  // anything but a live call action means no completion
    return PyBool_FromLong(rt.saveToFile(path, isRGBA != 0, completion, quality, reverse != 0));
}

const PyMethodDef* renderTextureSet() {
    // The function-local static runs buildTable on the first call only; later calls get the same
    // table.
    static const PyMethodDef* table = buildTable({
        R::def<"SetDesignSize", &RenderTexture::setDesignSize, "setDesignSize">(
            {"x, y, width, height",
             "Makes the texture cover that rectangle of points instead of (0, 0, width, height); ignored for a zero "
             "width or height"}),
        R::def<"Begin", [](RenderTexture& rt) { rt.begin(); }, "begin">(
            {nullptr,
             "Starts drawing into the texture over what it holds (the first Begin clears it): the nodes Visited "
             "until End are drawn into it, a point a pixel from its lower left corner"}),
        R::def<"End", [](RenderTexture& rt) {
            rt.end();
            // Comes after end() so that the finished drawing is flushed before control returns to
            // the script, whose next line may read pixels.
            rt.flushCommands(true);
        }, "end">({nullptr, "Ends drawing into the texture; its pixels can be read at once (GetTexture().GetPixel), "
                             "but the texture keeps what it read first: after drawing it again, GetTexture()."
                             "ClearDumpData() before reading"}),
        R::raw<"Clear", clearMethod, "clear">(
            {"r: int, g: int, b: int, a: int -> None",
             "Fills the texture with the colour (0 to 255 each)"}),
        R::raw<"BeginWithClear", beginWithClearMethod, "beginWithClear">(
            {"r: int, g: int, b: int, a: int, clearDepth: bool = False, cleatStencil: bool = False -> None",
             "Starts drawing, as Begin, after filling the texture with the colour (0 to 255 each), clearing depth "
             "too with clearDepth, and depth and stencil with cleatStencil"}),
        R::raw<"SaveToFile", saveToFile, "saveToFile">(
            {"path: str, isRGBA: bool, callFunc: CCallFunc = None, saveQuality: int = 75, reversePremultiplieAlpha: "
             "bool = True -> bool",
             "Saves the texture as an image file after the frame, a relative path under bin/: PNG when the "
             "lower-cased path holds '.png' (with alpha when isRGBA), else by its extension JPEG, WEBP or BMP "
             "without alpha. False, with a line, for another extension or a path over 259 characters; True once "
             "the save is asked for, which does not say the file was written. callFunc runs after the frame either "
             "way"}),
        R::def<"GetTexture", [](RenderTexture& rt) {
            // The texture is reached through the node's sprite. Without a sprite, wrapTexture is
            // given null, and no null sprite is dereferenced.
            return wrapTexture(rt.getSprite() ? rt.getSprite()->getTexture() : nullptr);
        }, "getTexture">({nullptr, "The CTexture2D drawn into, its size in pixels; GetPixel(x, y) counts y up from "
                                   "its lower left corner. A sprite made from it shows the picture upside down "
                                   "(SetFlippedY(True) rights it)"}),
        R::def<"SetKeepMatrix", [](RenderTexture& rt, bool keep) { rt.setKeepMatrix(keep); }, "setKeepMatrix">(
            {"keep",
             "Keeps the scene's projection while drawing into the texture"}),
        R::def<"Render", [](RenderTexture&) {}, "render">(
            {nullptr,
             "Does nothing (drawing happens between Begin and End)"}),
    });
    return table;
}

}  // namespace

void defineRenderTextureType() {
    // The type's own list is empty because its methods already sit in renderTextureSet.
    defineType(g_renderTexture, "CRenderTexture", buildTable({}, {renderTextureSet(), nodeSet()}),
               initWith<createRenderTexture>, false, true,
               "CRenderTexture(width: float, height: float, format: int = 2, stencil: int = 0)\n"
               "A node showing a picture of width x height pixels (cut to whole pixels; one below 1 is taken as 1 "
               "after the line 'Error:RenderTexture::initWithWidthAndHeight should not w/h < 1!') that the nodes "
               "visited between Begin and End are drawn into (format: the pixel format, 2 RGBA8888 or 3 RGB888; 1 is "
               "taken as 2 with a warning, others give a dead object; stencil: a depth-stencil buffer's format, 0 "
               "for none)");
}

}  // namespace engine::bindings

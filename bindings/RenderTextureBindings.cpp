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

PyTypeObject g_renderTexture = blankTypeObject("CRenderTexture", 0);

using R = Methods<RenderTexture, "RenderTexture">;

// A parse error as a TypeError that names the method (the parser names it only for some errors).
PyObject* namedTypeError(const char* method) {
    PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    PyObject* text = value ? PyObject_Str(value) : nullptr;
    const char* message = text ? PyUnicode_AsUTF8(text) : nullptr;
    const std::string prefix = std::string(method) + "()";
    if (message && std::string(message).rfind(prefix, 0) == 0)
        PyErr_SetString(PyExc_TypeError, message);
    else
        PyErr_Format(PyExc_TypeError, "%s: %s", prefix.c_str(), message ? message : "bad arguments");
    Py_XDECREF(text);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(trace);
    return nullptr;
}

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

void beginWithClear(RenderTexture& rt, PyObject* args, PyObject* kwargs, bool& ok) {
    unsigned char r = 0, g = 0, b = 0, a = 0, depth = 0, stencil = 0;
    ok = parseArgs(args, kwargs, "BBBB|BB:BeginWithClear", {"", "", "", "", "clearDepth", "cleatStencil"}, &r, &g, &b, &a, &depth,
                   &stencil);
    if (!ok) return;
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
    rt.clear(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    Py_RETURN_NONE;
}

PyObject* saveToFile(RenderTexture& rt, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    unsigned char isRGBA = 0, quality = 75, reverse = 1;
    PyObject* callFunc = Py_None;
    if (!parseArgs(args, kwargs, "sB|OBB:SaveToFile", {"", "", "callFunc", "saveQuality", "reversePremultiplieAlpha"}, &path,
                   &isRGBA, &callFunc, &quality, &reverse))
        return namedTypeError("SaveToFile");
    auto* completion = dynamic_cast<CallFunc*>(callFunc == Py_None ? nullptr : actionArgument(callFunc));
    PyErr_Clear();  // anything but a live call action means no completion
    return PyBool_FromLong(rt.saveToFile(path, isRGBA != 0, completion, quality, reverse != 0));
}

const PyMethodDef* renderTextureSet() {
    static const PyMethodDef* table = buildTable({
        R::def<"SetDesignSize", &RenderTexture::setDesignSize, "setDesignSize">(
            {"x, y, width, height",
             "Sets the part of the scene the texture covers"}),
        R::def<"Begin", [](RenderTexture& rt) { rt.begin(); }, "begin">(
            {nullptr,
             "Starts drawing into the texture (Visit nodes, then End)"}),
        R::def<"End", [](RenderTexture& rt) {
            rt.end();
            rt.flushCommands(true);
        }, "end">({nullptr, "Ends drawing into the texture"}),
        R::raw<"Clear", clearMethod, "clear">(
            {"r: int, g: int, b: int, a: int -> None",
             "Fills the texture with the colour (0 to 255 each)"}),
        R::raw<"BeginWithClear", beginWithClearMethod, "beginWithClear">(
            {"r: int, g: int, b: int, a: int, clearDepth: bool = False, cleatStencil: bool = False -> None",
             "Starts drawing after filling with the colour (and clearing depth, or depth and stencil)"}),
        R::raw<"SaveToFile", saveToFile, "saveToFile">(
            {"path: str, isRGBA: bool, callFunc: CCallFunc = None, saveQuality: int = 75, reversePremultiplieAlpha: "
             "bool = True -> bool",
             "Saves the texture as an image file (PNG with isRGBA, else JPEG); callFunc runs when written"}),
        R::def<"GetTexture", [](RenderTexture& rt) {
            return wrapTexture(rt.getSprite() ? rt.getSprite()->getTexture() : nullptr);
        }, "getTexture">({nullptr, "The texture drawn into"}),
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
    defineType(g_renderTexture, "CRenderTexture", buildTable({}, {renderTextureSet(), nodeSet()}),
               initWith<createRenderTexture>, false, true,
               "CRenderTexture(width: float, height: float, format: int = 2, stencil: int = 0)\n"
               "A node showing a width x height texture that the nodes visited between Begin and End are drawn "
               "into (format: the pixel format; stencil: a depth-stencil buffer's format, 0 for none)");
}

}  // namespace engine::bindings

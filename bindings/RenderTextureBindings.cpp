#include "bindings/RenderTextureBindings.h"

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
    ok = parseArgs(args, kwargs, "BBBB|BB", {"", "", "", "", "clearDepth", "cleatStencil"}, &r, &g, &b, &a, &depth,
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
    if (!ok) return nullptr;
    Py_RETURN_NONE;
}

PyObject* saveToFile(RenderTexture& rt, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    unsigned char isRGBA = 0, quality = 75, reverse = 1;
    PyObject* callFunc = Py_None;
    if (!parseArgs(args, kwargs, "sB|OBB", {"", "", "callFunc", "saveQuality", "reversePremultiplieAlpha"}, &path,
                   &isRGBA, &callFunc, &quality, &reverse))
        return nullptr;
    auto* completion = dynamic_cast<CallFunc*>(callFunc == Py_None ? nullptr : actionArgument(callFunc));
    PyErr_Clear();  // anything but a live call action means no completion
    return PyBool_FromLong(rt.saveToFile(path, isRGBA != 0, completion, quality, reverse != 0));
}

const PyMethodDef* renderTextureSet() {
    static const PyMethodDef* table = buildTable({
        R::def<"SetDesignSize", &RenderTexture::setDesignSize, "setDesignSize">(),
        R::def<"Begin", [](RenderTexture& rt) { rt.begin(); }, "begin">(),
        R::def<"End", [](RenderTexture& rt) {
            rt.end();
            rt.flushCommands(true);
        }, "end">(),
        R::def<"Clear", [](RenderTexture& rt, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
            rt.clear(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
        }, "clear">(),
        R::raw<"BeginWithClear", beginWithClearMethod, "beginWithClear">(),
        R::raw<"SaveToFile", saveToFile, "saveToFile">(),
        R::def<"GetTexture", [](RenderTexture& rt) {
            return wrapTexture(rt.getSprite() ? rt.getSprite()->getTexture() : nullptr);
        }, "getTexture">(),
        R::def<"SetKeepMatrix", [](RenderTexture& rt, bool keep) { rt.setKeepMatrix(keep); }, "setKeepMatrix">(),
        R::def<"Render", [](RenderTexture&) {}, "render">(),
    });
    return table;
}

}  // namespace

void defineRenderTextureType() {
    defineType(g_renderTexture, "CRenderTexture", buildTable({}, {renderTextureSet(), nodeSet()}),
               initWith<createRenderTexture>, false);
}

}  // namespace engine::bindings

#include "bindings/PostProcessObjBindings.h"

#include "bindings/SpriteBindings.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "spritex/PostProcessObj.h"

namespace engine::bindings {
namespace {

PyTypeObject g_postProcessObj = blankTypeObject("CPostProcessObj", 0);

using P = Methods<PostProcessObj, "PostProcessObj">;

PostProcessObj* create(PyObject* args, PyObject* kwargs) {
    int width = 0, height = 0;
    if (!parseArgs(args, kwargs, "ii", {"", ""}, &width, &height)) {
        reportParseFailure("PostProcessObj");
        return nullptr;
    }
    auto* object = new PostProcessObj();
    if (!object->initWithWidthAndHeight(width, height)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

PyObject* setBlurShader(PostProcessObj& object, PyObject* args, PyObject* kwargs) {
    float radius = 4.0f, sampleNum = 3.0f;
    if (!parseArgs(args, kwargs, "|ff", {"blurRadius", "sampleNum"}, &radius, &sampleNum)) {
        reportParseFailure("PostProcessObj");
        PyErr_SetString(PyExc_TypeError, "SetBlurShader: bad arguments");
        return nullptr;
    }
    object.setBlurShader(radius, sampleNum);
    Py_RETURN_NONE;
}

PyObject* setHSLShader(PostProcessObj& object, PyObject* args, PyObject* kwargs) {
    int hue = 0, saturation = 0, lightness = 0;
    if (!parseArgs(args, kwargs, "iii", {"", "", ""}, &hue, &saturation, &lightness)) {
        reportParseFailure("PostProcessObj");
        PyErr_SetString(PyExc_TypeError, "SetHSLShader: bad arguments");
        return nullptr;
    }
    object.setHSLShader(hue, saturation, lightness);
    Py_RETURN_NONE;
}

PyObject* setCustomShaderState(PostProcessObj& object, PyObject* state) {
    object.setCustomShaderState(engineObject<ShaderState>(state));
    Py_RETURN_NONE;
}

PyObject* renderFromTexture(PostProcessObj& object, PyObject* texture) {
    if (texture != Py_None) object.renderFromTexture2D(engineObject<Texture2D>(texture));
    Py_RETURN_NONE;
}

}  // namespace

void definePostProcessObjType() {
    PyMethodDef* table = buildTable(
        {
            P::def<"SetCustomShaderState", setCustomShaderState>(),
            P::raw<"SetHSLShader", setHSLShader>(),
            P::raw<"SetBlurShader", setBlurShader>(),
            P::def<"RenderFromTexture2D", renderFromTexture>(),
            P::def<"GetTexture", [](PostProcessObj& object) { return wrapTexture(object.getTexture()); }>(),
        },
        {baseSet()});
    defineType(g_postProcessObj, "CPostProcessObj", table, initWith<create>, true);
}

}  // namespace engine::bindings

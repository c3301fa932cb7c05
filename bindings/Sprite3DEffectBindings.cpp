#include "bindings/Sprite3DEffectBindings.h"

#include "bindings/BindingFrame.h"
#include "bindings/BindingValues.h"
#include "bindings/Sprite3DBindings.h"
#include "modfiles/ModApply.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "sprite3d/Sprite3D.h"

namespace engine::bindings {
namespace {

using S = Methods<Sprite3D, "Sprite3D">;

// SetMeshTexture(meshName, texture or None, transparent=0, inRenderQueue=0).
PyObject* setMeshTexture(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* meshName = nullptr;
    PyObject* textureObject = nullptr;
    unsigned char transparent = 0, inRenderQueue = 0;
    if (!parseArgs(args, kwargs, "sO|BB", {"", "", "transparent", "inRenderQueue"}, &meshName, &textureObject,
                   &transparent, &inRenderQueue))
        return nullptr;
    Texture2D* texture = nullptr;
    if (!objectOrNone(textureObject, "SetMeshTexture", texture)) return nullptr;
    if (inRenderQueue)
        sprite.setMeshTextureInRenderQueue(meshName, texture, transparent != 0);
    else
        sprite.setMeshTexture(meshName, texture, transparent != 0);
    Py_RETURN_NONE;
}

PyObject* setCustomShaderCode(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char *key = nullptr, *meshName = "";
    if (!parseArgs(args, kwargs, "s|s", {"", "meshName"}, &key, &meshName)) return nullptr;
    sprite.setCustomShaderCode(key, meshName);
    Py_RETURN_NONE;
}

PyObject* removeCustomShaderCode(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "|s", {"meshName"}, &meshName)) return nullptr;
    sprite.removeCustomShaderCode(meshName);
    Py_RETURN_NONE;
}

PyObject* transferShaderStateUniforms(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    PyObject* stateObject = nullptr;
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "O|s", {"", "meshName"}, &stateObject, &meshName)) return nullptr;
    if (auto* state = engineObject<ShaderState>(stateObject)) sprite.transferShaderStateUniforms(state, meshName);
    Py_RETURN_NONE;
}

struct Bodies {
    int body1 = 0, body2 = 0, body3 = 0, mode = 0;
    float bloom = 1.0f;
};

PyObject* setColorEffect(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char *name = nullptr, *vertex = nullptr, *fragment = nullptr, *skin = nullptr, *templ = nullptr;
    Bodies b;
    if (!parseArgs(args, kwargs, "sssss|iiiif", {"", "", "", "", "", "body1", "body2", "body3", "mode", "bloom"},
                   &name, &vertex, &fragment, &skin, &templ, &b.body1, &b.body2, &b.body3, &b.mode, &b.bloom))
        return nullptr;
    sprite.setColorEffect(name, vertex, fragment, skin, templ, b.body1, b.body2, b.body3, b.mode, b.bloom);
    Py_RETURN_NONE;
}

PyObject* setColorEffectEx(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char *name = nullptr, *declarations = "", *colorCode = "";
    Bodies b;
    if (!parseArgs(args, kwargs, "s|ssiiiif",
                   {"", "variantCode", "colorCode", "body1", "body2", "body3", "mode", "bloom"}, &name, &declarations,
                   &colorCode, &b.body1, &b.body2, &b.body3, &b.mode, &b.bloom))
        return nullptr;
    sprite.setColorEffectEx(name, declarations, colorCode, b.body1, b.body2, b.body3, b.mode, b.bloom);
    Py_RETURN_NONE;
}

// The factor is optional, as its default of 1.0 says.
PyObject* setSecondUVTexture(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    PyObject* textureObject = nullptr;
    float factor = 1.0f;
    const char *meshName = "", *colorCode = "";
    if (!parseArgs(args, kwargs, "O|fss", {"", "", "meshName", "colorCode"}, &textureObject, &factor, &meshName,
                   &colorCode))
        return nullptr;
    if (auto* texture = engineObject<Texture2D>(textureObject))
        sprite.setSecondUVTexture(meshName, texture, factor, colorCode);
    Py_RETURN_NONE;
}

// ApplyModAsync(path, callback=None, callbackParams=None): the callback gets (1, params) once the
// mod was applied.
PyObject* applyModAsync(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* path = nullptr;
    PyObject *callback = Py_None, *params = Py_None;
    if (!parseArgs(args, kwargs, "s|OO", {"", "callback", "callbackParams"}, &path, &callback, &params))
        return nullptr;
    ModAppliedCallback applied;
    if (PyCallable_Check(callback)) applied = [call = codeCallback(callback, params)] { call(1); };
    engine::applyModAsync(sprite, path, std::move(applied));
    Py_RETURN_NONE;
}

const PyMethodDef* buildSet() {
    return buildTable({
        S::raw<"SetMeshTexture", setMeshTexture>(),
        S::def<"SetCustomEffect",
               [](Sprite3D& s, const std::string& meshName, Opt<ShaderState*> state) {
                   if (state.value) s.setCustomEffect(meshName, state.value);
               }>(),
        S::raw<"SetCustomShaderCode", setCustomShaderCode>(),
        S::raw<"RemoveCustomShaderCode", removeCustomShaderCode>(),
        S::raw<"SetColorEffect", setColorEffect>(),
        S::raw<"SetColorEffectEx", setColorEffectEx>(),
        S::raw<"SetSecondUVTexture", setSecondUVTexture>(),
        S::raw<"TransferShaderStateUniforms", transferShaderStateUniforms>(),
        S::def<"ApplyMod", [](Sprite3D& s, const std::string& path) { applyMod(s, path); }>(),
        S::raw<"ApplyModAsync", applyModAsync>(),
    });
}

}  // namespace

const PyMethodDef* sprite3DEffectSet() {
    static const PyMethodDef* table = buildSet();
    return table;
}

}  // namespace engine::bindings

/*
 * Lets scripts recolour a 3D sprite, swap its shader code and mesh textures, and apply mod files
 * to it. A raw handler sets its locals to the defaults, lets parseArgs overwrite those the script
 * gave, and returns null on a failed parse before the sprite is touched; otherwise it makes its
 * engine call and returns None. Mesh names travel as plain text, and an empty one stands for every
 * mesh. Nothing is kept between calls except the method table, built on the first request.
 */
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
    // The B format writes one unsigned char through the pointer, so these flags cannot be declared
    // bool or int; they become bool at the engine call.
    unsigned char transparent = 0, inRenderQueue = 0;
    if (!parseArgs(args, kwargs, "sO|BB", {"", "", "transparent", "inRenderQueue"}, &meshName, &textureObject,
                   &transparent, &inRenderQueue))
        return nullptr;
    Texture2D* texture = nullptr;
    // None passes and leaves texture null, which then goes to the engine as the mesh's texture.
    // Another object that does not convert ends the call here, before the sprite changes.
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
    // None or a dead wrapper gives no state, and the call then does nothing and still returns
    // None. SetMeshTexture differs: there None is handed on as a null texture.
    if (auto* state = engineObject<ShaderState>(stateObject)) sprite.transferShaderStateUniforms(state, meshName);
    Py_RETURN_NONE;
}

// The optional tail shared by both colour effect calls, with its defaults. Parsing writes only the
// arguments given, so SetColorEffectEx("x", mode=2) leaves the three bodies at 0 and bloom at 1.
// The member types must stay int and float, as the formats' iiiif writes straight into them.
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
    // Scripts know the second argument as variantCode; it is held here as declarations. Both code
    // texts start as empty strings, not null, because the engine call receives them even when the
    // script leaves them out.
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
    // Without a live texture the sprite is left as it is and no error is raised. The script gives
    // texture, factor, mesh; the engine takes the mesh name first.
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
    // None is not callable, so without a callback applied stays an empty function. A value that
    // cannot be called is dropped the same way, without an error. The lambda holds the function
    // made by codeCallback, which already carries params, so only the code 1 is added later.
    if (PyCallable_Check(callback)) applied = [call = codeCallback(callback, params)] { call(1); };
    // The engine:: prefix is needed: this handler has the same name and would otherwise hide the
    // function meant here.
    engine::applyModAsync(sprite, path, std::move(applied));
    Py_RETURN_NONE;
}

const PyMethodDef* buildSet() {
    return buildTable({
        S::raw<"SetMeshTexture", setMeshTexture>(
            {"meshName: str, texture: CTexture2D or None, transparent: bool = False, inRenderQueue: bool = False -> "
             "None",
             "Draws a mesh with another texture"}),
        S::def<"SetCustomEffect",
               [](Sprite3D& s, const std::string& meshName, Opt<ShaderState*> state) {
                   // An omitted or None state has no value, so the effect in place stays.
                   if (state.value) s.setCustomEffect(meshName, state.value);
               }>({"meshName, state", "Draws a mesh with a shader state's program (None does nothing)"}),
        S::raw<"SetCustomShaderCode", setCustomShaderCode>(
            {"key: str, meshName: str = '' -> None",
             "Draws with the shader code cached under the key ('' every mesh)"}),
        S::raw<"RemoveCustomShaderCode", removeCustomShaderCode>(
            {"meshName: str = '' -> None",
             "Removes the cached shader code of a mesh ('' every mesh)"}),
        S::raw<"SetColorEffect", setColorEffect>(
            {"name: str, vertexFile: str, fragmentFile: str, skinFile: str, templateFile: str, body1: int = 0, body2: "
             "int = 0, body3: int = 0, mode: int = 0, bloom: float = 1 -> None",
             "Recolours by a colour effect made of shader files"}),
        S::raw<"SetColorEffectEx", setColorEffectEx>(
            {"name: str, variantCode: str = '', colorCode: str = '', body1: int = 0, body2: int = 0, body3: int = 0, "
             "mode: int = 0, bloom: float = 1 -> None",
             "Recolours by a colour effect made of code texts"}),
        S::raw<"SetSecondUVTexture", setSecondUVTexture>(
            {"texture: CTexture2D, factor: float = 1, meshName: str = '', colorCode: str = '' -> None",
             "Adds a light map on the second texture coordinates, mixed by factor"}),
        S::raw<"TransferShaderStateUniforms", transferShaderStateUniforms>(
            {"state: CShaderState, meshName: str = '' -> None",
             "Takes the uniform values of a shader state"}),
        S::def<"ApplyMod", [](Sprite3D& s, const std::string& path) { applyMod(s, path); }>(
            {"path",
             "Applies a mod file (meshes, textures and effects) to the sprite"}),
        S::raw<"ApplyModAsync", applyModAsync>(
            {"path: str, callback: object = None, callbackParams: object = None -> None",
             "Applies a mod file in the background; callback(1, callbackParams) when applied"}),
    });
}

}  // namespace

// The static local runs buildSet on the first call only; later calls return the same table, so
// callers may keep the pointer.
const PyMethodDef* sprite3DEffectSet() {
    static const PyMethodDef* table = buildSet();
    return table;
}

}  // namespace engine::bindings

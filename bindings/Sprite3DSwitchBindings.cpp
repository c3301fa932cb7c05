// CSprite3D's per-mesh rendering and material switches, shadows, light masks and the mesh values
// scripts read back. An omitted mesh name is the empty name (every mesh); object arguments that
// are None or dead wrappers stand for no object.
#include "bindings/Sprite3DSwitchBindings.h"

#include <cfloat>

#include "bindings/BindingTypes.h"
#include "bindings/ShaderStateBindings.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCube.h"
#include "sprite3d/Sprite3D.h"

namespace engine::bindings {

namespace {

using S = Methods<Sprite3D, "Sprite3D">;

// "B|s" enable, meshName: the engine call with (meshName, enable) or (enable, meshName).
template <auto Switch>
PyObject* meshSwitch(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    // The B format fills one unsigned char, so the flag is compared with 0 to get the bool the
    // engine method takes.
    unsigned char enable = 0;
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "B|s", {"", "meshName"}, &enable, &meshName)) return nullptr;
    // A std::string does not convert to bool, nor a bool to std::string, so this test holds for
    // just one of the two parameter orders and the other falls to the else branch. The choice is
    // made while compiling. A method with a third parameter does not fit, even if that parameter
    // has a default, since a member pointer carries no default arguments; such a method needs its
    // own handler, as enableBloom has.
    if constexpr (std::is_invocable_v<decltype(Switch), Sprite3D&, const std::string&, bool>)
        std::invoke(Switch, sprite, meshName, enable != 0);
    else
        std::invoke(Switch, sprite, enable != 0, meshName);
    Py_RETURN_NONE;
}

// The mesh name is required here, unlike in the handlers made by meshSwitch, though a script may
// still pass '' for it. Without a bloom map the engine gets an empty file name, not null.
PyObject* enableBloom(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    unsigned char enable = 0;
    const char* meshName = "";
    const char* file = "";
    if (!parseArgs(args, kwargs, "Bs|s", {"", "", "bloomMapFile"}, &enable, &meshName, &file)) return nullptr;
    sprite.enableBloom(enable != 0, meshName, file);
    Py_RETURN_NONE;
}

PyObject* enableEnvTex(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    unsigned char enable = 0;
    const char* meshName = "";
    // Both pointers must start as null: an optional argument that is not given is left unwritten
    // by the parse, and they are read afterwards in any case.
    PyObject *cube = nullptr, *reflection = nullptr;
    float mix = 0.5f;
    if (!parseArgs(args, kwargs, "B|sOOf", {"", "meshName", "envTexCube", "reflectTex", "mix"}, &enable, &meshName,
                   &cube, &reflection, &mix))
        return nullptr;
    // Each object is converted to its own texture class, so the cube map and the flat reflection
    // texture cannot stand in for each other. The mix goes on as given, with no clamping here.
    sprite.enableEnvTex(meshName, enable != 0, engineObject<TextureCube>(cube), engineObject<Texture2D>(reflection),
                        mix);
    Py_RETURN_NONE;
}

PyObject* enableNormalTex(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    unsigned char enable = 0;
    const char* meshName = "";
    PyObject* texture = nullptr;
    if (!parseArgs(args, kwargs, "B|sO", {"", "meshName", "texture"}, &enable, &meshName, &texture)) return nullptr;
    // The texture may be null here, and enable is passed on separately, so a script can switch the
    // normal map on or off without naming a texture.
    sprite.enableNormalTex(meshName, enable != 0, engineObject<Texture2D>(texture));
    Py_RETURN_NONE;
}

PyObject* enableSpecular(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    unsigned char enable = 0;
    // The -1 defaults reach the engine unchanged and ask it to keep the current value.
    // EnableSpecular(True, 0.8) therefore passes intensity 0.8 and power -1, which changes the
    // intensity alone.
    float intensity = -1.0f, power = -1.0f;
    const char* meshName = "";
    PyObject* texture = nullptr;
    if (!parseArgs(args, kwargs, "B|ffsO", {"", "intensity", "power", "meshName", "texture"}, &enable, &intensity,
                   &power, &meshName, &texture))
        return nullptr;
    sprite.enableSpecular(meshName, enable != 0, intensity, power, engineObject<Texture2D>(texture));
    Py_RETURN_NONE;
}

// The factors are parsed as signed ints and cast to the unsigned type of the blend pair. GL
// factors are small positive numbers, so 770 and 771 arrive as the same values. They are not
// checked against the factors GL knows.
PyObject* setBlendFunc(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    int src = 0, dst = 0;
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "ii|s", {"", "", "meshName"}, &src, &dst, &meshName)) return nullptr;
    sprite.setBlendFunc({static_cast<std::uint32_t>(src), static_cast<std::uint32_t>(dst)}, meshName);
    Py_RETURN_NONE;
}

// forceDepthWrite stands before the mesh name, so a script that passes the name by position must
// fill both: SetDepthTestEnabled(True, False, "body"). With meshName="body" the middle argument
// can be left out.
PyObject* setDepthTestEnabled(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    unsigned char enabled = 0, forceDepthWrite = 0;
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "B|Bs", {"", "forceDepthWrite", "meshName"}, &enabled, &forceDepthWrite, &meshName))
        return nullptr;
    sprite.setDepthTestEnabled(enabled != 0, forceDepthWrite != 0, meshName);
    Py_RETURN_NONE;
}

PyObject* setCullFaceMode(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    unsigned mode = 0;
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "I|s", {"", "meshName"}, &mode, &meshName)) return nullptr;
    // Scripts use their own small numbers, not the GL constants. Mode 1 gives GL_FRONT and 2 gives
    // GL_FRONT_AND_BACK; 0 and every other number, such as 7, fall through to GL_BACK without an
    // error.
    const std::uint32_t face = mode == 1 ? GL_FRONT : mode == 2 ? GL_FRONT_AND_BACK : GL_BACK;
    sprite.setCullFaceMode(face, meshName);
    Py_RETURN_NONE;
}

PyObject* setOutlineEffect(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    // The colour channels and flags are single bytes because the format reads each with B. alpha
    // starts at 255, so a script that gives only red, green and blue gets a fully opaque outline.
    unsigned char enable = 0, red = 0, green = 0, blue = 0, flag = 0, keepDisplayWidth = 0, alpha = 255, type = 0;
    float width = 0;
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "BfBBBB|sBBB",
                   {"", "", "", "", "", "", "meshName", "keepDisplayWidth", "outlineAlpha", "type"}, &enable, &width,
                   &red, &green, &blue, &flag, &meshName, &keepDisplayWidth, &alpha, &type))
        return nullptr;
    // The engine takes these values in another order than the script gives them, and alpha joins
    // the colour although it is parsed near the end. SetOutlineEffect(1, 2.0, 255, 0, 0, 0)
    // arrives as enabled, mesh '', width 2, colour {255, 0, 0, 255}, both flags false and type 0.
    sprite.setOutlineEffect(enable != 0, meshName, width, {red, green, blue, alpha}, flag != 0, keepDisplayWidth != 0,
                            type);
    Py_RETURN_NONE;
}

PyObject* setMeshMaterialObj(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    PyObject* material = nullptr;
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "O|s", {"", "meshName"}, &material, &meshName)) return nullptr;
    // The material argument must be given, but None or a dead wrapper is not refused: it goes to
    // the engine as a null material.
    sprite.setMeshMaterialObj(engineObject<MaterialObj>(material), meshName);
    Py_RETURN_NONE;
}

// Parsing is left to parseCastShadowArgs, which also sets the default height, so a must not be
// read before that call.
PyObject* setCastShadow(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    CastShadowArgs a;
    if (!parseCastShadowArgs(args, kwargs, a)) return nullptr;
    sprite.setCastShadow(a.on != 0, a.groundHeight, a.offsetX, a.offsetZ);
    Py_RETURN_NONE;
}

PyObject* setReceiveShadow(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    unsigned char receive = 0;
    const char* meshName = "";
    unsigned lightFlag = 0;
    if (!parseArgs(args, kwargs, "BsI", {"", "", ""}, &receive, &meshName, &lightFlag)) return nullptr;
    sprite.setReceiveShadow(receive != 0, meshName, lightFlag);
    Py_RETURN_NONE;
}

// SetLightMask(mask, excludeList=None): the list's mesh names draw unlit.
PyObject* setLightMask(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    unsigned mask = 0;
    PyObject* list = nullptr;
    if (!parseArgs(args, kwargs, "I|O", {"", "excludeList"}, &mask, &list)) return nullptr;
    std::vector<std::string> names;
    // Anything but a list, a tuple included, counts as no exclusions and raises no error. The
    // check must come before the loop, as the PyList_GET macros test neither the type nor the
    // index.
    if (list && PyList_Check(list))
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
            const char* name = nullptr;
            // An entry that is not text raises and ends the call. The names are gathered before
            // the sprite is touched, so a bad entry leaves both the mask and the exclusions as
            // they were.
            if (!PyArg_Parse(PyList_GET_ITEM(list, i), "s", &name)) return nullptr;
            // name points into the Python string, so the text is copied into the vector and no
            // longer depends on the list.
            names.emplace_back(name);
        }
    // Both values are set on each call. Mask 5 is 1 + 4 and so selects flag indices 0 and 2; a
    // call without a list passes an empty set of names, so exclusions are not carried over from an
    // earlier call by this code.
    sprite.setLightMask(mask);
    sprite.setLightMaskExcludes(names);
    Py_RETURN_NONE;
}

// The script gives the parameter name first and the mesh second, the reverse of the engine's
// order, so the two texts are swapped in the call at the end.
PyObject* getParam(Sprite3D& sprite, PyObject* args, PyObject* kwargs) {
    const char* paramName = nullptr;
    const char* meshName = "";
    if (!parseArgs(args, kwargs, "s|s", {"", "meshName"}, &paramName, &meshName)) return nullptr;
    return std::visit(
        [](const auto& value) -> PyObject* {
            using V = std::decay_t<decltype(value)>;
            // The parameter's value is a variant, and the empty alternative becomes None. The
            // branch has to be if constexpr because the lambda is compiled once for each
            // alternative; a plain if would also ask for a toPython of std::monostate. A new
            // alternative in the variant needs a toPython overload.
            if constexpr (std::is_same_v<V, std::monostate>) Py_RETURN_NONE;
            else return toPython(value);
        },
        sprite.getParam(meshName, paramName));
}

// A new state filled from the named mesh's twin on the render thread; None without the mesh.
PyObject* getShaderStateByMeshName(Sprite3D& sprite, const std::string& meshName) {
    // The mesh is looked up before anything is allocated, so an unknown name costs nothing and
    // gives None instead of an error.
    Mesh* mesh = sprite.getMeshByName(meshName);
    if (!mesh) Py_RETURN_NONE;
    auto* state = new ShaderState();
    mesh->requestShaderState(state);
    // The reference that came with new is handed to the autorelease pool, so this function has no
    // release of its own to make. The state is wrapped straight afterwards, while the pool still
    // keeps it alive.
    state->autorelease();
    return Python::wrapRef(state, state, &CShaderStateType, true);
}

}  // namespace

// Fills out for setCastShadow and is declared in the header so that other sprite types can parse
// the same arguments. On failure it returns false, and out should then not be used.
bool parseCastShadowArgs(PyObject* args, PyObject* kwargs, CastShadowArgs& out) {
    // groundHeight has no initialiser in the struct, so it must be set before the parse, which
    // leaves it alone when the script gives no height. FLT_MIN is a tiny positive number, so a
    // script can still ask for a ground height of exactly 0.
    out.groundHeight = FLT_MIN;
    return parseArgs(args, kwargs, "B|fhh", {"", "groundHeight", "offsetX", "offsetZ"}, &out.on, &out.groundHeight,
                     &out.offsetX, &out.offsetZ);
}

// Maps the script names to the handlers above. Rows made with meshSwitch need no function of their
// own: the engine method is a template argument. The table is built on the first call and shared
// by later ones.
const PyMethodDef* sprite3DSwitchSet() {
    static const PyMethodDef* table = buildTable({
        S::raw<"SetBlendFunc", setBlendFunc>(
            {"src: int, dst: int, meshName: str = '' -> None",
             "Sets the GL blend factors, of one mesh when named ('' every mesh)"}),
        S::raw<"SetMeshVisible", meshSwitch<&Sprite3D::setMeshVisible>>(
            {"visible: bool, meshName: str = '' -> None",
             "Shows or hides a mesh ('' every mesh)"}),
        S::raw<"SetDepthTestEnabled", setDepthTestEnabled>(
            {"enabled: bool, forceDepthWrite: bool = False, meshName: str = '' -> None",
             "Whether the meshes are drawn with the depth test"}),
        S::raw<"SetCullFaceEnabled", meshSwitch<&Sprite3D::setCullFaceEnabled>>(
            {"enabled: bool, meshName: str = '' -> None",
             "Whether hidden faces are culled"}),
        S::raw<"SetCullFaceMode", setCullFaceMode>(
            {"mode: int, meshName: str = '' -> None",
             "Which faces are culled: 0 back, 1 front, 2 both"}),
        S::raw<"SetOutlineEffect", setOutlineEffect>(
            {"enable: bool, width: float, r: int, g: int, b: int, flag: bool, meshName: str = '', keepDisplayWidth: "
             "bool = False, outlineAlpha: int = 255, type: int = 0 -> None",
             "Draws an outline of the width and colour around the meshes"}),
        S::def<"RemoveEffect", [](Sprite3D& s, const std::string& meshName) { s.removeEffect(meshName); }>(
            {"meshName",
             "Removes the effects of a mesh ('' every mesh)"}),
        S::raw<"EnableSpecular", enableSpecular>(
            {"enable: bool, intensity: float = -1, power: float = -1, meshName: str = '', texture: CTexture2D = None "
             "-> None",
             "Lights with specular highlights (-1 keeps the current intensity and power)"}),
        S::raw<"EnableNormalTex", enableNormalTex>(
            {"enable: bool, meshName: str = '', texture: CTexture2D = None -> None",
             "Lights with a normal map texture"}),
        S::raw<"EnableEnvTex", enableEnvTex>(
            {"enable: bool, meshName: str = '', envTexCube: CTextureCube = None, reflectTex: CTexture2D = None, mix: "
             "float = 0.5 -> None",
             "Reflects an environment cube map, mixed by mix"}),
        S::raw<"EnableAlphaTest", meshSwitch<&Sprite3D::enableAlphaTest>>(
            {"enable: bool, meshName: str = '' -> None",
             "Drops nearly transparent pixels instead of blending them"}),
        S::raw<"EnableFog", meshSwitch<&Sprite3D::enableFog>>(
            {"enable: bool, meshName: str = '' -> None",
             "Fogs the meshes as they are drawn, by the scene's SetFogParams (EnableFogEffect need not be on)"}),
        S::raw<"EnablePriorDraw", meshSwitch<&Sprite3D::enablePriorDraw>>(
            {"enable: bool, meshName: str = '' -> None",
             "Draws the meshes before the others"}),
        S::raw<"EnableBloom", enableBloom>(
            {"enable: bool, meshName: str, bloomMapFile: str = '' -> None",
             "Makes the mesh glow in the bloom pass, by a bloom map image when given"}),
        S::raw<"SetIsBloomMask", meshSwitch<&Sprite3D::setIsBloomMask>>(
            {"enable: bool, meshName: str = '' -> None",
             "Makes the meshes hide the bloom behind them"}),
        S::raw<"EnableDrawLine", meshSwitch<&Sprite3D::enableDrawLine>>(
            {"enable: bool, meshName: str = '' -> None",
             "Draws the meshes as lines"}),
        S::raw<"SetMeshMaterialObj", setMeshMaterialObj>(
            {"material: CMaterialObj, meshName: str = '' -> None",
             "Draws the meshes with a material"}),
        S::raw<"SetCastShadow", setCastShadow>(
            {"cast: bool, groundHeight: float = <the shadow settings' ground height>, offsetX: int = 0, offsetZ: int "
             "= 0 -> None",
             "Whether the sprite casts a shadow, on the ground at groundHeight"}),
        S::raw<"SetReceiveShadow", setReceiveShadow>(
            {"receive: bool, meshName: str, lightFlag: int -> None",
             "Whether shadows fall on a mesh, from the lights of lightFlag"}),
        S::raw<"SetLightMask", setLightMask>(
            {"mask: int, excludeList: list = None -> None",
             "Sets the light flags that light the sprite, a bit mask: 1 << a light's flag index (a new light has "
             "index 0, so 1 lights the sprite with every new light); the listed meshes draw unlit"}),
        S::raw<"GetParam", getParam>(
            {"paramName: str, meshName: str = '' -> object",
             "The value of a mesh's shader parameter, or None"}),
        S::def<"GetShaderStateByMeshName", getShaderStateByMeshName>(
            {"meshName",
             "A new shader state holding the mesh's, or None"}),
    });
    return table;
}

}  // namespace engine::bindings

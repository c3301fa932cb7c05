/*
 * Exposes the engine's MaterialObj to Python as the type CMaterialObj. Setters with optional or
 * keyword arguments are written by hand: they parse into C++ locals, resolve texture arguments to
 * engine pointers, and touch the material only once both steps have succeeded. The other methods
 * are bound through templates to a member function or a small lambda. Getters read the material's
 * parameter block and texture accessors, and pack several values as a tuple. defineMaterialObjType
 * joins all of this into the type object, so it has to run before scripts can use the type.
 */
#include "bindings/Material3DBindings.h"

#include "bindings/BindingFrame.h"
#include "bindings/BindingTypes.h"
#include "bindings/SpriteBindings.h"
#include "bindings/TextureCubeBindings.h"
#include "engine/3d/MaterialObj.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCube.h"
#include "script/ExtendObjectTypes.h"
#include "script/StackTrace.h"

namespace engine::bindings {

// Blank until defineMaterialObjType fills it in. Code may take its address earlier, but wrappers
// of this type need the finished object.
PyTypeObject CMaterialObjType = blankTypeObject("CMaterialObj", 0);

namespace {

using M = Methods<MaterialObj, "MaterialObj">;

// The getters pass this result to Py_BuildValue under the N format, which takes over the
// reference. Using O there would add a second reference and leak the wrapper.
PyObject* texture(Texture2D* t) { return wrapLruRetained(t, &CTexture2DType); }
// Also packs channel weights, not just colours. The getters rely on the order r, g, b, a when they
// read indexes 0 to 3.
Rgba8 rgba(unsigned char r, unsigned char g, unsigned char b, unsigned char a) { return {r, g, b, a}; }

// With no arguments this goes back to the model's own texture and a white, opaque tint, because
// the locals below already hold those values and the parser leaves omitted ones alone.
PyObject* setAlbedoParams(MaterialObj& m, PyObject* args, PyObject* kwargs) {
    // The B format stores an unsigned char without a range check, keeping the low eight bits: 300
    // arrives as 44 and 256 as 0. Scripts have to stay within 0 to 255. The flag is also a B, so
    // True arrives as 1.
    unsigned char use = 1, r = 255, g = 255, b = 255, a = 255;
    // Starting from None lets an omitted texture take the same path as an explicit None. The
    // reference is borrowed both here and after parsing, so nothing is released.
    PyObject* object = Py_None;
    // Format letters, keyword names and output pointers are matched by position. A new parameter
    // has to be added at the same place in all three, and its local must have the type its letter
    // writes.
    if (!parseArgs(args, kwargs, "|BOBBBB", {"useModelTex", "texture", "colorR", "colorG", "colorB", "colorA"}, &use,
                   &object, &r, &g, &b, &a))
        return nullptr;
    Texture2D* t = nullptr;
    // Returning nullptr tells Python that an exception is pending, so the helper must have raised
    // one when it answers false. The material is still unchanged at this point.
    if (!objectOrNone(object, "SetAlbedoParams", t)) return nullptr;
    m.setAlbedoParams(use != 0, t, rgba(r, g, b, a));
    Py_RETURN_NONE;
}

PyObject* setMetallicParams(MaterialObj& m, PyObject* args, PyObject* kwargs) {
    // Only metallic is required, as the bar in the format follows it and specular. Values pass
    // through a C float, so a script's 0.1 arrives as about 0.100000001 and reads back that way.
    float metallic = 0, specular = 0.5f;
    PyObject* object = Py_None;
    // The default weights pick the red channel alone. Naming another channel does not clear red:
    // channelB=255 by itself gives (255, 0, 255, 0), so choosing blue alone also needs channelR=0.
    unsigned char r = 255, g = 0, b = 0, a = 0;
    if (!parseArgs(args, kwargs, "ff|OBBBB", {"", "specular", "texture", "channelR", "channelG", "channelB", "channelA"},
                   &metallic, &specular, &object, &r, &g, &b, &a))
        return nullptr;
    Texture2D* t = nullptr;
    if (!objectOrNone(object, "SetMetallicParams", t)) return nullptr;
    m.setMetallicParams(metallic, specular, t, rgba(r, g, b, a));
    Py_RETURN_NONE;
}

PyObject* setRoughnessParams(MaterialObj& m, PyObject* args, PyObject* kwargs) {
    float roughness = 0;
    PyObject* object = Py_None;
    // Same default as for metallic, red only. A texture packing several values therefore needs
    // channelR=0 together with the channel that holds the roughness.
    unsigned char r = 255, g = 0, b = 0, a = 0;
    if (!parseArgs(args, kwargs, "f|OBBBB", {"", "texture", "channelR", "channelG", "channelB", "channelA"}, &roughness,
                   &object, &r, &g, &b, &a))
        return nullptr;
    Texture2D* t = nullptr;
    if (!objectOrNone(object, "SetRoughnessParams", t)) return nullptr;
    m.setRoughnessParams(roughness, t, rgba(r, g, b, a));
    Py_RETURN_NONE;
}

// Both environment-map setters: the map (None for none) and the background energy.
template <class Map>
bool parseEnvMap(PyObject* args, PyObject* kwargs, const char* method, Map*& map, float& energy) {
    // Left null because the map is a required argument: a successful parse is certain to write it.
    // Removing a map takes an explicit None, not an omitted argument.
    PyObject* object = nullptr;
    // Set before parsing because the parser leaves an omitted optional argument untouched, and
    // both callers pass in an uninitialised float.
    energy = 1.0f;
    // The && matters: object is looked at only after the parse has filled it. The type of map,
    // deduced from the caller, decides whether a 2D texture or a cube is accepted.
    return parseArgs(args, kwargs, "O|f", {"", "bgEnergy"}, &object, &energy) && objectOrNone(object, method, map);
}

PyObject* setParaboloid(MaterialObj& m, PyObject* args, PyObject* kwargs) {
    Texture2D* t = nullptr;
    float energy;
    if (!parseEnvMap(args, kwargs, "SetEnvDualParaboloidMap", t, energy)) return nullptr;
    // Removing the map hands over the current Python stack trace, which tells the material which
    // script call did it. The trace is fetched only when t is null, so setting a real map does not
    // pay for it.
    m.setEnvDualParaboloidMap(t, energy, t ? std::string() : Python::GetCurStackTrace());
    Py_RETURN_NONE;
}

PyObject* setCubeMap(MaterialObj& m, PyObject* args, PyObject* kwargs) {
    TextureCube* cube = nullptr;
    float energy;
    if (!parseEnvMap(args, kwargs, "SetEnvCubeMap", cube, energy)) return nullptr;
    // Unlike the paraboloid setter, this one passes no stack trace when the cube is None.
    m.setEnvCubeMap(cube, energy);
    Py_RETURN_NONE;
}

PyObject* enableEnvAffectAmbient(MaterialObj& m, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0;
    float contribution = 1.0f;
    // The switch is required and the contribution optional, so turning the effect on without an
    // amount uses the full 1.0.
    if (!parseArgs(args, kwargs, "B|f", {"", "envContributeValue"}, &on, &contribution)) return nullptr;
    m.enableEnvAffectAmbient(on != 0, contribution);
    Py_RETURN_NONE;
}

PyObject* setNormalTexture(MaterialObj& m, PyObject* args, PyObject* kwargs) {
    PyObject* object = nullptr;
    float mix = 1.0f;
    unsigned char use = 1;
    // The texture must be given, even as None, while mix and the model texture flag may be left
    // out. The flag comes last here but first in SetAlbedoParams, so positional calls cannot be
    // copied from one to the other.
    if (!parseArgs(args, kwargs, "O|fB", {"", "mix", "useModelTex"}, &object, &mix, &use)) return nullptr;
    Texture2D* t = nullptr;
    if (!objectOrNone(object, "SetNormalTexture", t)) return nullptr;
    m.setNormalTexture(t, mix, use != 0);
    Py_RETURN_NONE;
}

PyObject* setSecUVTexture(MaterialObj& m, PyObject* args, PyObject* kwargs) {
    PyObject* object = nullptr;
    float amount = 1.0f;
    const char* key = "";
    // The s format yields a pointer into the Python string's own buffer, valid while the arguments
    // keep that string alive. It refuses None and strings with embedded null characters.
    if (!parseArgs(args, kwargs, "O|fs", {"", "lightAmount", "codeCacheKey"}, &object, &amount, &key)) return nullptr;
    Texture2D* t = nullptr;
    if (!objectOrNone(object, "SetSecUVTexture", t)) return nullptr;
    m.setSecUVTexture(t, amount, key);
    Py_RETURN_NONE;
}

PyObject* setOutlineEffect(MaterialObj& m, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0, r = 0, g = 0, b = 0, depthTest = 0, keep = 0, alpha = 255, type = 0;
    float width = 0;
    // The first six values are required and the last three optional. SetOutlineEffect(True, 2,
    // 255, 0, 0, True, outlineAlpha=128) gives width 2, colour (255, 0, 0, 128), depth test on,
    // display width not kept and type 0.
    if (!parseArgs(args, kwargs, "BfBBBB|BBB", {"", "", "", "", "", "", "keepDisplayWidth", "outlineAlpha", "type"}, &on,
                   &width, &r, &g, &b, &depthTest, &keep, &alpha, &type))
        return nullptr;
    // The alpha is parsed after the flags but belongs to the colour, so it is moved into the
    // fourth component here. The type stays a number, while the other small integers outside the
    // colour become bools.
    m.setOutlineEffect(on != 0, width, rgba(r, g, b, alpha), depthTest != 0, keep != 0, type);
    Py_RETURN_NONE;
}

// Only a live CShaderState counts; anything else is ignored.
void transferUniforms(MaterialObj& m, PyObject* state) {
    if (ShaderState* shader = engineObject<ShaderState>(state)) m.transferShaderStateUniforms(shader);
}

// Takes its single argument already unpacked, so it needs no format string. It returns a Python
// object rather than void so that a wrong type can be reported through nullptr.
PyObject* setNext(MaterialObj& m, PyObject* object) {
    MaterialObj* next = nullptr;
    if (!objectOrNone(object, "SetNextMaterialObj", next)) return nullptr;
    m.setNextMaterialObj(next);
    Py_RETURN_NONE;
}

// New wrappers take the type of the wrapper asked.
PyTypeObject* wrapperType(const MaterialObj& m) {
    // If the material asked belongs to a script subclass, Clone and GetNextMaterialObj pass that
    // subclass on for the wrappers they create.
    auto* self = static_cast<PyObject*>(m.getPyObject());
    // A material without a Python wrapper falls back to the base type. Py_TYPE gives a borrowed
    // reference, so the caller has nothing to release.
    return self ? Py_TYPE(self) : &CMaterialObjType;
}

// Constructor behind CMaterialObj(), run through initWith. It accepts no positional arguments; a
// material starts with the engine's defaults and is configured through its setters.
MaterialObj* createMaterial(PyObject* args, PyObject*) {
    if (!PyArg_ParseTuple(args, "")) {
        reportParseFailure("MaterialObj");
        return nullptr;
    }
    auto* material = new MaterialObj();
    // Gives up the reference that came with new, leaving it to the autorelease pool. Whoever keeps
    // the material must retain it before the pool drains.
    material->autorelease();
    return material;
}

}  // namespace

void defineMaterialObjType() {
    // Entries made with def take their argument conversion from the C++ signature; raw ones
    // receive args and kwargs and parse for themselves. The signature text of a raw entry is
    // written by hand, so a changed default has to be edited both there and in the setter. Python
    // keeps pointing into the method table, so it must live as long as the type.
    PyMethodDef* table = buildTable(
        {
            M::def<"SetDiffuseMode", &MaterialObj::setDiffuseMode>(
                {"mode",
                 "Sets how diffuse light is computed (a mode number)"}),
            M::def<"GetDiffuseMode", [](MaterialObj& m) { return m.getParams().diffuseMode; }>(
                {nullptr,
                 "The diffuse mode"}),
            M::def<"SetSpecularMode", &MaterialObj::setSpecularMode>(
                {"mode",
                 "Sets how specular light is computed (a mode number)"}),
            M::def<"GetSpecularMode", [](MaterialObj& m) { return m.getParams().specularMode; }>(
                {nullptr,
                 "The specular mode"}),
            M::raw<"SetAlbedoParams", setAlbedoParams>(
                {"useModelTex: bool = True, texture: CTexture2D = None, colorR: int = 255, colorG: int = 255, colorB: "
                 "int = 255, colorA: int = 255 -> None",
                 "Sets the base colour: the model's texture or another, tinted by the colour"}),
            M::def<"GetAlbedoParams", [](MaterialObj& m) {
                const Rgba8& c = m.getParams().albedoColor;
                // The tuple follows the setter's argument order, so it can be unpacked back into
                // SetAlbedoParams. The flag comes out as an integer, not a bool, because B builds
                // a Python int.
                return Py_BuildValue("(BNBBBB)", m.getParams().albedoUseModelTex, texture(m.getAlbedoTexture()), c[0],
                                     c[1], c[2], c[3]);
            }>({nullptr, "(useModelTex, texture, r, g, b, a)"}),
            M::raw<"SetMetallicParams", setMetallicParams>(
                {"metallic: float, specular: float = 0.5, texture: CTexture2D = None, channelR: int = 255, channelG: "
                 "int = 0, channelB: int = 0, channelA: int = 0 -> None",
                 "Sets how metallic and how shiny the surface is, or reads it from a texture's channels"}),
            M::def<"GetMetallicParams", [](MaterialObj& m) {
                const MaterialParamData& d = m.getParams();
                const Rgba8& c = d.metallicChannel;
                // The f format reads a double from the variable arguments, which the casts spell
                // out. The order again matches the setter's.
                return Py_BuildValue("(ffNBBBB)", double(d.metallic), double(d.specular),
                                     texture(m.getMetallicTexture()), c[0], c[1], c[2], c[3]);
            }>({nullptr, "(metallic, specular, texture, channelR, channelG, channelB, channelA)"}),
            M::raw<"SetRoughnessParams", setRoughnessParams>(
                {"roughness: float, texture: CTexture2D = None, channelR: int = 255, channelG: int = 0, channelB: int "
                 "= 0, channelA: int = 0 -> None",
                 "Sets the roughness, or reads it from a texture's channels"}),
            M::def<"GetRoughnessParams", [](MaterialObj& m) {
                const MaterialParamData& d = m.getParams();
                const Rgba8& c = d.roughnessChannel;
                return Py_BuildValue("(fNBBBB)", double(d.roughness), texture(m.getRoughnessTexture()), c[0], c[1],
                                     c[2], c[3]);
            }>({nullptr, "(roughness, texture, channelR, channelG, channelB, channelA)"}),
            M::raw<"SetEnvDualParaboloidMap", setParaboloid>(
                {"texture: CTexture2D or None, bgEnergy: float = 1 -> None",
                 "Reflects a dual paraboloid environment map (None removes it)"}),
            M::def<"GetEnvDualParaboloidMapParams", [](MaterialObj& m) {
                // The energy comes from envMix, the same field the cube map getter reads, so it is
                // not reported separately for the two kinds of map.
                return Py_BuildValue("(Nf)", texture(m.getEnvParaboloidMap()), double(m.getParams().envMix));
            }>({nullptr, "(texture, bgEnergy) of the paraboloid map"}),
            M::raw<"SetEnvCubeMap", setCubeMap>(
                {"cube: CTextureCube or None, bgEnergy: float = 1 -> None",
                 "Reflects an environment cube map (None removes it)"}),
            M::def<"GetEnvCubeMapParams", [](MaterialObj& m) {
                // Calls the wrapping function directly because the texture helper handles only 2D
                // textures.
                return Py_BuildValue("(Nf)", wrapLruRetained(m.getEnvCubeMap(), &CTextureCubeType),
                                     double(m.getParams().envMix));
            }>({nullptr, "(cube, bgEnergy) of the cube map"}),
            M::raw<"EnableEnvAffectAmbient", enableEnvAffectAmbient>(
                {"enable: bool, envContributeValue: float = 1 -> None",
                 "Lets the environment map light the ambient part by the amount"}),
            M::def<"GetEnvAffectAmbient", [](MaterialObj& m) {
                return Py_BuildValue("(Bf)", m.getParams().envAffectAmbient, double(m.getParams().envAmbientContribution));
            }>({nullptr, "(enabled, contribution)"}),
            M::raw<"SetNormalTexture", setNormalTexture>(
                {"texture: CTexture2D or None, mix: float = 1, useModelTex: bool = True -> None",
                 "Lights with a normal map, mixed by mix"}),
            M::def<"GetNormalTextureParams", [](MaterialObj& m) {
                return Py_BuildValue("(NfB)", texture(m.getNormalTexture()), double(m.getParams().normalMix),
                                     m.getParams().normalUseModelTex);
            }>({nullptr, "(texture, mix, useModelTex)"}),
            M::raw<"SetSecUVTexture", setSecUVTexture>(
                {"texture: CTexture2D or None, lightAmount: float = 1, codeCacheKey: str = '' -> None",
                 "Adds a light map on the second texture coordinates"}),
            M::def<"GetSecUVTextureParams", [](MaterialObj& m) {
                // The codeCacheKey given to the setter is not part of this tuple. A script that
                // restores these values must remember the key and pass it again.
                return Py_BuildValue("(Nf)", texture(m.getSecUVTexture()), double(m.getParams().lightAmount));
            }>({nullptr, "(texture, lightAmount)"}),

            M::def<"EnableAlphaTest", &MaterialObj::enableAlphaTest>(
                {"enable",
                 "Drops nearly transparent pixels instead of blending them"}),
            M::def<"IsEnabledAlphaTest", [](MaterialObj& m) { return m.getParams().alphaTest; }>(
                {nullptr,
                 "Whether the alpha test is on"}),
            M::def<"EnableFog", &MaterialObj::enableFog>({"enable", "Draws in the scene's fog"}),
            M::def<"IsEnabledFog", [](MaterialObj& m) { return m.getParams().fog; }>({nullptr, "Whether fog is on"}),
            M::def<"SetDepthTestEnabled", &MaterialObj::setDepthTestEnabled>(
                {"enable",
                 "Whether the depth test is on"}),
            M::def<"IsDepthTestEnabled", [](MaterialObj& m) { return m.getParams().depthTest; }>(
                {nullptr,
                 "Whether the depth test is on"}),
            M::def<"SetForceDepthWrite", &MaterialObj::setForceDepthWrite>(
                {"enable",
                 "Writes depth even when blending"}),
            M::def<"IsForceDepthWrite", [](MaterialObj& m) { return m.getParams().forceDepthWrite; }>(
                {nullptr,
                 "Whether depth is always written"}),
            M::def<"SetCullFaceEnabled", &MaterialObj::setCullFaceEnabled>(
                {"enable",
                 "Whether hidden faces are culled"}),
            M::def<"IsCullFaceEnabled", [](MaterialObj& m) { return m.getParams().cullFaceEnabled; }>(
                {nullptr,
                 "Whether hidden faces are culled"}),
            M::def<"SetCullFaceMode", &MaterialObj::setCullFaceMode>(
                {"mode",
                 "Which faces are culled: 0 back, 1 front, 2 both"}),
            M::def<"GetCullFaceMode", &MaterialObj::getCullFaceMode>({nullptr, "Which faces are culled"}),
            M::def<"SetBlendFuncOmitPremultipliedAlpha", &MaterialObj::setBlendFuncOmitPremultipliedAlpha>(
                {"enable",
                 "Blends without premultiplied alpha"}),
            M::def<"IsBlendFuncOmitPremultipliedAlpha",
                   [](MaterialObj& m) { return m.getParams().blendFuncOmitPremultipliedAlpha; }>(
                       {nullptr,
                        "Whether premultiplied alpha is left out of blending"}),
            M::def<"SetBlendFunc", [](MaterialObj& m, int src, int dst) { m.setBlendFunc(std::uint32_t(src), std::uint32_t(dst)); }>(
                {"src, dst",
                 "Sets the GL blend factors"}),
            M::def<"GetBlendFunc", [](MaterialObj& m) {
                // The setter casts its ints to unsigned and this casts them back for the i format.
                // GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, for example, read back as (770, 771).
                return Py_BuildValue("(ii)", int(m.getParams().blendSrc), int(m.getParams().blendDst));
            }>({nullptr, "The GL blend factors (src, dst)"}),
            M::def<"EnableTransparentSetting", &MaterialObj::enableTransparentSetting>(
                {"enable",
                 "Whether SetTransparent decides the drawing queue"}),
            M::def<"IsEnabledTransparentSetting", [](MaterialObj& m) { return m.getParams().transparentSettingEnabled; }>(
                {nullptr,
                 "Whether SetTransparent decides the drawing queue"}),
            M::def<"SetTransparent", &MaterialObj::setTransparent>({"enable", "Draws in the transparent queue"}),
            M::def<"IsTransparent", [](MaterialObj& m) { return m.getParams().transparent; }>(
                {nullptr,
                 "Whether it draws in the transparent queue"}),
            M::def<"SetForce2DQueue", &MaterialObj::setForce2DQueue>({"enable", "Draws in the 2D queue"}),
            M::def<"IsForce2DQueue", [](MaterialObj& m) { return m.getParams().force2DQueue; }>(
                {nullptr,
                 "Whether it draws in the 2D queue"}),
            M::def<"EnablePriorDraw", &MaterialObj::enablePriorDraw>(
                {"order",
                 "Draws before the others, in order (0 turns it off)"}),
            M::def<"GetPriorDrawOrder", [](MaterialObj& m) { return m.getParams().priorDrawOrder; }>(
                {nullptr,
                 "The prior drawing order"}),
            M::def<"SetStencilBufferFlag", &MaterialObj::setStencilBufferFlag>(
                {"enable",
                 "Marks the stencil buffer where it draws"}),
            M::def<"GetStencilBufferFlag", [](MaterialObj& m) { return m.getParams().stencilFlag; }>(
                {nullptr,
                 "Whether it marks the stencil buffer"}),

            M::def<"SetCustomShaderCode", &MaterialObj::setCustomShaderCode>(
                {"key",
                 "Uses the shader code stored under the key"}),
            M::def<"TransferShaderStateUniforms", transferUniforms>(
                {"state",
                 "Takes the uniform values of a shader state"}),
            M::raw<"SetOutlineEffect", setOutlineEffect>(
                {"enable: bool, width: float, r: int, g: int, b: int, depthTest: bool, keepDisplayWidth: bool = "
                 "False, outlineAlpha: int = 255, type: int = 0 -> None",
                 "Draws an outline of the width and colour"}),
            M::def<"SetMaterialType", &MaterialObj::setMaterialType>({"type", "Sets the material type number"}),
            M::def<"SetNextMaterialObj", setNext>(
                {"material",
                 "Draws again with another material after this one (None removes it)"}),
            M::def<"GetNextMaterialObj",
                   [](MaterialObj& m) { return toPython(found(m.getNextMaterialObj(), wrapperType(m))); }>(
                       {nullptr,
                        "The material drawn after this one, or None"}),
            M::def<"Clone", [](MaterialObj& m) { return toPython(found(m.clone(), wrapperType(m))); }>(
                {nullptr,
                 "A copy of the material"}),
        },
        {baseSet()});
    // Needs the finished table, and ties the constructor to createMaterial.
    defineType(CMaterialObjType, "CMaterialObj", table, initWith<createMaterial>, false, false,
               "CMaterialObj()\nA 3D material: its setters give the model's colour, light, reflection and "
               "outline, and a 3D sprite takes it");
    // Comes after defineType so that the type being registered already has its methods and
    // constructor.
    Python::registerExtendObjectType(&CMaterialObjType);
}

}  // namespace engine::bindings

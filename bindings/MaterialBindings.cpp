/*
 * Exposes a 2D material to Python: it builds a method table, fills in the type object and turns
 * script arguments into calls on the engine object. Methods with plainly typed arguments are bound
 * by pointer or lambda, while those taking optional values, None or tuples have wrappers that
 * parse first and touch the material only after parsing succeeds. A wrapper returns nullptr to
 * signal an exception and a Python value otherwise. The type must be defined before scripts can
 * create a material, and getters that hand out another material wrap it under that same type.
 */
#include "bindings/MaterialBindings.h"

#include "bindings/BindingFrame.h"
#include "bindings/MaterialArguments.h"
#include "bindings/BindingTypes.h"
#include "bindings/BindingValues.h"
#include "engine/base/Log.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "script/PyRef.h"
#include "spritex/MaterialObj2D.h"

namespace engine::bindings {

// Has static storage so its address is fixed from the start: the table's lambdas can refer to it
// before defineType fills it in.
PyTypeObject CMaterialObj2DType = blankTypeObject("CMaterialObj2D", 0);

// Accepts None as a null material, which callers pass on as such, and returns false with an
// exception pending for anything that is not a material. setMaterialObjMethod relies on this to
// tell a null result from a failure.
bool parseMaterialObj2DArgument(PyObject* args, MaterialObj2D*& material) {
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object)) return false;
    material = object == Py_None ? nullptr : engineObject<MaterialObj2D>(object);
    // A null material has two meanings here, so the argument itself is compared with None again:
    // None succeeds, while an object that gave no engine material falls through to the TypeError.
    if (object == Py_None || material) return true;
    PyErr_SetString(PyExc_TypeError, "SetMaterialObj: the argument is not a live CMaterialObj2D");
    return false;
}

// Reads one to three integers and answers in three ways: 1 when read, 0 when the shape is wrong
// (not a tuple or list, or a bad count) with no exception set, and -1 when a Python exception is
// pending. Callers must keep 0 and -1 apart, because returning nullptr without an exception is an
// error in Python.
int readColourIndexes(PyObject* colours, int rgb[3]) {
    if (!PyTuple_Check(colours) && !PyList_Check(colours)) return 0;
    // PyArg_ParseTuple accepts only a tuple, so a list is copied into one. For a tuple this gives
    // a new reference to the same object; either way the reference is owned and released by PyRef.
    Python::PyRef tuple = Python::PyRef::steal(PySequence_Tuple(colours));
    if (!tuple) return -1;
    const Py_ssize_t count = PyTuple_GET_SIZE(tuple.get());
    if (count < 1 || count > 3) return 0;
    // Indexes that are not given must read as 0, since the parser writes only as many as the
    // format asks for: (5, 7) gives 5, 7, 0.
    rgb[0] = rgb[1] = rgb[2] = 0;
    // The format must match the count exactly, or the parse raises. Pointers beyond the format's
    // letters are ignored, so all three can be passed each time. An item that is no integer, or
    // does not fit an int, gives -1 with the exception left pending.
    return PyArg_ParseTuple(tuple.get(), count == 1 ? "i" : count == 2 ? "ii" : "iii", &rgb[0], &rgb[1], &rgb[2]) ? 1
                                                                                                              : -1;
}

namespace {

using M = Methods<MaterialObj2D, "MaterialObj2D">;

PyObject* setCustomShader(MaterialObj2D& m, PyObject* args, PyObject* kwargs) {
    PyObject* state = nullptr;
    unsigned char batch = 0;
    if (!parseArgs(args, kwargs, "O|B", {"", "enableBatchDraw"}, &state, &batch)) return nullptr;
    // Stays null when the script passes None, and that null is what removes the shader.
    ShaderState* shader = nullptr;
    if (!objectOrNone(state, "SetCustomShader", shader)) return nullptr;
    m.setCustomShader(shader, batch != 0);
    Py_RETURN_NONE;
}

// A key not in the code cache (the empty one included) removes the material's code.
void setCustomShaderCode(MaterialObj2D& m, const std::string& key) {
    ShaderCodeContainer* container = ShaderCodeContainer::getShaderCodeFromCache(key);
    // A miss is logged but raises nothing in the script, and the null container still goes to the
    // material below.
    if (!container) logError("do not exist shaderCode cache key:%s", key.c_str());
    m.setCustomShaderCode(container);
}

PyObject* transferUniforms(MaterialObj2D& m, PyObject* args, PyObject*) {
    PyObject* state = nullptr;
    if (!PyArg_ParseTuple(args, "O", &state)) return nullptr;
    // An argument that yields no shader state is passed over and the script still gets None back,
    // unlike SetCustomShader, where a failed conversion ends the call.
    if (ShaderState* shader = engineObject<ShaderState>(state)) m.transferShaderStateUniforms(shader);
    Py_RETURN_NONE;
}

PyObject* setNext(MaterialObj2D& m, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object)) return nullptr;
    MaterialObj2D* next = nullptr;
    // The conversion must succeed before the link is changed, so a rejected argument leaves the
    // present next material in place.
    if (!objectOrNone(object, "SetNextMaterialObj", next)) return nullptr;
    m.setNextMaterialObj(next);
    Py_RETURN_NONE;
}


PyObject* setBlur(MaterialObj2D& m, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0;
    // Optional arguments left out keep these starting values, so they are the defaults the
    // method's help text states; change both together.
    float radius = 4.0f, samples = 3.0f;
    if (!parseArgs(args, kwargs, "B|ff", {"", "blurRadius", "sampleNum"}, &on, &radius, &samples)) return nullptr;
    m.setBlur(on != 0, radius, samples);
    Py_RETURN_NONE;
}

PyObject* setRepeat(MaterialObj2D& m, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0;
    int type = 0;
    if (!parseArgs(args, kwargs, "B|i", {"", "type"}, &on, &type)) return nullptr;
    m.setRepeat(on != 0, type);
    Py_RETURN_NONE;
}

// Nine integers 0..255, row by row, each taken as a fraction of 255; a material also refuses
// values outside that range.
PyObject* setSimplePal(MaterialObj2D& m, PyObject* args, PyObject*) {
    bool on = false;
    std::array<float, 9> c{};
    if (!parseSimplePalArguments(args, "MaterialObj2D", on, c)) return nullptr;
    // The shared parser only divides by 255, so the range is checked here: 300 arrives as about
    // 1.18 and -1 as about -0.004, and both are refused. The ends 0 and 255 map exactly to 0 and 1
    // and pass. With the flag off the values are all zero, so the check never blocks switching
    // off.
    for (const float value : c) {
        if (value < 0.0f || value > 1.0f) {
            PyErr_SetString(PyExc_TypeError, "SetSimplePal: values must be integers 0..255");
            return nullptr;
        }
    }
    return toPython(m.setSimplePal(on, c));
}

// Parses the colours and the name, then hands three indexes to the material. True means only that
// the arguments were read and passed on; it does not tell whether the colour table name was found.
PyObject* setPalProject(MaterialObj2D& m, PyObject* args, PyObject* kwargs) {
    PyObject* colours = nullptr;
    const char* name = nullptr;
    unsigned char async = 0;
    if (!parseArgs(args, kwargs, "Os|B", {"", "", "async"}, &colours, &name, &async)) return nullptr;
    int rgb[3] = {0, 0, 0};
    const int read = readColourIndexes(colours, rgb);
    // Splits the two failures: -1 has an exception pending and must return nullptr, while 0 has
    // none and becomes a plain False. Four colours therefore give False, but a string among three
    // raises.
    if (read <= 0) return read < 0 ? nullptr : toPython(false);
    m.setTColor(name, rgb[0], rgb[1], rgb[2], async != 0);
    return toPython(true);
}

// Returns a new tuple reference, which the GetBlendFunc lambda gives to the script.
PyObject* pair(int a, int b) { return Py_BuildValue("(ii)", a, b); }

// Backs the script constructor through initWith. The empty format refuses any positional argument,
// and the parser's exception stays pending as the error the script sees.
MaterialObj2D* createMaterial(PyObject* args, PyObject*) {
    if (!PyArg_ParseTuple(args, "")) {
        reportParseFailure("MaterialObj2D");
        return nullptr;
    }
    return MaterialObj2D::create();
}

}  // namespace

// Builds the table, then defines the type with it. Entries made with def name a callable with
// typed parameters, while raw entries receive the Python arguments and parse them themselves, so
// their help text has to spell out the signature. The cull-face entries keep no state: the setters
// ignore their argument and the getters answer with constants, so a script that sets a mode still
// reads back 2.
void defineMaterialObj2DType() {
    PyMethodDef* table = buildTable(
        {
            M::def<"SetDepthTestEnabled", &MaterialObj2D::setDepthTestEnabled>(
                {"enable",
                 "Whether the depth test is on"}),
            M::def<"IsDepthTestEnabled", [](MaterialObj2D& m) { return bool(m.params().depthTestEnabled); }>(
                {nullptr,
                 "Whether the depth test is on"}),
            M::def<"SetForceDepthWrite", &MaterialObj2D::setForceDepthWrite>(
                {"enable",
                 "Writes depth even when blending"}),
            M::def<"IsForceDepthWrite", [](MaterialObj2D& m) { return bool(m.params().forceDepthWrite); }>(
                {nullptr,
                 "Whether depth is always written"}),
            M::def<"SetCullFaceEnabled", [](MaterialObj2D&, bool) {}>({"enable", "Does nothing for a 2D material"}),
            M::def<"IsCullFaceEnabled", [](MaterialObj2D&) { return false; }>(
                {nullptr,
                 "Always False for a 2D material"}),
            M::def<"SetCullFaceMode", [](MaterialObj2D&, std::uint8_t) {}>({"mode", "Does nothing for a 2D material"}),
            M::def<"GetCullFaceMode", [](MaterialObj2D&) { return std::uint8_t{2}; }>(
                {nullptr,
                 "Always 2 for a 2D material"}),
            M::def<"SetBlendFuncOmitPremultipliedAlpha", &MaterialObj2D::setBlendFuncOmitPremultipliedAlpha>(
                {"enable",
                 "Blends with the material's own blend factors, without premultiplied alpha"}),
            M::def<"IsBlendFuncOmitPremultipliedAlpha",
                   [](MaterialObj2D& m) { return bool(m.params().explicitBlendFunc); }>(
                       {nullptr,
                        "Whether the material's own blend factors are used"}),
            M::def<"SetBlendFunc", [](MaterialObj2D& m, int src, int dst) { m.setBlendFunc(uint32_t(src), uint32_t(dst)); }>(
                {"src, dst",
                 "Sets the GL blend factors"}),
            M::def<"GetBlendFunc", [](MaterialObj2D& m) { return pair(int(m.getBlendFunc()[0]), int(m.getBlendFunc()[1])); }>(
                {nullptr,
                 "The GL blend factors (src, dst)"}),
            M::def<"SetBlendEquation", [](MaterialObj2D& m, long e) { m.setBlendEquation(uint8_t(e)); }>(
                {"equation",
                 "Sets the blend equation number"}),
            M::def<"GetBlendEquation", [](MaterialObj2D& m) { return long(m.params().blendEquation); }>(
                {nullptr,
                 "The blend equation number"}),
            M::def<"EnableBlend", &MaterialObj2D::enableBlend>({"enable", "Whether blending is on"}),
            M::def<"SetTransparent", &MaterialObj2D::setTransparent>({"enable", "Draws in the transparent queue"}),
            M::def<"IsTransparent", &MaterialObj2D::isTransparent>(
                {nullptr,
                 "Whether it draws in the transparent queue"}),
            M::def<"SetForce3DQueue", &MaterialObj2D::setForce3DQueue>({"enable", "Draws in the 3D queue"}),
            M::def<"IsForce3DQueue", &MaterialObj2D::isForce3DQueue>({nullptr, "Whether it draws in the 3D queue"}),
            M::def<"SetStencilBufferFlag", &MaterialObj2D::setStencilBufferFlag>(
                {"enable",
                 "Marks the stencil buffer where it draws"}),
            M::def<"GetStencilBufferFlag", &MaterialObj2D::getStencilBufferFlag>(
                {nullptr,
                 "Whether it marks the stencil buffer"}),
            M::def<"SetForceTextureFilter", [](MaterialObj2D&, bool, bool) {}>(
                {"enable, linear",
                 "Does nothing on this platform"}),
            M::def<"SetForceBatchDraw", &MaterialObj2D::setForceBatchDraw>(
                {"enable",
                 "Batches the drawing with other sprites even with a custom shader"}),
            M::raw<"SetCustomShader", setCustomShader>(
                {"state: CShaderState or None, enableBatchDraw: bool = False -> None",
                 "Draws with a shader state's program (None removes it)"}),
            M::def<"SetCustomShaderCode", setCustomShaderCode>(
                {"key",
                 "Uses the shader code cached under the key (an unknown key removes it)"}),
            M::raw<"TransferShaderStateUniforms", transferUniforms>(
                {"state: CShaderState -> None",
                 "Takes the uniform values of a shader state"}),
            M::raw<"SetNextMaterialObj", setNext>(
                {"material: CMaterialObj2D or None -> None",
                 "Draws again with another material after this one (None removes it)"}),
            M::def<"GetNextMaterialObj",
                   [](MaterialObj2D& m) { return toPython(found(m.getNextMaterialObj(), &CMaterialObj2DType)); }>(
                       {nullptr,
                        "The material drawn after this one, or None"}),
            M::def<"Clone", [](MaterialObj2D& m) { return toPython(found(m.clone(), &CMaterialObj2DType)); }>(
                {nullptr,
                 "A copy of the material"}),
            M::def<"SetGrey", &MaterialObj2D::setGrey>({"grey", "Draws grey"}),
            M::def<"IsGrey", &MaterialObj2D::isGrey>({nullptr, "Whether it draws grey"}),
            M::def<"SetLight", [](MaterialObj2D& m, int level) { m.setLight(level); }>(
                {"level",
                 "Sets the brightness level, 0 to 16 (8 is normal)"}),
            M::def<"GetLight", &MaterialObj2D::isLightOn>({nullptr, "Whether lighting is on"}),
            M::raw<"SetHSL", setHSLMethod<MaterialObj2D>>(
                {"enable: bool, hue: int = 0, saturation: int = 0, bright: int = 0 -> None",
                 "Shifts hue, saturation and brightness"}),
            M::def<"GetHSL", [](MaterialObj2D& m) {
                // The order follows SetHSL's arguments, so a script can pass the tuple's items
                // straight back. The B format builds an int, so the flag reads as 1 or 0 rather
                // than True or False.
                const auto v = m.getHSL();
                return Py_BuildValue("(Biii)", v[0], v[1], v[2], v[3]);
            }>({nullptr, "(enabled, hue, saturation, bright)"}),
            M::raw<"SetBlur", setBlur>(
                {"enable: bool, blurRadius: float = 4, sampleNum: float = 3 -> None",
                 "Blurs what it draws"}),
            M::def<"GetBlur", [](MaterialObj2D& m) {
                // Py_BuildValue takes its f items from the variable arguments as doubles, hence
                // the casts; a value of another type there would be misread.
                const auto v = m.getBlur();
                return Py_BuildValue("(Bff)", v[0], double(v[1]), double(v[2]));
            }>({nullptr, "(enabled, blurRadius, sampleNum)"}),
            M::raw<"SetRepeat", setRepeat>(
                {"enable: bool, type: int = 0 -> None",
                 "Repeats the texture, by the repeat type"}),
            M::def<"GetRepeat", [](MaterialObj2D& m) { return Py_BuildValue("(Bi)", m.getRepeat()[0], m.getRepeat()[1]); }>(
                {nullptr,
                 "(enabled, type)"}),
            M::raw<"SetPalProject", setPalProject>(
                {"colours: tuple, name: str, async: bool = False -> bool",
                 "Recolours by up to three colour indexes of the named colour table of a loaded palette project "
                 "(CTColorManager.LoadPalProject); a name no project holds changes nothing and logs 'ERROR: "
                 "actName:<name> not exist! you may not LoadPalProject first!' with the script line"}),
            M::raw<"SetSimplePal", setSimplePal>({"enable: bool, values: tuple -> bool", kSimplePalDoc}),
            M::def<"ClearMode", [](MaterialObj2D& m) { m.clearMode(0); }>(
                {nullptr,
                 "Turns off grey, HSL, blur and the other colour modes"}),
        },
        {baseSet()});
    // Fills in the global type object declared above, joining the finished table, the constructor
    // and the help text. The table is built first because it is handed over here.
    defineType(CMaterialObj2DType, "CMaterialObj2D", table, initWith<createMaterial>, false, true,
               "CMaterialObj2D()\nA 2D material: a shader state and its effects, which a shader sprite takes");
}

}  // namespace engine::bindings

/*
 * Exposes the native 3D effect node to Python as CEffect3D: script arguments are parsed into C++
 * values, passed to the node or to the effect inside it, and the results are turned back into
 * Python objects. defineEffect3DType ties it together by building the method table: simple calls
 * are bound by member pointer, small adaptations by lambda, and calls with optional or mixed
 * arguments through the free functions before it. The constructor and InitWithFile share one
 * argument record and one wrapper that switches Texture2D's static default pixel format during a
 * load. The type object stays blank until defineEffect3DType has run, so that call has to come
 * before a script can make an effect.
 */
#include "bindings/Effect3DBindings.h"

#include "bindings/MaterialArguments.h"
#include "bindings/NodeBindings.h"
#include "bindings/Sprite3DBindings.h"
#include "effects/Effect3D.h"
#include "effects/EffectRes.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "script/Callable.h"
#include "script/ExtendObjectTypes.h"

namespace engine::bindings {

PyTypeObject CEffect3DType = blankTypeObject("CEffect3D", 0);

namespace {

using Eff3D::Effect3D;
using E = Methods<Effect3D, "Effect3D">;

// The load under the given default texture pixel format (0 or more), the old one put back.
template <class F>
auto withPixelFormat(int format, F load) {
    // Read before the set below overwrites it. With format 2 and a current default of 0, the load
    // runs under 2 and 0 is back afterwards; with -1 neither set runs and the load uses the
    // default as it stands.
    const int saved = Texture2D::getDefaultAlphaPixelFormat();
    if (format >= 0) Texture2D::setDefaultAlphaPixelFormat(format);
    // The result is kept in a local so that the old format can be put back between the load and
    // the return. The setting is static, so textures made later would otherwise take this effect's
    // format.
    auto result = load();
    if (format >= 0) Texture2D::setDefaultAlphaPixelFormat(saved);
    return result;
}

// Parsing writes only the arguments a script passes, so these initial values are the defaults seen
// by scripts. They have to agree with the signatures in the doc strings of the type and of
// InitWithFile.
struct FileArguments {
    const char* file = "";
    int pixelFormat = -1;
    int reversed = 1;
    // The field types follow the format letters: "i" writes a whole int and "B" a single unsigned
    // char. Changing a type here means changing the letter in both format strings too.
    unsigned char disableIndependent = 0;
};

Effect3D* createEffect(PyObject* args, PyObject* kwargs) {
    FileArguments a;
    if (!parseArgs(args, kwargs, "|siiB", {"filename", "pixelFormat", "reversed", "disableIndependent"}, &a.file,
                   &a.pixelFormat, &a.reversed, &a.disableIndependent)) {
        reportParseFailure("Effect3D");
        return nullptr;
    }
    // An empty name, whether passed or left out, skips the load and ignores the other three
    // arguments. The script gets an empty node, which InitWithFile can fill later.
    if (!*a.file) return Effect3D::create();
    Effect3D* effect = withPixelFormat(a.pixelFormat, [&] {
        return Effect3D::createWithFile(a.file, a.reversed != 0, a.disableIndependent != 0);
    });
    // The dead object the script gets is named with the line that asked for it.
    if (!effect) logFailedInit("CEffect3D", a.file);
    return effect;
}

// Loads into an existing node. Unlike in the constructor the file is required, as "s" stands
// before the bar, and its empty keyword name makes it positional only.
PyObject* initWithFile(Effect3D& e, PyObject* args, PyObject* kwargs) {
    FileArguments a;
    if (!parseArgs(args, kwargs, "s|iiB", {"", "pixelFormat", "reversed", "disableIndependent"}, &a.file,
                   &a.pixelFormat, &a.reversed, &a.disableIndependent)) {
        reportParseFailure("Effect3D::InitWithFile");
        // Returning null to Python needs an exception to be set, or the interpreter raises a
        // SystemError instead. Setting it after the report ensures that there is one, whatever the
        // report does with the parse error.
        PyErr_SetString(PyExc_TypeError, "InitWithFile: bad arguments");
        return nullptr;
    }
    return toPython(withPixelFormat(
        a.pixelFormat, [&] { return e.initWithFile(a.file, a.reversed != 0, a.disableIndependent != 0); }));
}

PyObject* setEnabled(Effect3D& e, PyObject* args, PyObject* kwargs) {
    unsigned char enable = 0, allButIndependent = 0;
    // "B" keeps the low eight bits of an integer without a range check: True gives 1, while 256
    // gives 0 and so reads as off.
    if (!parseArgs(args, kwargs, "B|B", {"", "allButIndependent"}, &enable, &allButIndependent)) return nullptr;
    e.setEnabled(enable != 0, allButIndependent != 0);
    Py_RETURN_NONE;
}

PyObject* setOnFinishTarget(Effect3D& e, PyObject* args, PyObject*) {
    PyObject *target = nullptr, *parameter = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &target, &parameter)) return nullptr;
    PyObject* instance = nullptr;
    std::string method;
    if (target == Py_None)
        e.setOnFinishTarget(nullptr, "", parameter);
    else if (Python::splitBoundMethod(target, Python::BoundKinds::Methods, instance, method))
        e.setOnFinishTarget(instance, method, parameter);
    else if (PyCallable_Check(target))
        e.setOnFinishTarget(target, "", parameter);
    else
        logErrorDebug("CEffect3D Can't call setOnFinishTarget!!");
    Py_RETURN_NONE;
}

// Registered through statik, so the first argument is the type and no effect is needed to call it.
PyObject* setGlobalEffectLevel(PyTypeObject*, PyObject* args, PyObject*) {
    int level = 0;
    if (!PyArg_ParseTuple(args, "i", &level)) return nullptr;
    Eff3D::SetGlobalEffectLevel(level);
    Py_RETURN_NONE;
}

PyObject* setRelativeNode(Effect3D& e, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object)) return nullptr;
    // Only None clears the relation. An object that yields no Node reaches neither branch, so the
    // node set earlier stays in place.
    if (object == Py_None)
        e.setRelativeNode(nullptr);
    else if (Node* node = engineObject<Node>(object))
        e.setRelativeNode(node);
    Py_RETURN_NONE;
}

PyObject* setHSL(Effect3D& e, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0, useZQ2DShader = 0;
    int hue = 0, saturation = 0, bright = 0;
    if (!parseArgs(args, kwargs, "B|iiiB", {"", "hue", "saturation", "bright", "useZQ2DShader"}, &on, &hue,
                   &saturation, &bright, &useZQ2DShader)) {
        reportParseFailure("Effect3D::SetHSL");
        PyErr_SetString(PyExc_TypeError, "SetHSL: bad arguments");
        return nullptr;
    }
    e.setHSL(on != 0, hue, saturation, bright);
    // The shader choice lives on the material, which may be null. It is written only while the
    // shift is on: SetHSL(True, hue=30) sets it to false because the argument was left out, but
    // SetHSL(False) does not touch it here.
    if (on && e.getMaterial()) e.getMaterial()->useZQ2DShader = useZQ2DShader != 0;
    Py_RETURN_NONE;
}

PyObject* getHSL(Effect3D& e, PyObject*, PyObject*) {
    int h = 0, s = 0, b = 0;
    const bool on = e.getHSL(&h, &s, &b);
    // "B" builds a Python int, so the first item is 1 or 0: an effect shifted by hue 30 alone
    // gives (1, 30, 0, 0).
    return Py_BuildValue("(Biii)", on, h, s, b);
}

PyObject* getAABB(Effect3D& e, PyObject*, PyObject*) {
    // Taken once by value, so that both corners come from the same call.
    const AABB box = e.getAABB();
    return Py_BuildValue("(ffffff)", box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z);
}

PyObject* setPalProject(Effect3D& e, PyObject* args, PyObject*) {
    bool on = false;
    std::array<float, 9> values{};
    if (!parseSimplePalArguments(args, "Effect3D", on, values, "SetPalProject")) return nullptr;
    // The parser fills a std::array, while the effect is handed a plain array of nine floats,
    // hence the copy.
    float t[9];
    std::copy(values.begin(), values.end(), t);
    return toPython(e.setPalProject(on, t));
}

// Takes the flag as a pointer to member, so that IsOverlay and IsLoop share one null test. An
// effect without a resource answers false to both.
bool resourceFlag(const Effect3D& e, bool Eff3D::CEffectRes::*flag) {
    const Eff3D::CEffectRes* res = e.effect().m_Res;
    return res && res->*flag;
}

}  // namespace

void defineEffect3DType() {
    // The effect's own methods come first, and nodeSet() adds those shared with other nodes.
    PyMethodDef* table = buildTable(
        {
            E::raw<"InitWithFile", initWithFile>(
                {"file: str, pixelFormat: int = -1, reversed: int = 1, disableIndependent: bool = False -> bool",
                 "Loads a 3D effect file of Resources/ into the node"}),
            E::def<"SetAutoRemoveOnFinish", &Effect3D::setAutoRemoveOnFinish>(
                {"on", "Removes the effect from its parent when it finishes"}),
            E::def<"IsAutoRemoveOnFinish", &Effect3D::isAutoRemoveOnFinish>(
                {nullptr, "Whether the effect removes itself when it finishes"}),
            E::raw<"SetEnabled", setEnabled>(
                {"enable: bool, allButIndependent: bool = False -> None",
                 "Starts the effect from the beginning, or stops it (stopping with allButIndependent spares the "
                 "independent emitters)"}),
            E::def<"IsEnabled", &Effect3D::isEnabled>({nullptr, "Whether the effect is playing"}),
            E::def<"SetPause", [](Effect3D& e, bool pause) { e.setPause(pause, true); }>(
                {"pause", "Pauses or resumes the effect"}),
            E::def<"IsPaused", &Effect3D::isPaused>({nullptr, "Whether the effect is paused"}),
            E::def<"StopSystem", &Effect3D::stopSystem>({nullptr, "Stops every emitter and resets its counters"}),
            E::def<"Replay", [](Effect3D& e) {
                // Both calls pass false for allButIndependent. With true, the stop would spare the
                // independent emitters, and they would run on instead of starting again with the
                // rest.
                e.setEnabled(false, false);
                e.setEnabled(true, false);
            }>({nullptr, "Plays the effect again from the beginning"}),
            E::def<"IsOverlay", [](Effect3D& e) { return resourceFlag(e, &Eff3D::CEffectRes::m_HasOverlay); }>(
                {nullptr, "Whether the effect's file has overlay parts"}),
            E::def<"IsLoop", [](Effect3D& e) { return resourceFlag(e, &Eff3D::CEffectRes::m_Loop); }>(
                {nullptr, "Whether the effect's file loops"}),
            E::def<"SetLine", [](Effect3D& e, float x1, float y1, float z1, float x2, float y2, float z2) {
                e.effect().SetLine(x1, y1, z1, x2, y2, z2);
            }>({"x1, y1, z1, x2, y2, z2", "Sets the segment from the first point to the second that the loaded effect spans"}),
            E::raw<"SetOnFinishTarget", setOnFinishTarget>(
                {"target: callable, parameter: object -> None",
                 "Calls target(parameter) when the effect finishes (a bound method is held weakly; None clears)"}),
            E::def<"SetOnlyKeepWorldTranslate", &Effect3D::setOnlyKeepWorldTranslate>(
                {"on", "Follows only the position of the parent, not its rotation and scale"}),
            E::def<"EnablePriorDraw", &Effect3D::setPriorDraw>({"on", "Draws the effect ahead of others of its draw order"}),
            E::raw<"GetAABB", getAABB>(
                {"-> (float, float, float, float, float, float)",
                 "The bounding box (minX, minY, minZ, maxX, maxY, maxZ)"}),
            E::def<"EnableBloom", [](Effect3D& e, bool on) {
                if (on)
                    e.enableRenderFlag(1);
                else
                    e.disableRenderFlag(1);
            }>({"on", "Adds the effect to the bloom pass, or takes it out"}),
            E::def<"EnableIndependenceUpdate", &Effect3D::setIndependenceUpdate>(
                {"on", "Advances the effect by the frame time itself, not by the time its scheduler passes"}),
            E::def<"IsIndependenceUpdate", &Effect3D::isIndependenceUpdate>(
                {nullptr, "Whether the effect advances by the frame time itself"}),
            E::def<"SetUVSchemeToDirCamType", &Effect3D::setUVSchemeToDirCamType>(
                {"on", "Maps the textures facing the camera"}),
            E::def<"SetUVSchemeToRibbonType", &Effect3D::setUVSchemeToRibbonType>(
                {"on", "Maps the textures along ribbons"}),
            E::def<"SetPlaySpeed", &Effect3D::setPlaySpeed>({"speed", "Plays the effect speed times as fast"}),
            E::statik<"SetGlobalEffectLevel", setGlobalEffectLevel>(
                {"level: int -> None", "Sets the detail level of every 3D effect (emitters of a higher level start stopped)"}),
            E::raw<"SetRelativeNode", setRelativeNode>(
                {"node: engine object or None -> None",
                 "Places the effect relative to another node, held weakly (None: no such node)"}),
            E::def<"SetUVSchemeToModelType", &Effect3D::setUVSchemeToModelType>(
                {"on", "Maps the textures of model parts by the model's UVs"}),
            E::def<"CorrectFor2DCamera", [](Effect3D& e, bool on) { e.effect().m_CorrectFor2DCamera = on; }>(
                {"on", "Corrects the effect for drawing under a 2D camera"}),
            E::raw<"SetHSL", setHSL>(
                {"on: bool, hue: int = 0, saturation: int = 0, bright: int = 0, useZQ2DShader: bool = False -> None",
                 "Shifts the hue, saturation and brightness of the effect, or stops shifting"}),
            E::raw<"GetHSL", getHSL>(
                {"-> (bool, int, int, int)", "Whether the shift is on, and its hue, saturation and brightness"}),
            E::raw<"SetPalProject", setPalProject>(
                {"on: bool, values: tuple -> bool",
                 "Recolours the effect through nine 0 to 255 values (a tuple or list of nine ints), or stops"}),
        },
        {nodeSet()});
    defineType(CEffect3DType, "CEffect3D", table, initWith<createEffect>, false, false,
               "CEffect3D(filename: str = '', pixelFormat: int = -1, reversed: int = 1, disableIndependent: bool = "
               "False)\n"
               "A 3D effect, loaded from the file of Resources/ when given; a file that does not load gives a dead "
               "object and the line 'CEffect3D init failed!: <file>, py stack:' with the script line");
    // Comes last, since the registry is handed the address of a type that defineType must already
    // have filled in.
    Python::registerExtendObjectType(&CEffect3DType);
}

}  // namespace engine::bindings

#include "bindings/Effect3DBindings.h"

#include "bindings/MaterialArguments.h"
#include "bindings/NodeBindings.h"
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
    const int saved = Texture2D::getDefaultAlphaPixelFormat();
    if (format >= 0) Texture2D::setDefaultAlphaPixelFormat(format);
    auto result = load();
    if (format >= 0) Texture2D::setDefaultAlphaPixelFormat(saved);
    return result;
}

struct FileArguments {
    const char* file = "";
    int pixelFormat = -1;
    int reversed = 1;
    unsigned char disableIndependent = 0;
};

Effect3D* createEffect(PyObject* args, PyObject* kwargs) {
    FileArguments a;
    if (!parseArgs(args, kwargs, "|siiB", {"filename", "pixelFormat", "reversed", "disableIndependent"}, &a.file,
                   &a.pixelFormat, &a.reversed, &a.disableIndependent)) {
        reportParseFailure("Effect3D");
        return nullptr;
    }
    if (!*a.file) return Effect3D::create();
    return withPixelFormat(a.pixelFormat, [&] {
        return Effect3D::createWithFile(a.file, a.reversed != 0, a.disableIndependent != 0);
    });
}

PyObject* initWithFile(Effect3D& e, PyObject* args, PyObject* kwargs) {
    FileArguments a;
    if (!parseArgs(args, kwargs, "s|iiB", {"", "pixelFormat", "reversed", "disableIndependent"}, &a.file,
                   &a.pixelFormat, &a.reversed, &a.disableIndependent)) {
        reportParseFailure("Effect3D::InitWithFile");
        PyErr_SetString(PyExc_TypeError, "InitWithFile: bad arguments");
        return nullptr;
    }
    return toPython(withPixelFormat(
        a.pixelFormat, [&] { return e.initWithFile(a.file, a.reversed != 0, a.disableIndependent != 0); }));
}

PyObject* setEnabled(Effect3D& e, PyObject* args, PyObject* kwargs) {
    unsigned char enable = 0, allButIndependent = 0;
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

PyObject* setGlobalEffectLevel(PyTypeObject*, PyObject* args, PyObject*) {
    int level = 0;
    if (!PyArg_ParseTuple(args, "i", &level)) return nullptr;
    Eff3D::SetGlobalEffectLevel(level);
    Py_RETURN_NONE;
}

PyObject* setRelativeNode(Effect3D& e, PyObject* args, PyObject*) {
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O", &object)) return nullptr;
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
    if (on && e.getMaterial()) e.getMaterial()->useZQ2DShader = useZQ2DShader != 0;
    Py_RETURN_NONE;
}

PyObject* getHSL(Effect3D& e, PyObject*, PyObject*) {
    int h = 0, s = 0, b = 0;
    const bool on = e.getHSL(&h, &s, &b);
    return Py_BuildValue("(Biii)", on, h, s, b);
}

PyObject* getAABB(Effect3D& e, PyObject*, PyObject*) {
    const AABB box = e.getAABB();
    return Py_BuildValue("(ffffff)", box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z);
}

PyObject* setPalProject(Effect3D& e, PyObject* args, PyObject*) {
    bool on = false;
    std::array<float, 9> values{};
    if (!parseSimplePalArguments(args, "Effect3D", on, values, "SetPalProject")) return nullptr;
    float t[9];
    std::copy(values.begin(), values.end(), t);
    return toPython(e.setPalProject(on, t));
}

bool resourceFlag(const Effect3D& e, bool Eff3D::CEffectRes::*flag) {
    const Eff3D::CEffectRes* res = e.effect().m_Res;
    return res && res->*flag;
}

}  // namespace

void defineEffect3DType() {
    PyMethodDef* table = buildTable(
        {
            E::raw<"InitWithFile", initWithFile>(),
            E::def<"SetAutoRemoveOnFinish", &Effect3D::setAutoRemoveOnFinish>(),
            E::def<"IsAutoRemoveOnFinish", &Effect3D::isAutoRemoveOnFinish>(),
            E::raw<"SetEnabled", setEnabled>(),
            E::def<"IsEnabled", &Effect3D::isEnabled>(),
            E::def<"SetPause", [](Effect3D& e, bool pause) { e.setPause(pause, true); }>(),
            E::def<"IsPaused", &Effect3D::isPaused>(),
            E::def<"StopSystem", &Effect3D::stopSystem>(),
            E::def<"Replay", [](Effect3D& e) {
                e.setEnabled(false, false);
                e.setEnabled(true, false);
            }>(),
            E::def<"IsOverlay", [](Effect3D& e) { return resourceFlag(e, &Eff3D::CEffectRes::m_HasOverlay); }>(),
            E::def<"IsLoop", [](Effect3D& e) { return resourceFlag(e, &Eff3D::CEffectRes::m_Loop); }>(),
            E::def<"SetLine", [](Effect3D& e, float x1, float y1, float z1, float x2, float y2, float z2) {
                e.effect().SetLine(x1, y1, z1, x2, y2, z2);
            }>(),
            E::raw<"SetOnFinishTarget", setOnFinishTarget>(),
            E::def<"SetOnlyKeepWorldTranslate", &Effect3D::setOnlyKeepWorldTranslate>(),
            E::def<"EnablePriorDraw", &Effect3D::setPriorDraw>(),
            E::raw<"GetAABB", getAABB>(),
            E::def<"EnableBloom", [](Effect3D& e, bool on) {
                if (on)
                    e.enableRenderFlag(1);
                else
                    e.disableRenderFlag(1);
            }>(),
            E::def<"EnableIndependenceUpdate", &Effect3D::setIndependenceUpdate>(),
            E::def<"IsIndependenceUpdate", &Effect3D::isIndependenceUpdate>(),
            E::def<"SetUVSchemeToDirCamType", &Effect3D::setUVSchemeToDirCamType>(),
            E::def<"SetUVSchemeToRibbonType", &Effect3D::setUVSchemeToRibbonType>(),
            E::def<"SetPlaySpeed", &Effect3D::setPlaySpeed>(),
            E::statik<"SetGlobalEffectLevel", setGlobalEffectLevel>(),
            E::raw<"SetRelativeNode", setRelativeNode>(),
            E::def<"SetUVSchemeToModelType", &Effect3D::setUVSchemeToModelType>(),
            E::def<"CorrectFor2DCamera", [](Effect3D& e, bool on) { e.effect().m_CorrectFor2DCamera = on; }>(),
            E::raw<"SetHSL", setHSL>(),
            E::raw<"GetHSL", getHSL>(),
            E::raw<"SetPalProject", setPalProject>(),
        },
        {nodeSet()});
    defineType(CEffect3DType, "CEffect3D", table, initWith<createEffect>, false, false);
    Python::registerExtendObjectType(&CEffect3DType);
}

}  // namespace engine::bindings

#include "bindings/ParticleBindings.h"

#include "bindings/HeldReference.h"
#include "bindings/HeldTarget.h"
#include "bindings/MaterialArguments.h"
#include "bindings/NodeBindings.h"
#include "engine/base/Log.h"
#include "particles2d/ParticleSystemQuad.h"
#include "script/Call.h"
#include "spritex/MaterialObj2D.h"

namespace engine::bindings {

PyTypeObject CParticleSystemType = blankTypeObject("CParticleSystem", 0);
PyTypeObject CParticleSystemQuadType = blankTypeObject("CParticleSystemQuad", 0);

namespace {

using P = Methods<ParticleSystem, "ParticleSystem">;
using Q = Methods<ParticleSystemQuad, "ParticleSystemQuad">;

// The scripts' finish target: a callable held strongly, or a bound method's instance weakly
// with the method's name; the parameter strongly. Called with the parameter (or None).
class ScriptFinish : public ParticleFinishCallback {
public:
    ScriptFinish(PyObject* target, PyObject* parameter) : target_(target), parameter_(Py_NewRef(parameter)) {}
    ~ScriptFinish() override { dropHeldReference(parameter_); }
    void fire() override {
        Python::PyRef callable = target_.callable();
        if (callable) Python::callObject(callable.get(), nullptr, nullptr, "(O)", parameter_);
    }

private:
    HeldTarget target_;
    PyObject* parameter_;
};

PyObject* stopSystem(ParticleSystem& s, PyObject* args, PyObject* kwargs) {
    unsigned char clear = 0;
    if (!parseArgs(args, kwargs, "|B", {"clearAliveParticle"}, &clear)) return nullptr;
    s.stopSystem(clear != 0);
    Py_RETURN_NONE;
}

PyObject* setTimeScale(ParticleSystem& s, PyObject* args, PyObject*) {
    float scale = 1.0f;
    if (!PyArg_ParseTuple(args, "|f", &scale)) return nullptr;
    s.setTimeScale(scale);
    Py_RETURN_NONE;
}


PyObject* setOnFinishTarget(ParticleSystem& s, PyObject* args, PyObject*) {
    PyObject *target = nullptr, *parameter = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &target, &parameter)) return nullptr;
    if (target == Py_None) {
        s.setOnFinishCallback(nullptr);
    } else if (PyCallable_Check(target)) {
        s.setOnFinishCallback(std::make_unique<ScriptFinish>(target, parameter));
    } else {
        logErrorDebug("ParticleSystem Can't call setOnFinishTarget!!");
    }
    Py_RETURN_NONE;
}



const PyMethodDef* particleSet() {
    static const PyMethodDef* set = buildTable({
        P::def<"GetDuration", &ParticleSystem::getDuration, "getDuration">(),
        P::def<"SetDuration", &ParticleSystem::setDuration>(),
        P::raw<"StopSystem", stopSystem>(),
        P::def<"ResumeSystem", &ParticleSystem::resumeSystem>(),
        P::def<"ResetSystem", &ParticleSystem::resetSystem>(),
        P::def<"SetPositionType", [](ParticleSystem& s, int type) { s.setPositionType(type); }>(),
        P::def<"GetPositionType", [](ParticleSystem& s) { return int(s.getPositionType()); }, "getPositionType">(),
        P::def<"SetBlendAdditive", &ParticleSystem::setBlendAdditive>(),
        P::def<"IsBlendAdditive", &ParticleSystem::isBlendAdditive, "isBlendAdditive">(),
        P::def<"SetParticleParam", &ParticleSystem::setParticleParam>(),
        P::def<"GetParticleParam", &ParticleSystem::getParticleParam>(),
        P::def<"SetBlendFunc", [](ParticleSystem& s, unsigned src, unsigned dst) { s.setBlendFunc({src, dst}); }>(),
        P::raw<"GetBlendFunc", [](ParticleSystem& s, PyObject*, PyObject*) {
            return Py_BuildValue("(II)", s.getBlendFunc().src, s.getBlendFunc().dst);
        }>(),
        P::def<"SetBlendEquation", [](ParticleSystem& s, long e) { s.setBlendEquation(std::uint8_t(e & 0xff)); }>(),
        P::def<"GetBlendEquation", [](ParticleSystem& s) { return long(s.getBlendEquation()); }>(),
        P::def<"SetAutoRemoveOnFinish", &ParticleSystem::setAutoRemoveOnFinish>(),
        P::def<"IsAutoRemoveOnFinish", &ParticleSystem::isAutoRemoveOnFinish>(),
        P::raw<"SetOnFinishTarget", setOnFinishTarget>(),
        P::def<"SetMaxDeltaTimePerFrame", &ParticleSystem::setMaxDeltaTimePerFrame>(),
        P::raw<"SetTimeScale", setTimeScale>(),
        P::def<"GetTimeScale", &ParticleSystem::getTimeScale>(),
        P::raw<"SetHSL", setHSLMethod<ParticleSystem>>(),
        P::raw<"GetHSL", [](ParticleSystem& s, PyObject*, PyObject*) {
            const auto v = s.getHSL();
            return Py_BuildValue("(Biii)", v[0] != 0, std::int16_t(v[1]), std::int16_t(v[2]), std::int16_t(v[3]));
        }>(),
        P::raw<"SetMaterialObj", setMaterialObjMethod<ParticleSystem>>(),
        P::raw<"SetSimplePal", setSimplePalMethod<ParticleSystem, "ParticleSystem">>(),
    });
    return set;
}

ParticleSystemQuad* createQuad(PyObject* args, PyObject* kwargs) {
    const char* path = "";
    unsigned char useExistFrame = 0;
    if (!parseArgs(args, kwargs, "|sB", {"filePath", "useExistFrame"}, &path, &useExistFrame)) {
        reportParseFailure("ParticleSystemQuad");
        return nullptr;
    }
    return ParticleSystemQuad::create(path, useExistFrame != 0);
}

PyObject* initWithFile(ParticleSystemQuad& s, PyObject* args, PyObject*) {
    const char* path = nullptr;
    unsigned char useExistFrame = 0;
    if (!PyArg_ParseTuple(args, "s|B", &path, &useExistFrame)) return nullptr;
    return toPython(s.initWithFile(path, useExistFrame != 0));
}

}  // namespace

void defineParticleTypes() {
    // A script-made CParticleSystem has no engine object: its methods only warn.
    defineType(CParticleSystemType, "CParticleSystem", buildTable({}, {particleSet(), nodeSet()}), emptyInit, false);
    defineType(CParticleSystemQuadType, "CParticleSystemQuad",
               buildTable({Q::raw<"InitWithFile", initWithFile>()}, {particleSet(), nodeSet()}), initWith<createQuad>,
               false);
}

}  // namespace engine::bindings

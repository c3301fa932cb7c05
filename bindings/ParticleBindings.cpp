/*
 * Gives scripts the 2D particle system as two Python types that share one method table.
 * particleSet builds that table over ParticleSystem, and both types combine it with the node
 * methods; the quad type adds file loading and is the one whose constructor makes an engine
 * object. A script call has its arguments parsed, is passed on to the engine object, and gets the
 * result back as a Python value. A finish target travels the other way: it is wrapped in a
 * ScriptFinish that the system owns and fires later. The type objects start blank, so
 * defineParticleTypes has to run before scripts use them.
 */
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
    // The argument tuple only lends the parameter and may be gone once SetOnFinishTarget returns,
    // so a reference of its own is taken here for the later call.
    ScriptFinish(PyObject* target, PyObject* parameter) : target_(target), parameter_(Py_NewRef(parameter)) {}
    ~ScriptFinish() override { dropHeldReference(parameter_); }
    // Asks for the callable at the moment of firing instead of keeping one. When the bound
    // method's instance has died in the meantime the answer is empty, and the finish passes
    // without a call.
    void fire() override {
        Python::PyRef callable = target_.callable();
        // The parentheses in the format build a tuple of one, so a parameter that is itself a
        // tuple still arrives as a single argument.
        if (callable) Python::callObject(callable.get(), nullptr, nullptr, "(O)", parameter_);
    }

private:
    HeldTarget target_;
    // A raw pointer that owns one reference: the Py_NewRef in the constructor and the drop in the
    // destructor have to stay in balance.
    PyObject* parameter_;
};

// The B format writes one byte, so the variable must be an unsigned char and not a bool. Left out,
// it stays 0 and the engine is told not to clear.
PyObject* stopSystem(ParticleSystem& s, PyObject* args, PyObject* kwargs) {
    unsigned char clear = 0;
    if (!parseArgs(args, kwargs, "|B", {"clearAliveParticle"}, &clear)) return nullptr;
    s.stopSystem(clear != 0);
    Py_RETURN_NONE;
}

// Takes its argument by position only, as the keywords are not looked at. Without an argument
// scale keeps its 1, so SetTimeScale() returns to normal speed.
PyObject* setTimeScale(ParticleSystem& s, PyObject* args, PyObject*) {
    float scale = 1.0f;
    if (!PyArg_ParseTuple(args, "|f", &scale)) return nullptr;
    s.setTimeScale(scale);
    Py_RETURN_NONE;
}


// Both arguments are required, even to remove the target: SetOnFinishTarget(None, None). A target
// that is neither None nor callable is logged and leaves the former callback in place, and the
// script still gets None rather than an exception.
PyObject* setOnFinishTarget(ParticleSystem& s, PyObject* args, PyObject*) {
    PyObject *target = nullptr, *parameter = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &target, &parameter)) return nullptr;
    if (target == Py_None) {
        s.setOnFinishCallback(nullptr);
    } else if (PyCallable_Check(target)) {
        // The system becomes the owner of the callback object. Target and parameter are still
        // borrowed pointers at this point; ScriptFinish sees to holding them.
        s.setOnFinishCallback(std::make_unique<ScriptFinish>(target, parameter));
    } else {
        logErrorDebug("ParticleSystem Can't call setOnFinishTarget!!");
    }
    Py_RETURN_NONE;
}



// The static local makes buildTable run on the first call only; later calls return the same
// pointer. Both type definitions ask for it, so a method added here appears on both types.
const PyMethodDef* particleSet() {
    static const PyMethodDef* set = buildTable({
        P::def<"GetDuration", &ParticleSystem::getDuration, "getDuration">(
            {nullptr,
             "How long the system emits, in seconds (-1 for ever)"}),
        P::def<"SetDuration", &ParticleSystem::setDuration>(
            {"seconds",
             "Sets how long the system emits (-1 for ever)"}),
        P::raw<"StopSystem", stopSystem>(
            {"clearAliveParticle: bool = False -> None",
             "Stops emitting; with clearAliveParticle the live particles go at once"}),
        P::def<"ResumeSystem", &ParticleSystem::resumeSystem>({nullptr, "Emits again after StopSystem"}),
        P::def<"ResetSystem", &ParticleSystem::resetSystem>({nullptr, "Starts the system over"}),
        P::def<"SetPositionType", [](ParticleSystem& s, int type) { s.setPositionType(type); }>(
            {"type",
             "Where the particles stay once emitted: 0 free, where they were emitted in the world (a trail "
             "behind a system or parent that moves), 1 relative, where they were emitted in the system's parent "
             "(a trail behind the system, carried with the parent), 2 grouped, carried with the system; 3 as 0"}),
        P::def<"GetPositionType", [](ParticleSystem& s) { return int(s.getPositionType()); }, "getPositionType">(
            {nullptr,
             "How the particles move with the system"}),
        P::def<"SetBlendAdditive", &ParticleSystem::setBlendAdditive>({"additive", "Blends the particles additively"}),
        P::def<"IsBlendAdditive", &ParticleSystem::isBlendAdditive, "isBlendAdditive">(
            {nullptr,
             "Whether the particles blend additively"}),
        P::def<"SetParticleParam", &ParticleSystem::setParticleParam>(
            {"index, value",
             "Sets a numbered setting of the system"}),
        P::def<"GetParticleParam", &ParticleSystem::getParticleParam>({"index", "A numbered setting of the system"}),
        P::def<"SetBlendFunc", [](ParticleSystem& s, unsigned src, unsigned dst) { s.setBlendFunc({src, dst}); }>(
            {"source, destination",
             "Sets the GL blend factors"}),
        P::raw<"GetBlendFunc", [](ParticleSystem& s, PyObject*, PyObject*) {
            // Source comes before destination, as in SetBlendFunc, so a script can save the pair
            // and pass it back unchanged.
            return Py_BuildValue("(II)", s.getBlendFunc().src, s.getBlendFunc().dst);
        }>({"-> (int, int)", "The GL blend factors"}),
        P::def<"SetBlendEquation", [](ParticleSystem& s, long e) { s.setBlendEquation(std::uint8_t(e & 0xff)); }>(
            {"equation",
             "Sets the GL blend equation"}),
        P::def<"GetBlendEquation", [](ParticleSystem& s) { return long(s.getBlendEquation()); }>(
            {nullptr,
             "The GL blend equation"}),
        P::def<"SetAutoRemoveOnFinish", &ParticleSystem::setAutoRemoveOnFinish>(
            {"remove",
             "Leaves the parent once the last particle is gone"}),
        P::def<"IsAutoRemoveOnFinish", &ParticleSystem::isAutoRemoveOnFinish>(
            {nullptr,
             "Whether the system leaves its parent when finished"}),
        P::raw<"SetOnFinishTarget", setOnFinishTarget>(
            {"target: object, parameter: object -> None",
             "Calls target(parameter) when the system has finished"}),
        P::def<"SetMaxDeltaTimePerFrame", &ParticleSystem::setMaxDeltaTimePerFrame>(
            {"seconds",
             "Caps the time one frame advances the particles"}),
        P::raw<"SetTimeScale", setTimeScale>({"scale: float = 1 -> None", "Runs the system faster or slower"}),
        P::def<"GetTimeScale", &ParticleSystem::getTimeScale>({nullptr, "How fast the system runs"}),
        P::raw<"SetHSL", setHSLMethod<ParticleSystem>>(
            {"enable: bool, hue: int = 0, saturation: int = 0, bright: int = 0 -> None",
             "Shifts hue, saturation and brightness"}),
        P::raw<"GetHSL", [](ParticleSystem& s, PyObject*, PyObject*) {
            // The casts to 16 signed bits bring negative shifts back: a value held as 65526 comes
            // out as 65526 - 65536 = -10. The B format turns the flag into the int 1 or 0.
            const auto v = s.getHSL();
            return Py_BuildValue("(Biii)", v[0] != 0, std::int16_t(v[1]), std::int16_t(v[2]), std::int16_t(v[3]));
        }>({"-> (bool, int, int, int)", "(enabled, hue, saturation, bright)"}),
        P::raw<"SetMaterialObj", setMaterialObjMethod<ParticleSystem>>(
            {"material: CMaterialObj2D or None -> None",
             "Draws with a material (None removes it)"}),
        P::raw<"SetSimplePal", setSimplePalMethod<ParticleSystem, "ParticleSystem">>(
            {"enable: bool, values: tuple -> bool", kSimplePalDoc}),
    });
    return set;
}

// Both arguments may be left out. The path points into the script's string, which the arguments
// keep alive for the length of this call. Null goes back to initWith after a bad argument as well
// as after a failed load, and both are reported under the same name.
ParticleSystemQuad* createQuad(PyObject* args, PyObject* kwargs) {
    const char* path = "";
    unsigned char useExistFrame = 0;
    if (!parseArgs(args, kwargs, "|sB", {"filePath", "useExistFrame"}, &path, &useExistFrame)) {
        reportParseFailure("ParticleSystemQuad");
        return nullptr;
    }
    ParticleSystemQuad* system = ParticleSystemQuad::create(path, useExistFrame != 0);
    // A file that gave no system is reported as a wrong argument is: the script line that named it.
    if (!system) reportParseFailure("ParticleSystemQuad");
    return system;
}

// Loads into a system that already exists. Unlike in the constructor the path is required and the
// arguments go by position only; a failed load is not reported here but handed to the script as
// the returned bool.
PyObject* initWithFile(ParticleSystemQuad& s, PyObject* args, PyObject*) {
    const char* path = nullptr;
    unsigned char useExistFrame = 0;
    if (!PyArg_ParseTuple(args, "s|B", &path, &useExistFrame)) return nullptr;
    return toPython(s.initWithFile(path, useExistFrame != 0));
}

}  // namespace

void defineParticleTypes() {
    // A script-made CParticleSystem has no engine object: its methods only warn.
    defineType(CParticleSystemType, "CParticleSystem", buildTable({}, {particleSet(), nodeSet()}), emptyInit, false, true,
               "CParticleSystemQuad(filePath)\nThe methods every 2D particle system has; a script makes a "
               "CParticleSystemQuad, and CParticleSystem() makes none");
    // The particle and node sets are listed again, so this table holds them itself next to
    // InitWithFile. createQuad is what gives the new script object its engine system.
    defineType(CParticleSystemQuadType, "CParticleSystemQuad",
               buildTable({Q::raw<"InitWithFile", initWithFile>(
                              {"path: str, useExistFrame: bool = False -> bool", "Loads a particle plist of Resources/"})},
                          {particleSet(), nodeSet()}),
               initWith<createQuad>, false, true,
               "CParticleSystemQuad(filePath: str = '', useExistFrame: bool = False)\n"
               "A 2D particle system, of the particle plist at filePath when given; a file that gives no "
               "system (missing, or its XML broken) prints the exception ParticleSystemQuad and the script line, "
               "as a wrong argument does, and gives a dead object");
}

}  // namespace engine::bindings

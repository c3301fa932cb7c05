/*
 * Connects the 3D particle-script system to Python: a type for scripts to create and steer
 * systems, and a function that counts the living particles of the running scene. initExtendTypes3D
 * drives the start-up, filling the type before it publishes it in C_object, then installing the
 * render commands and adding the counter to C_extend. After that, createSystem makes and loads the
 * engine object, and the methods parse their arguments and forward them to it. A finish target is
 * kept in a FinishTarget that the system's callback holds alive until it is replaced or removed.
 */
#include "bindings/ParticleSystem3DBindings.h"

#include <memory>

#include "bindings/HeldTarget.h"
#include "bindings/ModExBindings.h"
#include "bindings/NodeBindings.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"
#include "particles3d/PUCommands.h"
#include "particles3d/Particle3DRender.h"
#include "particles3d/PUParticleSystem3D.h"
#include "particles3d/PUTexturePaths.h"
#include "script/Call.h"
#include "script/Callable.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::bindings {

PyTypeObject CParticleSystem3DType = blankTypeObject("CParticleSystem3D", 0);

namespace {

using P = Methods<PUParticleSystem3D, "PUParticleSystem3D">;

// The two unnamed arguments can be given by position only; texturePath and useOldTex may also be
// named. Null is returned for bad arguments alone, since the result of the load is not looked at.
PUParticleSystem3D* createSystem(PyObject* args, PyObject* kwargs) {
    const char *file = nullptr, *material = nullptr, *folder = "";
    unsigned char useOldTex = 0;
    if (!parseArgs(args, kwargs, "ss|sB", {"", "", "texturePath", "useOldTex"}, &file, &material, &folder,
                   &useOldTex)) {
        reportParseFailure("ParticleSystem3D");
        return nullptr;
    }
    // The folder is set on the class and not on one system, so it is shared state and must be in
    // place before the load below. Setting it at each creation, with the default when texturePath
    // is left out, keeps one system's folder from carrying over to the next.
    PUTexturePaths::setTextureFolder(folder);
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    // Comes ahead of the load, so the choice of textures is already known while the files are
    // read.
    system->setUseOldTexture(useOldTex != 0);
    // A failed load still gives the script its (empty) system.
    system->initWithFilePathAndMaterialPath(file, material);
    return system;
}

PyObject* setEmitterParam(PUParticleSystem3D& s, PyObject* args, PyObject* kwargs) {
    const char *emitter = nullptr, *param = nullptr;
    float v[4] = {0, 0, 0, 0};
    if (!parseArgs(args, kwargs, "ss|ffff", {"", "", "value1", "value2", "value3", "value4"}, &emitter, &param, &v[0],
                   &v[1], &v[2], &v[3]))
        return nullptr;
    s.setEmitterParam(emitter, param, v[0], v[1], v[2], v[3]);
    Py_RETURN_NONE;
}

// The finish target and its argument, dropped when the system lets go of its callback.
struct FinishTarget {
    // call() uses this without a check. setOnFinishTarget keeps to that by returning before it
    // builds a FinishTarget when there is nothing to hold.
    std::unique_ptr<HeldTarget> target;
    // Empty stands for None; call() puts Py_None back in its place.
    Python::PyRef argument;

    // Runs when the system finishes, perhaps long after the target was set, so the callable is
    // fetched anew. An empty answer means the target is gone, and the call is skipped.
    void call() const {
        Python::PyRef callable = target->callable();
        if (!callable) return;
        Python::callObject(callable.get(), nullptr, nullptr, "(O)", argument ? argument.get() : Py_None);
    }
};

// None removes the target, though the second argument must be given even then. The other cases end
// in one HeldTarget, which moves into a FinishTarget together with the argument; the lambda set on
// the system calls it.
PyObject* setOnFinishTarget(PUParticleSystem3D& s, PyObject* args, PyObject*) {
    PyObject *target = nullptr, *argument = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &target, &argument)) return nullptr;
    PyObject* instance = nullptr;
    std::string method;
    std::unique_ptr<HeldTarget> held;
    if (target == Py_None) {
        s.setOnFinishTarget(nullptr);
        Py_RETURN_NONE;
    }
    // A bound method is tried first because it would pass PyCallable_Check as well and take the
    // other branch. Here it is split into its instance and the method's name.
    if (Python::splitBoundMethod(target, Python::BoundKinds::Methods, instance, method))
        held = std::make_unique<HeldTarget>(instance, method);
    else if (PyCallable_Check(target))
        held = std::make_unique<HeldTarget>(target);
    // Reached with nothing held when the target is neither None nor callable. The script gets None
    // without an exception, and a target set earlier stays in place.
    if (!held) {
        logErrorDebug("ParticleSystem3D Can't call setOnFinishTarget!!");
        Py_RETURN_NONE;
    }
    // FinishTarget contains a unique_ptr and so cannot be copied. Behind a shared_ptr the lambda
    // that captures it can be, and its copies all refer to one target, which is freed with the
    // last of them.
    auto finish = std::make_shared<FinishTarget>(
        FinishTarget{std::move(held), argument == Py_None ? Python::PyRef() : Python::PyRef::borrow(argument)});
    s.setOnFinishTarget([finish] { finish->call(); });
    Py_RETURN_NONE;
}

PyObject* setHSL(PUParticleSystem3D& s, PyObject* args, PyObject* kwargs) {
    unsigned char on = 0;
    int hue = 0, saturation = 0, bright = 0;
    if (!parseArgs(args, kwargs, "B|iii", {"", "hue", "saturation", "bright"}, &on, &hue, &saturation, &bright)) {
        reportParseFailure("PUSParticleSystem3D::SetHSL");
        // Python requires an exception to be set when a method returns null, so a plain TypeError
        // is set after the report, whatever the report has left behind.
        PyErr_SetString(PyExc_TypeError, "SetHSL: bad arguments");
        return nullptr;
    }
    s.setHSL(on != 0, hue, saturation, bright);
    Py_RETURN_NONE;
}

// The values come in the order SetHSL takes them, with the engine's lightness as the script's
// bright. The flag arrives as the int 1 or 0.
PyObject* getHSL(PUParticleSystem3D& s, PyObject*, PyObject*) {
    return Py_BuildValue("(Biii)", s.isHSLEnabled(), s.getHue(), s.getSaturation(), s.getLightness());
}

// Passes on a single bit, so bloom and refraction can be switched independently of each other.
void setRenderFlag(PUParticleSystem3D& s, std::uint16_t bit, bool on) {
    if (on)
        s.enableRenderFlag(bit);
    else
        s.disableRenderFlag(bit);
}

// None tells a script that no scene is running, which is different from 0, a scene without living
// particles.
PyObject* enabledTotal(PyObject*, PyObject*) {
    Scene* scene = Scene::getRunningScene();
    if (!scene) Py_RETURN_NONE;
    return PyLong_FromUnsignedLong(enabledParticle3DTotal(*scene));
}

// A Python function object keeps a pointer to its row instead of a copy, so the table must have
// static storage. The row of nulls is the usual end mark.
PyMethodDef kExtendFunctions[] = {
    {"GetEnabledParticle3DTotalNum", enabledTotal, METH_NOARGS,
     "GetEnabledParticle3DTotalNum() -> int or None\nThe particles alive in the running scene's enabled 3D particle systems; None without a running scene"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Walks the whole tree below root depth first. With an enabled system of 30 particles that has an
// enabled child of 12, next to a disabled system of 50, the total is 30 + 12 + 0 = 42.
unsigned enabledParticle3DTotal(const Node& root) {
    unsigned total = 0;
    for (const Node* child : root.getChildren()) {
        if (auto* system = dynamic_cast<const PUParticleSystem3D*>(child); system && system->isEnabled())
            total += unsigned(system->getAliveParticleCount());
        // Stands outside the condition on purpose of the count: systems below a plain node or
        // below a disabled system are still reached.
        total += enabledParticle3DTotal(*child);
    }
    return total;
}

// The flag makes later calls return at once, so the static type object is not filled a second time
// when it may already be in use.
void defineParticleSystem3DType() {
    static bool defined = false;
    if (defined) return;
    defined = true;
    PyMethodDef* table = buildTable(
        {
            P::def<"StartSystem", [](PUParticleSystem3D& s) { s.startParticleSystem(); }>(
                {nullptr,
                 "Starts emitting particles"}),
            P::def<"StopSystem", [](PUParticleSystem3D& s) { s.stopParticleSystem(); }>(
                {nullptr,
                 "Stops emitting; the living particles fade out"}),
            P::def<"PauseSystem", [](PUParticleSystem3D& s) { s.pauseParticleSystem(); }>(
                {nullptr,
                 "Pauses the particles"}),
            P::def<"ResumeSystem", [](PUParticleSystem3D& s) { s.resumeParticleSystem(); }>(
                {nullptr,
                 "Resumes the particles"}),
            P::def<"SetAutoRemoveOnFinish", [](PUParticleSystem3D& s, bool on) { s.setAutoRemoveOnFinish(on); }>(
                {"enabled",
                 "Removes the system from its parent once it has finished"}),
            P::def<"IsAutoRemoveOnFinish", [](PUParticleSystem3D& s) { return s.isAutoRemoveOnFinish(); }>(
                {nullptr,
                 "Whether the system removes itself once finished"}),
            P::def<"SetPlaySpeed", [](PUParticleSystem3D& s, float speed) { s.setPlaySpeed(speed); }>(
                {"speed",
                 "Sets the playing speed (1 is normal)"}),
            P::raw<"SetEmitterParam", setEmitterParam>(
                {"emitter: str, param: str, value1: float = 0, value2: float = 0, value3: float = 0, value4: float = "
                 "0 -> None",
                 "Sets a parameter of the named emitter"}),
            P::def<"EnableCheckAABBVisible", [](PUParticleSystem3D& s, bool on) { s.setCheckAABBVisible(on); }>(
                {"enabled",
                 "Skips drawing when the bounding box is off screen"}),
            P::def<"SetEnabled", [](PUParticleSystem3D& s, bool on) { s.setEnabled(on); }>(
                {"enabled",
                 "Turns the system on or off"}),
            P::def<"IsEnabled", [](PUParticleSystem3D& s) { return s.isEnabled(); }>(
                {nullptr,
                 "Whether the system is on"}),
            P::raw<"SetOnFinishTarget", setOnFinishTarget>(
                {"target: object, argument: object -> None",
                 "Calls target(argument) when the system has finished (None removes it)"}),
            P::def<"EnablePriorDraw", [](PUParticleSystem3D& s, bool on) { s.setPriorDraw(on); }>(
                {"enabled",
                 "Draws the particles before the others"}),
            P::def<"IsRepeat", [](PUParticleSystem3D& s, std::string name) { return s.isRepeat(name); }>(
                {"name",
                 "Whether the named emitter (any emitter for '') repeats"}),
            P::def<"EnableBloom", [](PUParticleSystem3D& s, bool on) {
                setRenderFlag(s, particle_render_flag::kBloom, on);
            }>({"enabled", "Makes the particles glow in the bloom pass"}),
            P::def<"EnableRefraction", [](PUParticleSystem3D& s, bool on) {
                setRenderFlag(s, particle_render_flag::kRefraction, on);
            }>({"enabled", "Draws the particles as refraction"}),
            P::raw<"SetHSL", setHSL>(
                {"enable: bool, hue: int = 0, saturation: int = 0, bright: int = 0 -> None",
                 "Shifts hue, saturation and brightness"}),
            P::raw<"GetHSL", getHSL>({"-> (bool, int, int, int)", "(enabled, hue, saturation, bright)"}),
        },
        {nodeSet()});
    defineType(CParticleSystem3DType, "CParticleSystem3D", table, initWith<createSystem>, false, false,
               "CParticleSystem3D(file: str, material: str, /, texturePath: str = '', useOldTex: bool = False)\nA "
               "3D particle system of a particle script (.pu) and its material file");
}

// Returns nothing, so a failure around C_extend is printed here and goes no further; the type and
// the render commands set up before it stay in place.
void initExtendTypes3D() {
    defineParticleSystem3DType();
    addTypesToModule("C_object", {{"CParticleSystem3D", &CParticleSystem3DType}});
    addCModExToPublicEx();
    // The handlers do not depend on the module: without them the particle records would be
    // refused, so they are installed even when C_extend cannot be imported.
    installPURenderCommands();
    // The import returns a new reference, and steal takes it over without adding another. The same
    // holds for the name and the function below.
    Python::PyRef extend = Python::PyRef::steal(PyImport_ImportModule("C_extend"));
    if (!extend) {
        Debug::printPythonError();
        return;
    }
    Python::PyRef moduleName = Python::PyRef::steal(PyUnicode_FromString("C_extend"));
    // The first row of the table becomes a free function without a self object; the name given
    // here is what Python shows as its module.
    Python::PyRef function = Python::PyRef::steal(PyCFunction_NewEx(kExtendFunctions, nullptr, moduleName.get()));
    // PyModule_AddObjectRef takes a reference of its own and leaves the caller's alone, so
    // function drops its reference as usual on success and on failure. PyModule_AddObject would
    // take the caller's over on success.
    if (!function || PyModule_AddObjectRef(extend.get(), "GetEnabledParticle3DTotalNum", function.get()) < 0)
        Debug::printPythonError();
}

}  // namespace engine::bindings

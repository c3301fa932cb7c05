/*
 * Puts the engine's director within reach of Python scripts as CDisplayLinkDirector: scene
 * changes, frame pacing, event listeners, configuration and the callbacks that scripts register.
 * defineDirectorType builds the method table, whose entries lead either straight to Director
 * methods or to the small functions and lambdas here, which check or convert the Python arguments
 * before passing them on. Callables go the other way: they are wrapped in a ScriptHook and stored
 * in the director under a hook kind, for it to call later. The state kept here is the type object
 * and the before-visit argument, a counted Python reference that a director purge step gives back.
 */
#include "bindings/GLViewBindings.h"
#include "engine/window/GLView.h"
#include "bindings/DirectorBindings.h"

#include <cstdio>
#include <cstdlib>

#include "bindings/CountArgument.h"
#include "bindings/SceneBindings.h"
#include "bindings/ScriptHook.h"
#include "bindings/TimerBindings.h"
#include "bindings/TimerScriptHandler.h"
#include "engine/2d/Scene.h"
#include "engine/base/AnimationInterval.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureText.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputEvents.h"
#include "engine/window/InputWindowState.h"
#include "files/FileUtils.h"
#include "script/HeldReference.h"
#include "script/StackTrace.h"

namespace engine::bindings {

// Starts blank and is filled in by the defineType call that ends defineDirectorType. getInstance
// wraps the director under this type, so the definition has to run before a script can ask for the
// director.
PyTypeObject CDisplayLinkDirectorType = blankTypeObject("CDisplayLinkDirector", 0);

namespace {

using D = Methods<Director, "DisplayLinkDirector">;

// Registered as a static method, which is why it takes the type and two argument objects instead
// of the Director& that the other functions here start with. The arguments are ignored.
PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    return toPython(found(Director::getInstance(), &CDisplayLinkDirectorType));
}

// Sets the entrusted mark on the Python wrapper of the scene that is about to be replaced. It
// finds that scene through getRunningScene, so it has to run before the director is told of the
// new one; called afterwards it could mark the wrong scene. RunWithScene and ReplaceScene use it,
// while PushScene does not, since its old scene stays underneath to be returned to.
void entrustRunningScene(Director& director) {
    Scene* running = Scene::fromDirectorScene(director.getRunningScene());
    if (!running) return;
    // A scene may have no Python wrapper, and then there is nothing to mark. The static_cast
    // relies on a scene's Python object being laid out as a PyRefObject; nothing checks that at
    // run time.
    if (auto* wrapper = static_cast<Python::PyRefObject*>(running->getPyObject())) wrapper->entrusted = 1;
}

// Chooses by whether a scene is already running. On a first call with scene A the director starts
// A; a second call with scene B marks A as entrusted and then replaces it, just as ReplaceScene
// would.
void runWithScene(Director& director, Opt<Scene*> scene) {
    if (director.getRunningScene()) {
        entrustRunningScene(director);
        director.replaceScene(scene.value->asDirectorScene());
    } else {
        // Reached only while no scene is running, so there is no old wrapper to entrust.
        director.runWithScene(scene.value->asDirectorScene(), false);
    }
}

// The entrusting comes first because it looks up the outgoing scene as the running one. With no
// scene running that step does nothing and the call goes straight on to the director.
void replaceScene(Director& director, Opt<Scene*> scene) {
    entrustRunningScene(director);
    director.replaceScene(scene.value->asDirectorScene());
}

// The director hands back its own scene type, so the result is turned into the Scene that scripts
// know before it is wrapped under CSceneType.
Out runningScene(Director& director) {
    return found(Scene::fromDirectorScene(director.getRunningScene()), &CSceneType);
}

// Puts the timer script handler on the scheduler before handing it out, so a script that gets the
// scheduler here finds the handler in place. This happens on each call, not just the first, so
// installOn has to accept a scheduler that it has already served.
Out scheduler(Director& director) {
    TimerScriptHandler::installOn(director.getScheduler());
    return found(director.getScheduler(), &CSchedulerType);
}

// NaN, an infinity or a negative interval stalled the frames or left them unpaced; 0 asks for
// a frame at every pass of the loop.
PyObject* setAnimationInterval(Director& director, PyObject* args, PyObject* kwargs) {
    // The value is checked before the director is touched, so a refused interval leaves the old
    // one running.
    float seconds = 0;
    if (!parseArgs(args, kwargs, "f", {"seconds"}, &seconds)) return nullptr;
    if (!isUsableAnimationInterval(seconds)) {
        // The text is formatted with snprintf because PyErr_Format has no floating-point
        // conversions such as %g. The fixed wording and two %g numbers fit well within the 96
        // bytes, and snprintf would cut a longer text rather than write past the end.
        char text[96];
        std::snprintf(text, sizeof text, "seconds must be 0 to %g, not %g", kMaxAnimationInterval, seconds);
        PyErr_SetString(PyExc_ValueError, text);
        return nullptr;
    }
    // An accepted value may still be adjusted before it is set, so GetAnimationInterval need not
    // answer what the script passed. By the method's help text, 0 is accepted here and reads back
    // as 0.001.
    director.setAnimationInterval(runnableAnimationInterval(seconds));
    Py_RETURN_NONE;
}

// Both offsets are optional and keep their preset 20 when the script leaves them out, because the
// parser writes only to the variables of arguments it was given. The show flag is read as a small
// integer, so True arrives as 1 and is turned back into a bool for the director.
PyObject* setDisplayStats(Director& director, PyObject* args, PyObject* kwargs) {
    unsigned char show = 0;
    float x = 20.0f, y = 20.0f;
    if (!parseArgs(args, kwargs, "B|ff", {"", "offsetX", "offsetY"}, &show, &x, &y)) return nullptr;
    director.setDisplayStats(show != 0, x, y);
    Py_RETURN_NONE;
}

// The target rule: None clears, a callable is held (bound methods weakly), anything else is
// refused with the method's line and the old target kept.
template <DirectorHookKind Kind, Text Refusal>
PyObject* setTarget(Director& director, PyObject* args, PyObject*) {
    // Shared by the background, foreground, terminate and background-fetch setters; Kind picks the
    // director's slot and Refusal is the line logged for a bad target. Only a wrong number of
    // arguments raises an exception. A target that cannot be held is logged and the script still
    // gets None back.
    PyObject* target = nullptr;
    if (!PyArg_ParseTuple(args, "O", &target)) return nullptr;
    std::shared_ptr<ScriptHook> hook = ScriptHook::fromTarget(target);
    // This test comes before the one for None, so clearing depends on fromTarget giving a non-null
    // hook for None as well. If it gave null, None would be logged as refused and the old target
    // would stay.
    if (!hook) {
        log("%s", Refusal.value);
        Py_RETURN_NONE;
    }
    // None is turned into a null hook here, which empties the slot; the hook that fromTarget made
    // for it is dropped.
    director.setHook(Kind, target == Py_None ? nullptr : hook);
    Py_RETURN_NONE;
}

// Platform events that may already wait for their target: the director's own setter delivers
// a pending one at once.
template <void (Director::*Install)(std::shared_ptr<DirectorHook>), Text Refusal>
PyObject* setPendingTarget(Director& director, PyObject* args, PyObject*) {
    // Install is the Director member that stores the hook, such as setOpenUrlHook. Because it may
    // deliver a waiting event at once, the target can run before this call returns, so a script
    // should have its own state ready before it registers.
    PyObject* target = nullptr;
    if (!PyArg_ParseTuple(args, "O", &target)) return nullptr;
    std::shared_ptr<ScriptHook> hook = ScriptHook::fromTarget(target);
    // Unlike setTarget, a refusal does not return early. With target A installed, passing an
    // object that cannot be held logs the line and then installs a null hook, so A is gone as
    // well.
    if (!hook) log("%s", Refusal.value);
    (director.*Install)(target == Py_None ? nullptr : hook);
    Py_RETURN_NONE;
}

// The before-visit argument, held here until the target changes or the director's purge (a
// script restart's runs while its interpreter is there): kept past the interpreter, the next
// one's first change would release an object of the ended one.
PyObject* g_beforeVisitArgument = nullptr;

// Called before each visit with its argument.
PyObject* setBeforeVisitTarget(Director& director, PyObject* args, PyObject*) {
    // Takes the callable and its argument together and changes them as a pair. A refused callable
    // leaves both the earlier target and the earlier argument in place.
    PyObject *target = nullptr, *argument = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &target, &argument)) return nullptr;
    std::shared_ptr<ScriptHook> hook = ScriptHook::fromTarget(target);
    if (!hook) {
        // Prints the pending Python exception and clears it. Without that, returning None with an
        // exception still set would reach the script as a SystemError.
        PyErr_Print();
        Py_RETURN_NONE;
    }
    const bool cleared = target == Py_None;
    director.setHook(DirectorHookKind::BeforeVisit, cleared ? nullptr : hook);
    // The global owns one counted reference, taken by Py_NewRef, since the one from the argument
    // tuple is only borrowed. Py_XSETREF stores the new pointer before it drops the old object, so
    // code run by that object's destruction already sees the new value. Null is stored when the
    // target is cleared, whatever argument came with it, and also when the argument is None.
    Py_XSETREF(g_beforeVisitArgument, cleared || argument == Py_None ? nullptr : Py_NewRef(argument));
    // Has to follow the swap, so that the director is given the object now held here and not the
    // one just released.
    director.setBeforeVisitObject(g_beforeVisitArgument);
    Py_RETURN_NONE;
}

// The callers test the result for null, and without a dispatcher the listener calls below do
// nothing and raise nothing.
EventDispatcher* dispatcher() { return EventDispatcher::getInstance(); }

// The priority is passed on as it came. The refusal of 0 that the help text mentions is not made
// here but left to the dispatcher.
void addListenerWithFixPriority(Director&, Opt<EventListener*> listener, int priority) {
    if (EventDispatcher* events = dispatcher()) events->addEventListenerWithFixedPriority(listener.value, priority);
}

// Takes the node as well as the listener, since the order of calls follows the node's place in the
// scene graph and not a number.
void addListenerWithSceneGraphPriority(Director&, Opt<EventListener*> listener, Opt<Node*> node) {
    if (EventDispatcher* events = dispatcher()) events->addEventListenerWithSceneGraphPriority(listener.value, node.value);
}

// Without a dispatcher there can be no listener to stop, so the call is simply dropped.
void removeListener(Director&, Opt<EventListener*> listener) {
    if (EventDispatcher* events = dispatcher()) events->removeEventListener(listener.value);
}

// Dispatched at once to the listeners of the name; the user object goes with the event.
void dispatchCustomEvent(Director&, std::string name, PyObject* userObject) {
    // An empty name is ignored without a log line, whereas a missing dispatcher is logged as an
    // error. Neither case raises an exception in the script.
    if (name.empty()) return;
    EventDispatcher* events = dispatcher();
    if (!events) {
        logError("ERROR: event create failed!");
        return;
    }
    // The new event starts with one reference that belongs to this function, and the release after
    // the dispatch gives it back. The release has to stay last, as the listeners are using the
    // event until dispatchEvent returns.
    auto* event = new EventCustom(name);
    // None counts as no user object, so the event's own default is left as it is.
    if (userObject != Py_None) event->setUserObject(userObject);
    events->dispatchEvent(event);
    event->release();
}

// A terabyte is past any display memory; a size near 2**31 overflowed the texture count, and a
// wrapped -1 probed nothing and answered success.
constexpr long kMaxProbedMegabytes = 1L << 20;

// Reads the size as a plain object and lets countArgument turn it into a number, so that -1 raises
// "megabytes must be 0 to 1048576, not -1" instead of wrapping to a huge count.
PyObject* tryAllocDisplayMemory(Director& director, PyObject* args, PyObject*) {
    PyObject* size = nullptr;
    unsigned megabytes = 0;
    PyObject* callback = nullptr;
    // The order of the two checks matters: size is still null until the tuple has been parsed, and
    // the || keeps countArgument from running when parsing failed. Either failure has already set
    // the exception that returning null reports.
    if (!PyArg_ParseTuple(args, "OO", &size, &callback) ||
        !countArgument(size, "megabytes", kMaxProbedMegabytes, megabytes))
        return nullptr;
    std::shared_ptr<ScriptHook> hook = ScriptHook::fromTarget(callback);
    // The limit of 1048576 fits in an int, so the cast keeps the value. A callback that cannot be
    // held is not refused: a null hook is passed, the same as for None, and the check of the
    // memory is still asked for.
    director.tryAllocDisplayMemory(static_cast<int>(megabytes), callback == Py_None ? nullptr : hook);
    Py_RETURN_NONE;
}

// Sets two things at once, the hook and whether a warning also removes unused textures. A refused
// target returns before either is changed.
PyObject* setMemoryWarningTarget(Director& director, PyObject* args, PyObject* kwargs) {
    PyObject* target = nullptr;
    unsigned char removeUnused = 1;
    if (!parseArgs(args, kwargs, "O|B", {"", "removeUnusedTex"}, &target, &removeUnused)) return nullptr;
    std::shared_ptr<ScriptHook> hook = ScriptHook::fromTarget(target);
    if (!hook) {
        log("Can't call SetReceiveMemoryWarningTarget!!");
        Py_RETURN_NONE;
    }
    director.setHook(DirectorHookKind::MemoryWarning, target == Py_None ? nullptr : hook);
    // Applied even when the target is None. As the flag defaults to 1, a bare
    // SetReceiveMemoryWarningTarget(None) clears the callback and turns the texture removal on; a
    // script that wants it off has to pass False along with None.
    director.setMemoryWarningPurgesTextures(removeUnused != 0);
    Py_RETURN_NONE;
}

// Objects whose named methods the director calls; one that cannot be weakly referenced keeps no target.
template <DirectorHookKind First, DirectorHookKind Last>
void setMethodTarget(Director& director, PyObject* object, std::initializer_list<const char*> methods) {
    // Counts up from First, one kind for each method name, so the enumerators have to be
    // consecutive and in the same order as the names. For the key target, the first name goes to
    // KeyPressed and the third to the kind two further on, which has to be CtrlAndKeyPressed.
    // Inserting or reordering enumerators between them would send key presses to the wrong
    // methods.
    int kind = static_cast<int>(First);
    for (const char* method : methods) {
        std::shared_ptr<ScriptHook> hook;
        // A zero tp_weaklistoffset means that the type has no room for weak references, so no hook
        // can be made for its objects. The hook then stays null and the setHook below clears the
        // slot: such an object removes the previous target without raising or logging anything.
        if (object != Py_None && Py_TYPE(object)->tp_weaklistoffset) hook = ScriptHook::forMethod(object, method);
        director.setHook(static_cast<DirectorHookKind>(kind++), hook);
    }
}

// One object serves all three slots and they are replaced together, so no slot keeps a method of
// the previous target.
void setKeyPressedTarget(Director& director, PyObject* object) {
    setMethodTarget<DirectorHookKind::KeyPressed, DirectorHookKind::CtrlAndKeyPressed>(
        director, object, {"OnKeyPressed", "OnAltAndKeyPressed", "OnCtrlAndKeyPressed"});
}

// Goes through the same path with None, which leaves the hook null for each of the three kinds and
// so clears them all.
void removeKeyPressedTarget(Director& director) { setKeyPressedTarget(director, Py_None); }

// Uses the same helper with a single kind and a single name, so the object needs an OnMouseScroll
// method and is not itself called. RemoveMouseScrollTarget passes None here.
void setMouseScrollTarget(Director& director, PyObject* object) {
    setMethodTarget<DirectorHookKind::MouseScroll, DirectorHookKind::MouseScroll>(director, object, {"OnMouseScroll"});
}

PyObject* setFrameOverTimeCallback(Director& director, PyObject* args, PyObject*) {
    PyObject* target = nullptr;
    if (!PyArg_ParseTuple(args, "O", &target)) return nullptr;
    // None and a refused callable both end in a null hook below; they differ only in that the
    // refusal is logged.
    std::shared_ptr<ScriptHook> hook = ScriptHook::fromTarget(target);
    if (!hook) log("Can't call setFrameOverTimeCallback!!");
    // The old callable goes first, so a refused one leaves none.
    director.setHook(DirectorHookKind::FrameOverTime, target == Py_None ? nullptr : hook);
    Py_RETURN_NONE;
}

// Looks at the argument count itself because the two forms answer different things: without
// arguments the whole configuration as text, with one key that key's value. A key that is not a
// str raises a TypeError.
PyObject* getConfigInfo(Director&, PyObject* args, PyObject*) {
    Configuration* configuration = Configuration::getInstance();
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count == 0) return toPython(configuration->getConfigInfo());
    // More than one argument is answered with None, not with an exception.
    if (count > 1) Py_RETURN_NONE;
    const char* key = nullptr;
    if (!PyArg_ParseTuple(args, "s", &key)) return nullptr;
    // An empty ConfigValue is the fallback, so an absent key comes back as null and is answered
    // with None. A key that was set to an empty value looks the same to the script.
    const ConfigValue value = configuration->getValue(key, ConfigValue());
    if (value.isNull()) Py_RETURN_NONE;
    // Bool and string are dealt with first, so only the remaining kinds reach the numeric
    // comparison below.
    if (value.isBool()) return toPython(value.asBool());
    if (value.isString()) return toPython(value.asString());
    // Numbers: whole values as integers, others as floats narrowed to single precision.
    const double number = value.asDouble();
    // Goes by the value and not by the type it was stored with: a stored 2.0 equals its integer
    // form and is answered as the int 2, while 2.5 differs from 2 and stays a float.
    if (number == static_cast<double>(value.asInt())) return toPython(value.asInt());
    // The narrowing shows in Python, which widens the number again: 0.1 is answered as
    // 0.10000000149011612. Scripts should compare such answers with a tolerance.
    return toPython(static_cast<float>(number));
}

// A point or spot light limit past what the driver takes is cut to it; the script hears by how much.
void noteLightLimitCut(const Configuration& configuration, const std::string& key, int asked) {
    // Compares what the script asked for with what the configuration now uses, so it has to be
    // called after the new value is set. Keys other than the two limits, the directional one
    // included, return without a line.
    const bool point = key == Configuration::kMaxPointLightsKey;
    if (!point && key != Configuration::kMaxSpotLightsKey) return;
    const int used = point ? configuration.getMaxPointLightInShader() : configuration.getMaxSpotLightInShader();
    // Logs only when the limit in use is below the request. Asking for 4 with 4 in use returns
    // quietly; asking for 40 with 24 in use logs both numbers and the script's stack.
    if (used >= asked) return;
    logError("ERROR: SetConfigInfo: %s %d is more than the graphics driver takes, %d used (a lit mesh's shader "
             "takes at most %d point and spot lights together), py stack:\n: %s",
             key.c_str(), asked, used, configuration.getDriverLightBound(), Python::GetCurStackTrace().c_str());
}

// The value's Python type decides how it is stored, and the key needs no earlier entry as far as
// this function is concerned. A value of another type, None included, leaves converted empty, and
// that empty value is still written under the key.
PyObject* setConfigInfo(Director&, PyObject* args, PyObject*) {
    const char* key = nullptr;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &key, &value)) return nullptr;
    ConfigValue converted;
    // A Python bool is a kind of int and passes this test, so True is stored as the int 1 and
    // GetConfigInfo answers 1 for it, not True.
    if (PyLong_Check(value)) {
        converted = ConfigValue(static_cast<int>(PyLong_AsLong(value)));
    } else if (PyUnicode_Check(value)) {
        converted = ConfigValue(std::string(PyUnicode_AsUTF8(value)));
    } else if (PyFloat_Check(value)) {
        // Stored in single precision, which matches the narrowing that getConfigInfo applies when
        // it reads a number back.
        converted = ConfigValue(static_cast<float>(PyFloat_AsDouble(value)));
    }
    // Drops an exception that a conversion above may have left, such as the OverflowError of an
    // int too large for a C long. Returning None with it still set would surface as a SystemError.
    PyErr_Clear();
    Configuration* configuration = Configuration::getInstance();
    configuration->setConfigInfo(key, converted);
    // Runs after setConfigInfo because it reads the limits back from the configuration to see
    // whether the request was cut.
    noteLightLimitCut(*configuration, key, converted.asInt());
    Py_RETURN_NONE;
}

// Validates its argument and then does nothing with it, so a wrong call fails here too: anything
// but a list raises a TypeError, as does a list with an entry that is not a str. An empty list
// passes.
PyObject* requestAndroidPermission(Director&, PyObject* args, PyObject*) {
    PyObject* list = nullptr;
    if (!PyArg_ParseTuple(args, "O!", &PyList_Type, &list)) return nullptr;
    // The items are borrowed references and the loop runs no script code, so the list cannot
    // change under it and no reference counts need to be kept.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        if (!PyUnicode_Check(PyList_GET_ITEM(list, i))) {
            PyErr_SetString(PyExc_TypeError, "RequestAndroidPermission: the permissions must be str");
            return nullptr;
        }
    }
    Py_RETURN_NONE;  // no platform permissions here
}

// The switch belongs to the game window: without one there is no close request to redirect.
PyObject* setRedirectCloseMsgToKey(Director& director, PyObject* args, PyObject*) {
    // The flag is optional and starts at 0, so a call without an argument turns the redirection
    // off.
    unsigned char redirect = 0;
    if (!PyArg_ParseTuple(args, "|B", &redirect)) return nullptr;
    // Without a window the argument is parsed and then dropped, not remembered for later. A script
    // has to make this call once the window exists.
    if (director.getOpenGLView()) inputWindowState().redirectCloseMsgToKey = redirect != 0;
    Py_RETURN_NONE;
}

// Hands the limit to the file loader as it came, negative values included, which the help text
// gives as no limit. If there is no FileUtils the call has no effect.
void setMaxPerformTimeForAsyncCallback(Director&, float seconds) {
    if (FileUtils* files = FileUtils::getInstance()) files->setMaxPerformTime(seconds);
}

// Resumes only a director that is paused. Resuming restores the frame interval and makes the next
// frame's step 0, as the help text says, so SetPause(False) on a running game must not reach it
// and disturb the timing. A pause request is passed on without such a check.
void setPause(Director& director, bool pause) {
    if (pause) {
        director.pause();
    } else if (director.isPaused()) {
        director.resume();
    }
}

// Methods whose engine side this platform or build does not have: arguments are accepted as
// the scripts give them and nothing happens.
PyObject* noEffect(Director&, PyObject*, PyObject*) { Py_RETURN_NONE; }

}  // namespace

// Builds the method table, registers the purge step and only then defines the type from the table.
void defineDirectorType() {
    // Entries made with def name a function with C++ parameter types and list just the parameter
    // names, or nullptr for none. Entries made with raw name a function that parses the Python
    // arguments itself, so their help spells out the whole signature by hand and has to be kept in
    // step with the parsing code.
    PyMethodDef* table = buildTable(
        {
            D::raw<"SetRedirectCloseMsgToKey", setRedirectCloseMsgToKey>(
                {"redirect: bool = False -> None",
                 "While on, closing the game window sends keyboard listeners a press of code 200 instead of closing (the "
                 "key-pressed target's OnCtrlAndKeyPressed or OnAltAndKeyPressed gets 127 with Ctrl or Alt held)"}),
            D::raw<"SetDUIWndMsgCallback", noEffect>(
                {"callback: object -> None", "Does nothing on this platform (no native window controls)"}),
            D::statik<"GetInstance", getInstance>({"-> CDisplayLinkDirector", "The director"}),
            D::def<"RunWithScene", runWithScene>(
                {"scene",
                 "Shows the scene (replacing the running one); keep a reference to it or Entrust it"}),
            D::def<"ReplaceScene", replaceScene>(
                {"scene",
                 "Replaces the running scene (the old one is entrusted to the engine)"}),
            D::def<"PushScene", [](Director& d, Opt<Scene*> s) { d.pushScene(s.value->asDirectorScene()); }>(
                {"scene",
                 "Shows the scene over the running one"}),
            D::def<"PopScene", &Director::popScene>({nullptr, "Goes back to the scene under the running one"}),
            D::def<"GetWinSize", [](Director& d) { return Size{d.getWinSize().width, d.getWinSize().height}; }, "getWinSize">(
                {nullptr,
                 "The (width, height) of the window in points"}),
            D::def<"GetRunningScene", runningScene, "getRunningScene">({nullptr, "The running scene, or None"}),
            D::raw<"SetMultiTouchEnabled", noEffect>({"enabled: bool -> None", "Does nothing on this platform"}),
            D::def<"GetOpenGLView", [](Director& d) { return wrapGLView(dynamic_cast<GLView*>(d.getOpenGLView())); }, "getOpenGLView">(
                {nullptr, "The game window's CGLView, or None"}),
            D::raw<"SetDisplayStats", setDisplayStats>(
                {"show: bool, offsetX: float = 20, offsetY: float = 20 -> None",
                 "Shows the frame statistics with their lower left corner at the offset: three lines, from the "
                 "bottom the frame rate / the game thread's seconds of work a frame / the render thread's, then "
                 "GL calls (the frame's draw calls) and GL verts (the vertices they drew, six a sprite; an instanced "
                 "3D batch's once for each copy it draws)"}),
            D::raw<"SetAnimationInterval", setAnimationInterval>(
                {"seconds: float -> None",
                 "The least time between frames, 0 to 1 seconds (others raise ValueError). The loop sleeps 1 ms a "
                 "pass and starts a frame once more than seconds have passed since the last one began, so each "
                 "frame comes up to a pass late: 1/60 (the interval at start) gives about 57.5 frames a second and "
                 "1/30 about 29.4; 0.001 or less runs a frame at every pass (600 to 800 a second on an empty "
                 "scene), and GetAnimationInterval then answers 0.001. The next frame's step is 0"}),
            D::def<"GetAnimationInterval", &Director::getAnimationInterval>(
                {nullptr,
                 "The time between frames in seconds"}),
            D::def<"GetFrameDeltaTime", &Director::getFrameDeltaTime>(
                {nullptr,
                 "The frame's step: the seconds since the previous frame began, which main.Loop's running time "
                 "grew by (0 on the first frame and on the one after SetAnimationInterval or SetPause)"}),
            D::def<"StartAnimation", &Director::startAnimation, "startAnimation">(
                {nullptr, "Starts the frame loop again after StopAnimation"}),
            D::def<"StopAnimation", &Director::stopAnimation, "stopAnimation">(
                {nullptr, "Stops the frames (no updates, no drawing); window events are still handled"}),
            D::def<"SetProjection", &Director::setProjection>(
                {"projection", "Sets the projection of the scenes (0: 2D, 1: 3D)"}),
            D::def<"GetScheduler", scheduler, "getScheduler">({nullptr, "The scheduler"}),
            D::def<"SetContentScaleFactor", &Director::setContentScaleFactor>(
                {"factor", "Sets the ratio of texture pixels to points"}),
            D::def<"GetContentScaleFactor", &Director::getContentScaleFactor>(
                {nullptr, "The ratio of texture pixels to points (1 at start)"}),
            D::def<"GetDeviceOrientation", [](Director&) { return 0; }>(
                {nullptr, "Answers 0 (no device orientation on this platform)"}),
            D::raw<"SetAppEnterBackTarget", setTarget<DirectorHookKind::EnterBackground, "Can't call SetAppEnterBackTarget!!">>(
                {"target: callable -> None", "Calls target() when the game goes to the background (None clears)"}),
            D::raw<"SetAppEnterForeTarget", setTarget<DirectorHookKind::EnterForeground, "Can't call SetAppEnterForeTarget!!">>(
                {"target: callable -> None",
                 "Calls target() when the game comes back to the foreground (None clears)"}),
            D::raw<"SetAutoRecoverOpenGL", noEffect, "SetNeedAutoRecoverOpenGL">(
                {"*arguments: object -> None", "Does nothing, whatever the arguments (the GL context is never lost here)"}),
            D::raw<"SetAppWillTerminateTarget", setTarget<DirectorHookKind::WillTerminate, "Can't call SetAppWillTerminateTarget!!">>(
                {"target: callable -> None",
                 "Calls target() when the game window is closed, after keyboard listeners hear the press of code "
                 "206; main.Loop is not called again. A Loop that ends the game does not call it (None clears)"}),
            D::raw<"SetReceiveMemoryWarningTarget", setMemoryWarningTarget>(
                {"target: callable, removeUnusedTex: bool = True -> None",
                 "Calls target() on a memory warning, after removing unused textures when removeUnusedTex (None "
                 "clears)"}),
            D::def<"SetKeyPressedTarget", setKeyPressedTarget>(
                {"target",
                 "Calls target.OnKeyPressed(code), OnAltAndKeyPressed(key) and OnCtrlAndKeyPressed(key) (None "
                 "clears; see the key codes in docs/README.md)"}),
            D::def<"RemoveKeyPressedTarget", removeKeyPressedTarget>({nullptr, "Clears the key-pressed target"}),
            D::def<"SetMouseScrollTarget", setMouseScrollTarget>(
                {"target",
                 "Calls the target when the mouse wheel turns (None clears)"}),
            D::def<"RemoveMouseScrollTarget", [](Director& d) { setMouseScrollTarget(d, Py_None); }>(
                {nullptr,
                 "Clears the mouse-scroll target"}),
            D::raw<"SetAppBackgroundFetchTarget", setTarget<DirectorHookKind::BackgroundFetch, "Can't call SetAppBackgroundFetchTarget!!">>(
                {"target: callable -> None",
                 "Calls target() when the system asks for a background fetch (None clears)"}),
            D::raw<"SetOpenUrlCallbackTarget", setPendingTarget<&Director::setOpenUrlHook, "Can't call setOpenUrlCallbackTarget!!">>(
                {"target: callable -> None",
                 "Calls target(url, source) when the game is opened by a URL, at once for one already waiting (None "
                 "clears)"}),
            D::raw<"Set3dTouchShortcutCallback", setPendingTarget<&Director::set3dTouchShortcutHook, "Can't call Set3dTouchShortcutCallback!!">>(
                {"target: callable -> None",
                 "Calls target(name) for a home-screen shortcut, at once for one already waiting (None clears)"}),
            D::raw<"SetFrameOverTimeCallback", setFrameOverTimeCallback>(
                {"target: callable -> None",
                 "Calls target when a frame takes longer than the EnableFrameOverTimeCheck threshold (None clears)"}),
            D::def<"EnableFrameOverTimeCheck", &Director::enableFrameOverTimeCheck>(
                {"enable, seconds", "Watches for frames longer than seconds, calling the frame-over-time callback"}),
            D::def<"SetMaxPerformTimeForAsyncCallback", setMaxPerformTimeForAsyncCallback>(
                {"seconds",
                 "Limits the time a frame spends on completion callbacks of background loads (negative: no limit)"}),
            D::def<"GetIOTaskMsg", &Director::getIOTaskMsg>(
                {nullptr, "The resource loads of the current frame (recorded while the frame-over-time check is on)"}),
            D::def<"SetTexParamsAntiAlias", [](Director&, bool on) { Texture2D::setDefaultAntialias(on); }>(
                {"on", "Makes textures from files, images and text smooth (linear filtering); on at start"}),
            D::def<"IsTexParamsAntiAlias", [](Director&) { return Texture2D::isDefaultAntialias(); }>(
                {nullptr, "Whether textures are made smooth"}),
            D::def<"GetPushToken", [](Director&) { return std::string(); }>(
                {nullptr, "Answers '' (no push notifications on this platform)"}),
            D::def<"SetDefaultTexturePixelFormat", [](Director&, int f) { Texture2D::setDefaultAlphaPixelFormat(f); }>(
                {"pixelFormat", "Sets the pixel format textures with alpha are made in"}),
            D::def<"GetDefaultTexturePixelFormat", [](Director&) { return Texture2D::getDefaultAlphaPixelFormat(); }>(
                {nullptr, "The pixel format textures with alpha are made in"}),
            D::def<"SetImageNeedPremultipliedAlpha", [](Director&, int on) {
                // Taken as an int and compared with 0, so a script may pass 2 or -1 as well as
                // True.
                Configuration::getInstance()->setImageNeedPremultipliedAlpha(on != 0);
            }>({"on", "Premultiplies the alpha of loaded images (any non-zero value)"}),
            D::def<"IsImageNeedPremultipliedAlpha", [](Director&) {
                return Configuration::getInstance()->isImageNeedPremultipliedAlpha();
            }>({nullptr, "Whether loaded images get premultiplied alpha"}),
            D::def<"ConvertUICoordToGL", [](Director& d, float x, float y) {
                // The engine answers in its own vector type, so the two coordinates are copied
                // into the Vec2 that the bindings return to Python.
                const dmath::Vec2 p = d.convertToGL({x, y});
                return Vec2{p.x, p.y};
            }>({"x, y", "A window point (y down) in GL coordinates (y up)"}),
            D::def<"AddEventListenerWithFixPriority", addListenerWithFixPriority>(
                {"listener, priority",
                 "Starts a listener at a fixed priority (lower is called first); 0 is the scene graph's "
                 "listeners' own and is refused with a line"}),
            D::def<"AddEventListenerWithSceneGraphPriority", addListenerWithSceneGraphPriority>(
                {"listener, node",
                 "Starts a listener tied to a node: called in drawing order while the node runs"}),
            D::def<"RemoveEventListener", removeListener>({"listener", "Stops a listener"}),
            D::def<"DispatchCustomEvent", dispatchCustomEvent>(
                {"name, userObject",
                 "Calls the custom listeners of the name now, with the user object"}),
            D::def<"SetCullEnabled", [](Director& d, bool on, std::uint8_t face) { d.setCullEnabled(on, face); }>(
                {"enable, face", "Culls faces when drawing 3D (face 0: back faces, 1: front faces, other: both)"}),
            D::def<"SetIsLabelCompressToRGBA4444", [](Director&, bool on) { setIsLabelCompressToRGBA4444(on); }>(
                {"on", "Stores label textures in 16 bits (RGBA4444); on at start"}),
            D::raw<"GetConfigInfo", getConfigInfo>(
                {"key: str = None -> object",
                 "The value of a configuration key (int, float, str or bool; None when absent), or the whole "
                 "configuration as text without a key"}),
            D::raw<"SetConfigInfo", setConfigInfo>(
                {"key: str, value: object -> None",
                 "Sets a configuration key to an int, str or float (anything else: an empty value). The light "
                 "limits: \"3d.max_dir_light\" (1 at start), \"3d.max_point_light\" (0) and "
                 "\"3d.max_spot_light\" (0) are how many directional, point and spot lights a lit mesh takes "
                 "(more of a kind are left out, and at 0 none lights); point and spot lights together are held "
                 "within what the graphics driver takes (a limit past it is cut, with an error line); a new "
                 "count holds from the next frame, and GetConfigInfo answers the count in use once it was "
                 "changed (None before)"}),
            D::raw<"SetAudioSessionInterruptTarget", noEffect>(
                {"target: callable -> None", "Does nothing on this platform (no audio session interruptions)"}),
            D::def<"SetNotRender", &Director::setNotRender>({"on", "Skips drawing frames while on"}),
            D::def<"SetNotSwapBuffer", &Director::setNotSwapBuffer>(
                {"on", "Draws frames without showing them while on"}),
            D::def<"RenderSceneAndSwapBuffer", &Director::renderSceneNow>(
                {nullptr, "Draws the running scene now and shows it, waiting for the drawing to finish"}),
            D::def<"RequestPermission", [](Director&, int) { return 0; }>(
                {"permission", "Answers 0 (no permissions to ask for on this platform)"}),
            D::def<"ShouldShowRequestPermissionRationale", [](Director&, std::string) { return false; }>(
                {"permission", "Answers False (no permissions on this platform)"}),
            D::raw<"SetPermissionCallback", noEffect>(
                {"callback: object -> None", "Does nothing on this platform (no permissions)"}),
            D::def<"CheckAndroidPermission", [](Director&, std::string) { return 0; }>(
                {"permission", "Answers 0 (no Android permissions on this platform)"}),
            D::raw<"RequestAndroidPermission", requestAndroidPermission>(
                {"permissions: list -> None", "Does nothing on this platform (the list must hold str)"}),
            D::def<"GetPermission", [](Director&, int) { return 3; }>(
                {"permission", "Answers 3 (granted) for every permission on this platform"}),
            D::def<"SetPause", setPause>(
                {"pause",
                 "Pauses (True) or resumes the actions, timers and animations; main.Loop goes on, 4 times a "
                 "second, its running time and GetFrameDeltaTime counting (0.25 a frame) as ever. Resuming "
                 "restores the interval, and the next frame's step is 0"}),
            D::def<"EnableRegularFlush", [](Director& d, bool on, unsigned frames) {
                // A frame count of 0 is raised to 1, so the director is never given an interval of
                // no frames from here: 0 becomes 1, and 5 stays 5. The raise applies when the
                // flush is being switched off too.
                d.setRegularFlush(on, static_cast<int>(frames == 0 ? 1 : frames));
            }>({"enable, frames", "Flushes GL every that many frames (0 counts as 1) while on"}),
            D::raw<"SetBeforeVisitTarget", setBeforeVisitTarget>(
                {"target: callable, argument: object -> None",
                 "Calls target(argument) each frame before the scene is drawn (None clears)"}),
            D::raw<"SetTexLoadDoneCallback", noEffect>({"callback: object -> None", "Does nothing on this platform"}),
            D::def<"SetCrashInfo", &Director::setCrashInfo>(
                {"key, value", "Adds a key and value to later crash reports"}),
            D::raw<"TryAllocDisplayMemory", tryAllocDisplayMemory>(
                {"megabytes: int, callback: callable -> None",
                 "Checks on the render thread whether that much display memory (0 to 1048576 megabytes) can be had, "
                 "then calls callback(ok, error)"}),
            D::def<"TryAllocMemory", [](Director&, unsigned megabytes) { return Director::tryAllocMemory(static_cast<int>(megabytes)); }>(
                {"megabytes", "Whether that much memory can be allocated now (it is freed at once)"}),
            D::raw<"SetReceiveNotifiCallback", setPendingTarget<&Director::setNotificationHook, "setReceiveNotifiCallback failed!">>(
                {"target: callable -> None",
                 "Calls target for a notification the game was opened by, at once for one already waiting (None "
                 "clears)"}),
        },
        {baseSet()});
    // Lets go of the before-visit argument when the director is purged. The lambda can reach the
    // reference without capturing it, as it lives at namespace scope.
    addDirectorPurgeStep(14, "before-visit argument", [](bool) {
        // The director's pointer is cleared before the reference is dropped, since the other order
        // would leave the director pointing at an object that may already be destroyed. The
        // hasInstance test means that getInstance is asked only when there is a director to clear.
        if (Director::hasInstance()) Director::getInstance()->setBeforeVisitObject(nullptr);
        Python::dropHeldReference(g_beforeVisitArgument);
    });
    // Fills in the type object that was declared blank above, so the table has to be complete by
    // this point; methods added to the list afterwards would not be part of it.
    defineType(CDisplayLinkDirectorType, "CDisplayLinkDirector", table, emptyInit, false, true,
               "CDisplayLinkDirector.GetInstance()\n"
               "The director: runs the scenes and the frame loop");
}

}  // namespace engine::bindings

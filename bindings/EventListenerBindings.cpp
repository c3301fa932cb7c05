/*
 * Lets scripts listen for keys, mouse, hot keys and custom events, and puts the rest of the script
 * input layer in place. A listener's constructor creates the native listener by kind and gives it
 * the script callable, which makeTarget wraps in a PythonListenerTarget. When an event arrives,
 * the matching method of that target converts the values and calls the script with the wrapped
 * event first. installInputBindings is the entry point: it defines the types and adds the purge
 * steps once, then installs the factory and the delivery hooks, and connects the view's input
 * last.
 */
#include "bindings/EventListenerBindings.h"

#include <memory>

#include "bindings/CollectedCallables.h"
#include "bindings/TouchBindings.h"
#include "engine/2d/ProfileComponent.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/window/ImeInput.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/InputCallbacks.h"
#include "engine/window/InputDispatcher.h"
#include "script/Callable.h"
#include "script/PyRef.h"
#include "script/PythonError.h"
#include "script/ScriptComponentHost.h"
#include "script/ScriptInputModule.h"

namespace engine::bindings {

PyTypeObject CEventListenerType = blankTypeObject("CEventListener", 0);
PyTypeObject CEventListenerHotKeyType = blankTypeObject("CEventListenerHotKey", 0);

namespace {

using Python::PyRef;
using L = Methods<EventListener, "EventListener">;
using H = Methods<EventListenerHotKey, "EventListenerHotKey">;

// A listener's script callable: a bound method by its weakly held instance and name, any
// other callable strongly. Each call hands the event in its wrapper first.
class PythonListenerTarget : public ListenerScriptTarget {
public:
    explicit PythonListenerTarget(PyObject* callable) : callable_(callable) {}

    void callKeyboard(Event& event, bool pressed, int keyCode) override {
        // The state goes out as 1 or 0, so pressing key code 65 calls callback(event, 1, 65).
        call(event, "(OBi)", pressed ? 1 : 0, keyCode);
    }
    void callHotKey(Event& event, const std::string& name, unsigned modifiers, unsigned keyCode) override {
        call(event, "(OsII)", name.c_str(), modifiers, keyCode);
    }
    void callAcceleration(Event& event, float x, float y, double timestamp) override {
        // "f" and "d" both read a double from the variable arguments, so the floats are widened to
        // match.
        call(event, "(Offd)", static_cast<double>(x), static_cast<double>(y), timestamp);
    }
    void callGyro(Event& event, float x, float y, float z, double timestamp) override {
        call(event, "(Offfd)", static_cast<double>(x), static_cast<double>(y), static_cast<double>(z), timestamp);
    }
    // Puts the button and the values into one list, as the callback takes a single values
    // argument: button 0 with values 120 and 80 arrives as [0, 120.0, 80.0].
    void callMouse(Event& event, int mouseType, int button, const std::vector<float>& values) override {
        // call tests this too, but testing here avoids building a list that nobody will receive.
        if (!callable_.isValid()) return;
        PyRef list = PyRef::steal(PyList_New(0));
        PyRef buttonValue = PyRef::steal(PyLong_FromLong(button));
        // PyList_Append takes its own reference, so the PyRef objects still release theirs at the
        // end of the scope.
        if (!list || !buttonValue || PyList_Append(list.get(), buttonValue.get()) < 0) {
            // The caller is the engine and the method returns nothing, so an exception cannot be
            // passed on. It is printed here and the event is dropped for this listener.
            Debug::printPythonError();
            return;
        }
        for (float value : values) {
            PyRef item = PyRef::steal(PyFloat_FromDouble(value));
            if (!item || PyList_Append(list.get(), item.get()) < 0) {
                Debug::printPythonError();
                return;
            }
        }
        call(event, "(OiO)", mouseType, list.get());
    }
    void callCustom(EventCustom& event) override {
        auto* userObject = static_cast<PyObject*>(event.getUserObject());
        // A missing user object becomes None, as "O" cannot take a null pointer. The callback thus
        // gets two arguments in either case.
        call(event, "(OO)", userObject ? userObject : Py_None);
    }

private:
    // A dead instance or an attribute that is no longer a bound method calls nothing.
    template <class... Values>
    void call(Event& event, const char* format, Values... values) {
        if (!callable_.isValid()) return;
        PyRef wrapper = PyRef::steal(wrapEvent(&event));
        if (!wrapper) {
            Debug::printPythonError();
            return;
        }
        // The wrapper fills the first "O", so each format string passed to call must begin with
        // "(O" and then match the values in number, type and order. The argument tuple holds its
        // own reference, and the local one goes when this method returns.
        callable_.call(nullptr, nullptr, format, wrapper.get(), values...);
    }

    Python::CallableObject callable_;

    friend int visitListenerCallable(EventListener&, visitproc, void*);
};

// Shows Python's cycle collector the callable held by a listener. The cast gives null for a
// listener without a target or with one of another class, and 0 then lets the collector carry on;
// a non-zero result from visit is passed back, as the collector requires.
int visitListenerCallable(EventListener& listener, visitproc visit, void* arg) {
    auto* target = dynamic_cast<PythonListenerTarget*>(listener.getScriptTarget());
    return target ? target->callable_.traverse(visit, arg) : 0;
}

// The collector's clearing half: a listener whose callback refers back to that listener forms a
// cycle, and dropping the callback breaks it.
void dropListenerCallable(EventListener& listener) { listener.setScriptCallback(nullptr); }

std::unique_ptr<ListenerScriptTarget> makeTarget(void* object) {
    auto* callable = static_cast<PyObject*>(object);
    // A null or uncallable object yields no target rather than an error, so the script sees no
    // exception from this check.
    if (!callable || !PyCallable_Check(callable)) return nullptr;
    return std::make_unique<PythonListenerTarget>(callable);
}

// The numbers are the kinds scripts pass to the constructor, so they must keep their meaning. Kind
// 8 also needs a non-empty event name; without one it gives null, like an unknown number.
EventListener* createListener(int kind, const char* eventName) {
    switch (kind) {
        case 1: return EventListenerTouchAllAtOnce::create();
        case 2: return EventListenerTouchOneByOne::create();
        case 3: return EventListenerKeyboard::create();
        case 4: return EventListenerMouse::create();
        case 5: return EventListenerAcceleration::create({});
        case 6: return EventListenerFocus::create();
        case 7: return EventListenerController::create();
        case 8: return eventName && *eventName ? EventListenerCustom::create(eventName) : nullptr;
        case 9: return EventListenerGyro::create({});
        default: return nullptr;
    }
}

int initListener(PyObject* self, PyObject* args, PyObject* kwargs) {
    Python::warnIfInitialised(self);
    unsigned char kind = 0;
    PyObject* callback = nullptr;
    const char* eventName = "";
    if (!parseArgs(args, kwargs, "BO|s", {"", "", "eventName"}, &kind, &callback, &eventName)) {
        reportParseFailure("EventListener");
        // For Python 0 means that the constructor succeeded, so bad arguments leave an object with
        // no listener linked to it.
        return 0;
    }
    EventListener* listener = createListener(kind, eventName);
    // An unknown kind leaves listener null; the callback is then skipped, and linkCreated is still
    // called with the null.
    if (listener) listener->setScriptCallback(callback);
    return linkCreated(self, listener);
}

int initHotKeyListener(PyObject* self, PyObject* args, PyObject*) {
    Python::warnIfInitialised(self);
    PyObject* callback = nullptr;
    // Keyword arguments are not looked at, so the callback has to be passed by position.
    if (!PyArg_ParseTuple(args, "O", &callback)) {
        reportParseFailure("EventListenerHotKey");
        return 0;
    }
    EventListenerHotKey* listener = EventListenerHotKey::create();
    if (listener) listener->setScriptCallback(callback);
    return linkCreated(self, listener);
}

}  // namespace

void defineEventListenerTypes() {
    // Shared by the method tables of both types. The all-null entry marks the end and must stay
    // last.
    static const PyMethodDef enabledMethods[] = {
        L::def<"SetEnabled", [](EventListener& l, bool on) { l.setEnabled(on); }>(
            {"enabled",
             "Turns the listener on or off"}),
        L::def<"IsEnabled", [](EventListener& l) { return l.isEnabled(); }>({nullptr, "Whether the listener is on"}),
        {nullptr, nullptr, 0, nullptr},
    };
    PyMethodDef* listener = buildTable({}, {enabledMethods, baseSet()});
    defineType(CEventListenerType, "CEventListener", listener, initListener, true, true,
               "CEventListener(kind: int, callback: object, eventName: str = '')\n"
               "A listener: kind 3 keys (callback(event, pressed, code)), 4 the mouse (callback(event, kind, values): "
               "kind 1 press, 2 release, 3 move, 4 wheel; values [button, x, y], for the wheel [button, x, y, dx, dy]; "
               "button 0 left, 1 right, 2 middle, -1 none and the wheel; x, y window points with y up; a window "
               "opening under the pointer gives one move first), 8 the custom event eventName (callback(event, data), "
               "from DispatchCustomEvent). Kinds 1 and 2 (touches) and 6 (focus) are refused when added "
               "('EventDispatcher: invalid listener'), 7 (controllers) never calls back, and nothing here sends the "
               "events of 5 (acceleration) or 9 (gyroscope)");
    // Follows defineType, since it adds the visit and drop functions above to a type that is
    // already defined.
    collectHeldCallables<EventListener, visitListenerCallable, dropListenerCallable>(CEventListenerType);

    PyMethodDef* hotKey = buildTable(
        {
            H::def<"RegisterHotKey", [](EventListenerHotKey& l, std::string name, unsigned modifiers, unsigned code) {
                l.registerHotKey(name, modifiers, code);
            }>(
                {"name, modifiers, virtualKey",
                 "Registers a hot key the callback receives as (event, name, modifiers, virtualKey)"}),
            H::def<"UnregisterHotKey", [](EventListenerHotKey& l, std::string name) { l.unregisterHotKey(name); }>(
                {"name",
                 "Unregisters a hot key"}),
            H::def<"UnregisterAllHotKeys", [](EventListenerHotKey& l) { l.unregisterAllHotKeys(); }>(
                {nullptr,
                 "Unregisters every hot key"}),
        },
        {enabledMethods, baseSet()});
    defineType(CEventListenerHotKeyType, "CEventListenerHotKey", hotKey, initHotKeyListener, true, true,
               "CEventListenerHotKey(callback: object)\n"
               "A listener for system hot keys (RegisterHotKey); callback(event, name, modifiers, virtualKey)");
    collectHeldCallables<EventListener, visitListenerCallable, dropListenerCallable>(CEventListenerHotKeyType);
}

void installInputBindings() {
    // Guards the type definitions and the purge steps, which must not be added twice. The calls
    // after the block run each time, so a repeated call connects the view that is current by then.
    static bool typesDefined = false;
    if (!typesDefined) {
        typesDefined = true;
        defineTouchTypes();
        defineEventListenerTypes();
        // The script objects these hold go before the interpreter does.
        addDirectorPurgeStep(14, "IME candidate callable", [](bool) { Python::clearCandidateCallable(); });
        addDirectorPurgeStep(19, "window input managers", [](bool) {
            WndInputManager::destroyInstance();
            AppViewManager::destroyInstance();
        });
    }
    setListenerScriptTargetFactory(makeTarget);
    Python::installComponentScriptHost();
    installNodeTouchDelivery();
    registerProfileRecords();
    // Left to the end so that the target factory and the delivery to nodes are in place before the
    // view's input is connected.
    installInput(GLViewImpl::getInstance());
}

}  // namespace engine::bindings

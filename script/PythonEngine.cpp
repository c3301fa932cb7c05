/*
 * Carries engine events and callbacks into Python. sendEvent picks a sender by the event's kind,
 * and the sender finds the target object's Python wrapper and calls a fixed method name on it. The
 * executeCallback family instead receives the handler from its caller and goes through
 * callForFlag, which turns the script's answer into a bool. In both paths the result variable is
 * set to zero before the call.
 */
#include "script/PythonEngine.h"

#include "engine/base/Log.h"
#include "script/Call.h"

namespace engine::Python {
namespace {

// Created by the first getInstance call, without a lock. After destroyInstance, pointers obtained
// earlier are dead and the next getInstance makes a new engine.
PythonEngine* g_instance = nullptr;

PyObject* wrapperOf(Ref* object) { return object ? static_cast<PyObject*>(object->getPyObject()) : nullptr; }

// Calls the handler (empty name) or its method, reading a bool ("B") that starts false.
template <class... Values>
bool callForFlag(PyObject* handler, const std::string& method, const char* argFormat, Values... values) {
    // The "B" format stores an unsigned char, so the flag has that type and is compared with zero
    // afterwards; an answer of 2 counts as true.
    unsigned char flag = 0;
    if (method.empty()) callObject(handler, "B", &flag, argFormat, values...);
    else callMethod(handler, method.c_str(), "B", &flag, argFormat, values...);
    return flag != 0;
}

int sendNodeEvent(const NodeEventData* data) {
    // The result tells whether the event was well formed, not what the script did: 0 for a missing
    // pointer, otherwise 1, even for a node without a wrapper or an action outside the table.
    if (!data || !data->node || !data->action) return 0;
    PyObject* wrapper = wrapperOf(data->node);
    if (!wrapper || wrapper == Py_None) return 1;
    static const char* const kMethods[] = {"OnNodeEnter", "OnNodeExit", "OnNodeEnterTransitionDidFinish",
                                           "OnNodeExitTransitionDidStart", "OnNodeCleanup"};
    const int action = *data->action;
    // The action number is the index into kMethods, so 2 calls OnNodeEnterTransitionDidFinish. The
    // table's order has to follow the engine's action numbers, and the range test keeps other
    // numbers from reading past it.
    if (action >= 0 && action < 5) callMethod(wrapper, kMethods[action], nullptr, nullptr, "()");
    return 1;
}

int sendMenuEvent(const MenuEventData* data) {
    // sendEvent has already refused null data, so the item is what remains to be checked.
    if (!data->item) return 0;
    PyObject* wrapper = wrapperOf(data->item);
    int answer = 0;
    if (wrapper) callMethod(wrapper, "OnMenuClicked", "i", &answer, "(i)", data->item->getTag());
    return answer;
}

// Only the engine's back (7) and menu (18) keys reach the scripts.
int sendKeypadEvent(const KeypadEventData* data) {
    if (!data || !data->target) return 0;
    // Other keys return before the wrapper is looked up, with the same 0 as a target that has no
    // wrapper.
    if (data->keyCode != 7 && data->keyCode != 18) return 0;
    PyObject* wrapper = wrapperOf(data->target);
    int answer = 0;
    if (wrapper) callMethod(wrapper, "OnKeypad", "i", &answer, "(i)", data->keyCode);
    return answer;
}

int sendAccelerationEvent(const AccelerationEventData* data) {
    if (!data || !data->target || !data->acceleration) return 0;
    PyObject* wrapper = wrapperOf(data->target);
    int answer = 0;
    const Acceleration& a = *data->acceleration;
    if (wrapper) {
        // The script method receives four separate arguments in this order, the timestamp last.
        callMethod(wrapper, "OnAcceleration", "i", &answer, "(ffff)", a.x, a.y, a.z, a.timestamp);
    }
    return answer;
}

}  // namespace

PythonEngine* PythonEngine::getInstance() {
    if (!g_instance) g_instance = new PythonEngine;
    return g_instance;
}

void PythonEngine::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

int PythonEngine::sendEvent(const ScriptEvent* event) {
    if (!event || !event->data) return 0;
    // The data pointer carries no type of its own; the kind alone decides the cast, so a sender
    // has to pair each kind with its matching struct.
    switch (event->kind) {
        case kScriptEventNode: return sendNodeEvent(static_cast<const NodeEventData*>(event->data));
        case kScriptEventMenu: return sendMenuEvent(static_cast<const MenuEventData*>(event->data));
        case kScriptEventKeypad: return sendKeypadEvent(static_cast<const KeypadEventData*>(event->data));
        case kScriptEventAcceleration:
            return sendAccelerationEvent(static_cast<const AccelerationEventData*>(event->data));
        default: return 0;  // touch events arrive with the scene graph's touch types
    }
}

bool PythonEngine::executeCallback(PyObject* handler, const std::string& method) {
    return callForFlag(handler, method, "()");
}

bool PythonEngine::executeCallbackII(PyObject* handler, const std::string& method, int first, int second) {
    return callForFlag(handler, method, "(ii)", first, second);
}

bool PythonEngine::executeCallbackSS(PyObject* handler, const std::string& method, const std::string& first,
                                     const std::string& second) {
    // Only character pointers are passed on, without lengths, so a text containing a zero byte
    // ends there for the script.
    return callForFlag(handler, method, "(ss)", first.c_str(), second.c_str());
}

bool PythonEngine::executeCallbackS(PyObject* handler, const std::string& method, const std::string& text) {
    return callForFlag(handler, method, "(s)", text.c_str());
}

bool PythonEngine::executeCallFuncN(PyObject* handler, const std::string& method, Ref* node) {
    PyObject* wrapper = wrapperOf(node);
    // A null node and a node without a wrapper end alike: the handler is not called and the answer
    // is false.
    if (!wrapper) {
        logErrorDebug("Warning: executeCallFuncN has not node");
        return false;
    }
    return callForFlag(handler, method, "(O)", wrapper);
}

}  // namespace engine::Python

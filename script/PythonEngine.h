#pragma once
// The engine's script engine: turns engine events and call-function actions into method
// calls on the wrappers of the engine objects concerned. Game thread, interpreter lock held.
#include <string>

#include "engine/2d/Node.h"
#include "engine/base/Ref.h"
#include "script/PythonApi.h"

namespace engine::Python {

enum ScriptEventKind { kScriptEventNode = 0, kScriptEventMenu = 1, kScriptEventTouch = 2, kScriptEventTouches = 3,
                       kScriptEventKeypad = 4, kScriptEventAcceleration = 5 };

// Node events: 0 enter, 1 exit, 2 enter-transition finished, 3 exit-transition started, 4 cleanup.
struct NodeEventData {
    Ref* node;
    const int* action;
};
struct MenuEventData {
    Node* item;
};
struct KeypadEventData {
    int keyCode;
    Ref* target;
};
struct Acceleration {
    double x, y, z, timestamp;
};
struct AccelerationEventData {
    Ref* target;
    const Acceleration* acceleration;
};
struct ScriptEvent {
    int kind;
    void* data;
};

class PythonEngine {
public:
    static PythonEngine* getInstance();
    static void destroyInstance();

    int scriptKind() const { return 1; }
    int sendEvent(const ScriptEvent* event);

    // An empty method name calls the handler itself, otherwise that method of the handler.
    // Each answers the call's bool result, false when it failed.
    bool executeCallback(PyObject* handler, const std::string& method);
    bool executeCallbackII(PyObject* handler, const std::string& method, int first, int second);
    bool executeCallbackSS(PyObject* handler, const std::string& method, const std::string& first,
                           const std::string& second);
    bool executeCallbackS(PyObject* handler, const std::string& method, const std::string& text);
    // Calls with the node's wrapper; without one logs "Warning: executeCallFuncN has not node".
    bool executeCallFuncN(PyObject* handler, const std::string& method, Ref* node);

private:
    PythonEngine() = default;
};

}  // namespace engine::Python

#pragma once
// The scripts' controller delegate: a node whose controller listener forwards the controller
// events to methods of a weakly held script object ("OnConnectController",
// "OnDisconnectController" "(is)", "OnButtonDown", "OnButtonUp" "(isi)", "OnAxisEvent" "(isif)").
#include <map>

#include "engine/2d/Node.h"
#include "script/PythonApi.h"

namespace engine {

class EventListenerController;

class ControllerManager : public Node {
public:
    static ControllerManager* create();
    ~ControllerManager() override;

    // An object without weak references (None) clears the delegate.
    void setDelegate(PyObject* object);
    PyObject* getDelegate() const;

private:
    void removeListener();

    PyObject* delegate_ = nullptr;  // a weak reference
    EventListenerController* controllerListener_ = nullptr;
};

}  // namespace engine

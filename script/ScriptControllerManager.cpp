/*
 * Forwards controller events to a script object that is held only through a weak reference.
 * setDelegate swaps the target and registers a listener for it; each event then reaches
 * callDelegate, which looks the target up again and calls the matching method if there is one.
 * Replacing the delegate or destroying the node takes the old listener off the dispatcher.
 */
#include "script/ScriptControllerManager.h"

#include "engine/base/Log.h"
#include "engine/window/Controller.h"
#include "engine/window/InputDispatcher.h"
#include "script/Call.h"
#include "script/PyRef.h"

namespace engine {
namespace {

// Calls the delegate's method when it has one; errors are printed by the call helper.
template <class... Values>
void callDelegate(PyObject* weakDelegate, const char* method, const char* format, Values... values) {
    PyObject* delegate = Python::getWeakRefTarget(weakDelegate);
    if (!delegate || !PyObject_HasAttrString(delegate, method)) return;
    // Holds the target for the length of the call, since the script method may drop the last other
    // reference to its own object.
    Python::PyRef keep = Python::PyRef::borrow(delegate);
    Python::callMethod(delegate, method, nullptr, nullptr, format, values...);
}

}  // namespace

ControllerManager* ControllerManager::create() { return createNode<ControllerManager>(); }

ControllerManager::~ControllerManager() {
    // The listener goes first, because its handlers read delegate_ through a pointer into this
    // object.
    removeListener();
    Py_CLEAR(delegate_);
}

PyObject* ControllerManager::getDelegate() const { return Python::getWeakRefTarget(delegate_); }

void ControllerManager::removeListener() {
    if (!controllerListener_) return;
    EventDispatcher::getInstance()->removeEventListener(controllerListener_);
    // Gives back the reference that setDelegate took with retain.
    controllerListener_->release();
    controllerListener_ = nullptr;
}

void ControllerManager::setDelegate(PyObject* object) {
    Py_CLEAR(delegate_);
    removeListener();
    if (object && PyType_SUPPORTS_WEAKREFS(Py_TYPE(object))) delegate_ = PyWeakref_NewRef(object, nullptr);
    // Null, None and a failed weak reference all end here: no listener is registered and no Python
    // error stays pending.
    if (!delegate_) {
        PyErr_Clear();
        return;
    }
    controllerListener_ = EventListenerController::create();
    controllerListener_->retain();
    // The handlers capture the member's address, so they read the current weak reference at each
    // event and must not outlive this manager.
    PyObject* const* delegate = &delegate_;
    controllerListener_->onConnected = [delegate](Controller* c, Event*) {
        if (c) callDelegate(*delegate, "OnConnectController", "(is)", c->getDeviceId(), c->getDeviceName().c_str());
    };
    controllerListener_->onDisconnected = [delegate](Controller* c, Event*) {
        if (!c) return;
        logDebug("onDisconnectedController:%d", c->getDeviceId());
        callDelegate(*delegate, "OnDisconnectController", "(is)", c->getDeviceId(), c->getDeviceName().c_str());
    };
    controllerListener_->onKeyDown = [delegate](Controller* c, int key, Event*) {
        if (c) callDelegate(*delegate, "OnButtonDown", "(isi)", c->getDeviceId(), c->getDeviceName().c_str(), key);
    };
    controllerListener_->onKeyUp = [delegate](Controller* c, int key, Event*) {
        if (c) callDelegate(*delegate, "OnButtonUp", "(isi)", c->getDeviceId(), c->getDeviceName().c_str(), key);
    };
    controllerListener_->onAxisEvent = [delegate](Controller* c, int axis, Event*) {
        if (!c) return;
        const double value = c->getKeyStatus(axis).value;
        callDelegate(*delegate, "OnAxisEvent", "(isif)", c->getDeviceId(), c->getDeviceName().c_str(), axis, value);
    };
    EventDispatcher::getInstance()->addEventListenerWithFixedPriority(controllerListener_, 1);
}

}  // namespace engine

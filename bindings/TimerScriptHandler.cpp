/*
 * Runs a Python callable for the scheduler and takes the timer apart when it should end. Each
 * trigger finds the callable and the node's wrapper, makes the call and reads the answer as go on
 * or stop. Stopping cuts the link to the wrapper and leaves the scheduler, either of which may
 * drop the last reference, so those paths hold one of their own. A release asked for during the
 * call waits until the call is over.
 */
#include "bindings/TimerScriptHandler.h"

#include "bindings/HeldReference.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "script/PyRef.h"
#include "script/PythonError.h"
#include "script/RefObject.h"

namespace engine::bindings {

using Python::PyRef;

namespace {

// A raise ends the timer: the line after the exception's says so, naming what was called.
void reportStoppedByRaise(PyObject* function) {
    PyRef name = PyRef::steal(PyObject_GetAttrString(function, "__qualname__"));
    if (!name || !PyUnicode_Check(name.get())) name = PyRef::steal(PyObject_Repr(function));
    const char* text = name ? PyUnicode_AsUTF8(name.get()) : nullptr;
    if (!text) PyErr_Clear();
    logError("ERROR: CreatePyCommand: the timer of %s is stopped: its callable raised, and a timer whose callable "
             "raises is not called again",
             text ? text : "a callable");
}

}  // namespace

TimerScriptHandler::TimerScriptHandler(PyObject* callable, const std::string& methodName, Ref* target)
    : ScriptTimer(target, methodName) {
    if (methodName.empty()) {
        held_ = Py_NewRef(callable);
    } else {
        held_ = PyWeakref_NewRef(callable, nullptr);
        // An instance that allows no weak references leaves held_ null, and trigger then does
        // nothing. The error is cleared so that it does not surface in a later Python call.
        if (!held_) PyErr_Clear();
    }
}

TimerScriptHandler::TimerScriptHandler() : ScriptTimer(nullptr, "") {}

TimerScriptHandler::~TimerScriptHandler() {
    dropHeldReference(held_);
}

void TimerScriptHandler::dropHeld() { dropHeldReference(held_); }

// The pointer is borrowed: callers that run Python code must take their own reference first, as
// trigger does.
void* TimerScriptHandler::resolveCallable() const {
    if (!held_) return nullptr;
    if (methodName_.empty()) return held_;
    PyObject* object = PyWeakref_GetObject(held_);
    return object == Py_None ? nullptr : object;
}

void TimerScriptHandler::trigger(float dt) {
    if (!held_ || state_ == State::Cancelled) return;
    auto* callable = static_cast<PyObject*>(resolveCallable());
    auto* node = target_ ? static_cast<PyObject*>(target_->getPyObject()) : nullptr;
    if (!callable || !node) {
        cancel();
        return;
    }
    retain();  // the callback may release the timer
    inTrigger_ = true;
    PyRef function = methodName_.empty() ? PyRef::borrow(callable)
                                         : PyRef::steal(PyObject_GetAttrString(callable, methodName_.c_str()));
    bool again = false;
    bool raised = false;
    // The name must still lead to a bound method; if the attribute is gone or is now a plain
    // function, nothing is called and the timer is cancelled.
    if (function && (methodName_.empty() || PyMethod_Check(function.get()))) {
        PyRef result = PyRef::steal(PyObject_CallFunction(function.get(), "(Of)", node, static_cast<double>(dt)));
        if (result && PyLong_Check(result.get())) {
            // Only the low byte counts: True and 1 go on, -1 goes on as 255, and 256 stops as 0.
            again = (PyLong_AsUnsignedLongMask(result.get()) & 0xFF) != 0;
        } else if (result && PyFloat_Check(result.get())) {
            // The fraction is cut off, so 0.5 stops the timer and 1.5 goes on.
            again = static_cast<long>(PyFloat_AsDouble(result.get())) != 0;
        }
        raised = !result;
    }
    Debug::printPythonError();
    if (raised) reportStoppedByRaise(function.get());
    inTrigger_ = false;
    // A release asked for inside the callback wins over a true answer.
    if (!again || state_ == State::ReleaseRequested) cancel();
    release();
}

void TimerScriptHandler::cancel() {
    if (state_ == State::Cancelled) return;
    // Set before the steps below, so that a cancel reached from them returns at once.
    state_ = State::Cancelled;
    retain();
    unlinkWrapper();
    leaveScheduler();
    release();
}

void TimerScriptHandler::unlinkWrapper() {
    auto* wrapper = static_cast<Python::PyRefObject*>(getPyObject());
    if (!wrapper) return;
    // Both directions are cut before the release, which may destroy the timer. A second call finds
    // no wrapper and so cannot drop the reference twice.
    wrapper->ref = nullptr;
    setPyObject(nullptr);
    release();  // the wrapper's reference
}

void TimerScriptHandler::leaveScheduler() {
    if (!scheduler_) return;
    // The scheduler finds a timer by callable, method name and target. When the bound instance has
    // died there is no callable to search by, so the timer itself is named.
    if (void* callable = resolveCallable()) {
        scheduler_->unscheduleScriptFunc(callable, methodName_, target_);
    } else {
        scheduler_->unscheduleScriptHandler(target_, this);
    }
}

void TimerScriptHandler::releaseFromScript() {
    if (inTrigger_) {
        state_ = State::ReleaseRequested;
        return;
    }
    retain();
    unlinkWrapper();
    void* callable = resolveCallable();
    if (scheduler_ && callable && scheduler_->isScriptScheduled(callable, methodName_, target_)) {
        scheduler_->unscheduleScriptFunc(callable, methodName_, target_);
    }
    state_ = State::Cancelled;
    release();
}

void TimerScriptHandler::installOn(Scheduler* scheduler) {
    if (!scheduler) return;
    scheduler->setScriptTimerFactory([](void* callable, const std::string& name, Ref* target) -> ScriptTimer* {
        return new TimerScriptHandler(static_cast<PyObject*>(callable), name, target);
    });
}

}  // namespace engine::bindings

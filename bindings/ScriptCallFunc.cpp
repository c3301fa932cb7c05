/*
 * Runs a script callable on behalf of the engine's call action. fromCallable splits a bound method
 * into a weak owner and a name, resolve puts the two together again at each call, and the execute
 * methods differ only in the arguments they pass to callWith. None of them takes the interpreter
 * lock, so the caller must hold it.
 */
#include "bindings/ScriptCallFunc.h"

#include "bindings/HeldReference.h"
#include "script/Callable.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::bindings {

using Python::PyRef;

std::shared_ptr<ScriptCallFunc> ScriptCallFunc::fromCallable(PyObject* callable, PyObject* arguments) {
    if (!callable || !PyCallable_Check(callable)) return nullptr;
    auto call = std::make_shared<ScriptCallFunc>();
    PyObject* owner = nullptr;
    // A match also fills methodName_, and resolve later relies on that name being non-empty to
    // know that target_ is weak.
    if (Python::splitBoundMethod(callable, Python::BoundKinds::MethodsAndBuiltins, owner, call->methodName_)) {
        call->target_ = PyWeakref_NewRef(owner, nullptr);
        if (!call->target_) PyErr_Clear();  // no weak reference: the call stays empty
    } else {
        call->target_ = Py_NewRef(callable);
    }
    Py_XINCREF(arguments);
    call->arguments_ = arguments;
    return call;
}

ScriptCallFunc::~ScriptCallFunc() {
    // Actions may be released after the frame gave up the interpreter lock.
    dropHeldReference(target_);
    dropHeldReference(arguments_);
}

PyObject* ScriptCallFunc::resolve() const {
    if (!target_) return nullptr;
    if (methodName_.empty()) return Py_NewRef(target_);
    return Python::liveBoundMethod(target_, methodName_, Python::BoundKinds::MethodsAndBuiltins);
}

void ScriptCallFunc::callWith(PyObject* arguments) {
    PyRef function = PyRef::steal(resolve());
    if (!function) return;
    // PyObject_Call needs a tuple even when there is nothing to pass.
    PyRef empty = PyRef::steal(PyTuple_New(0));
    PyRef result = PyRef::steal(PyObject_Call(function.get(), arguments ? arguments : empty.get(), nullptr));
    Debug::printPythonError();
}

void ScriptCallFunc::execute() { callWith(arguments_); }

void ScriptCallFunc::executeWithNode(Ref* node) {
    executeWithArgument(node ? static_cast<PyObject*>(node->getPyObject()) : nullptr);
}

void ScriptCallFunc::executeWithArgument(PyObject* first) {
    const Py_ssize_t extra = arguments_ ? PyTuple_GET_SIZE(arguments_) : 0;
    PyRef arguments = PyRef::steal(PyTuple_New(1 + extra));
    if (!arguments) return;
    // SET_ITEM steals a reference, hence the new ones. With (5, 7) stored, the callable receives
    // (first, 5, 7).
    PyTuple_SET_ITEM(arguments.get(), 0, Py_NewRef(first ? first : Py_None));
    for (Py_ssize_t i = 0; i < extra; ++i) PyTuple_SET_ITEM(arguments.get(), i + 1, Py_NewRef(PyTuple_GET_ITEM(arguments_, i)));
    callWith(arguments.get());
}

}  // namespace engine::bindings

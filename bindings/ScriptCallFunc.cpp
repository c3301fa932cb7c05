#include "bindings/ScriptCallFunc.h"

#include "bindings/HeldReference.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::bindings {

using Python::PyRef;

std::shared_ptr<ScriptCallFunc> ScriptCallFunc::fromCallable(PyObject* callable, PyObject* arguments) {
    if (!callable || !PyCallable_Check(callable)) return nullptr;
    auto call = std::make_shared<ScriptCallFunc>();
    PyObject* owner = nullptr;
    if (PyMethod_Check(callable)) {
        owner = PyMethod_GET_SELF(callable);
        PyRef name = PyRef::steal(PyObject_GetAttrString(PyMethod_GET_FUNCTION(callable), "__name__"));
        if (name && PyUnicode_Check(name.get())) call->methodName_ = PyUnicode_AsUTF8(name.get());
    } else if (PyCFunction_Check(callable) && PyCFunction_GET_SELF(callable) &&
               !PyModule_Check(PyCFunction_GET_SELF(callable))) {
        owner = PyCFunction_GET_SELF(callable);
        call->methodName_ = reinterpret_cast<PyCFunctionObject*>(callable)->m_ml->ml_name;
    }
    if (owner && !call->methodName_.empty()) {
        call->target_ = PyWeakref_NewRef(owner, nullptr);
        if (!call->target_) PyErr_Clear();  // no weak reference: the call stays empty
    } else {
        call->methodName_.clear();
        Py_INCREF(callable);
        call->target_ = callable;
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
    PyObject* object = PyWeakref_GetObject(target_);
    return object && object != Py_None ? Py_NewRef(object) : nullptr;
}

void ScriptCallFunc::callWith(PyObject* arguments) {
    PyRef object = PyRef::steal(resolve());
    if (!object) return;
    PyRef empty = PyRef::steal(PyTuple_New(0));
    PyObject* callArguments = arguments ? arguments : empty.get();
    if (methodName_.empty()) {
        PyRef result = PyRef::steal(PyObject_Call(object.get(), callArguments, nullptr));
    } else {
        PyRef method = PyRef::steal(PyObject_GetAttrString(object.get(), methodName_.c_str()));
        if (method && (PyMethod_Check(method.get()) || PyCFunction_Check(method.get()))) {
            PyRef result = PyRef::steal(PyObject_Call(method.get(), callArguments, nullptr));
        }
    }
    Debug::printPythonError();
}

void ScriptCallFunc::execute() { callWith(arguments_); }

void ScriptCallFunc::executeWithNode(Ref* node) {
    PyObject* wrapper = node ? static_cast<PyObject*>(node->getPyObject()) : nullptr;
    const Py_ssize_t extra = arguments_ ? PyTuple_GET_SIZE(arguments_) : 0;
    PyRef arguments = PyRef::steal(PyTuple_New(1 + extra));
    if (!arguments) return;
    PyTuple_SET_ITEM(arguments.get(), 0, Py_NewRef(wrapper ? wrapper : Py_None));
    for (Py_ssize_t i = 0; i < extra; ++i) PyTuple_SET_ITEM(arguments.get(), i + 1, Py_NewRef(PyTuple_GET_ITEM(arguments_, i)));
    callWith(arguments.get());
}

}  // namespace engine::bindings

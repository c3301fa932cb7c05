#include "bindings/HeldTarget.h"

#include "bindings/HeldReference.h"

namespace engine::bindings {

using Python::PyRef;

HeldTarget::HeldTarget(PyObject* callable) {
    if (PyMethod_Check(callable)) {
        PyRef name = PyRef::steal(PyObject_GetAttrString(PyMethod_GET_FUNCTION(callable), "__name__"));
        if (name && PyUnicode_Check(name.get())) {
            holdMethod(PyMethod_GET_SELF(callable), PyUnicode_AsUTF8(name.get()));
            return;
        }
        PyErr_Clear();
    }
    target_ = Py_NewRef(callable);
}

HeldTarget::HeldTarget(PyObject* object, std::string method) { holdMethod(object, std::move(method)); }

void HeldTarget::holdMethod(PyObject* object, std::string method) {
    target_ = PyWeakref_NewRef(object, nullptr);
    if (!target_) PyErr_Clear();
    name_ = std::move(method);
}

HeldTarget::~HeldTarget() { dropHeldReference(target_); }

PyRef HeldTarget::callable() const {
    if (!target_) return PyRef();
    if (name_.empty()) return PyRef::borrow(target_);
    PyObject* object = PyWeakref_GetObject(target_);
    if (!object || object == Py_None) return PyRef();
    PyRef function = PyRef::steal(PyObject_GetAttrString(object, name_.c_str()));
    PyErr_Clear();
    return function && PyMethod_Check(function.get()) ? function : PyRef();
}

}  // namespace engine::bindings

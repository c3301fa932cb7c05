#include "bindings/HeldTarget.h"

#include "bindings/HeldReference.h"
#include "script/Callable.h"

namespace engine::bindings {

using Python::PyRef;

HeldTarget::HeldTarget(PyObject* callable) {
    PyObject* instance = nullptr;
    std::string name;
    if (Python::splitBoundMethod(callable, Python::BoundKinds::Methods, instance, name)) {
        holdMethod(instance, std::move(name));
        return;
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
    return PyRef::steal(Python::liveBoundMethod(target_, name_, Python::BoundKinds::Methods));
}

}  // namespace engine::bindings

/*
 * Holds one script callable in one of three forms and turns it back into something callable at
 * each call. set() picks the form and call() adds an optional text before callWith() rebuilds the
 * function and its arguments. A null target_ means the callback is off, weak_ marks target_ as a
 * weak reference, and a non-empty method_ means the function is looked up by name on the object.
 * These fields must change together, so set() and assignment both start from clear().
 */
#include "animsetnode/AnimSetCallback.h"

#include "script/Callable.h"
#include "script/HeldReference.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::extension {

namespace {
constexpr Py_ssize_t kMaxExtras = 10;
}

AnimSetCallback::AnimSetCallback(const AnimSetCallback& other) { *this = other; }

// The self check matters because clear() would otherwise drop the references before they are
// copied. The copy constructor also comes through here, relying on the null member defaults so
// that clear() has nothing to release.
AnimSetCallback& AnimSetCallback::operator=(const AnimSetCallback& other) {
    if (this == &other) return *this;
    clear();
    target_ = Py_XNewRef(other.target_);
    extras_ = Py_XNewRef(other.extras_);
    method_ = other.method_;
    weak_ = other.weak_;
    return *this;
}

AnimSetCallback::~AnimSetCallback() { clear(); }

// Sets end with their nodes, possibly outside any script call.
void AnimSetCallback::clear() {
    Python::dropHeldReference(target_);
    Python::dropHeldReference(extras_);
    method_.clear();
    weak_ = false;
}

void AnimSetCallback::set(PyObject* args) {
    clear();
    if (!args || !PyTuple_Check(args) || PyTuple_GET_SIZE(args) == 0) return;
    PyObject* callable = PyTuple_GET_ITEM(args, 0);
    if (!PyCallable_Check(callable)) return;
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    // Index 0 is the callable, so the slice end is one past the limit: a tuple of 15 items keeps
    // items 1 to 10, and a tuple of 3 keeps items 1 and 2.
    if (count >= 2) extras_ = PyTuple_GetSlice(args, 1, std::min(count, kMaxExtras + 1));
    PyObject* instance = nullptr;
    if (Python::splitBoundMethod(callable, Python::BoundKinds::Methods, instance, method_)) {
        // The weak reference keeps the callback from prolonging the instance's life. An instance
        // whose type does not support weak references leaves the callback off, with the Python
        // error cleared so it cannot surface in later script code.
        target_ = PyWeakref_NewRef(instance, nullptr);
        weak_ = target_ != nullptr;
        if (!target_) {
            PyErr_Clear();
            method_.clear();
        }
        return;
    }
    // A function of a built-in module has the module as its self, so it is excluded here and held
    // directly below. A method such as append of a list passes the test and is kept as the list
    // plus the name.
    if (PyCFunction_Check(callable) && PyCFunction_GET_SELF(callable) && !PyModule_Check(PyCFunction_GET_SELF(callable))) {
        target_ = Py_NewRef(PyCFunction_GET_SELF(callable));
        method_ = reinterpret_cast<PyCFunctionObject*>(callable)->m_ml->ml_name;
        return;
    }
    target_ = Py_NewRef(callable);
}

bool AnimSetCallback::call(const std::string& text) const {
    if (!target_) return false;
    // Empty text gives a null lead, so the script function receives the extras alone. Bytes that
    // are not valid UTF-8 become replacement characters instead of failing the call.
    Python::PyRef lead =
        Python::PyRef::steal(text.empty() ? nullptr : PyUnicode_DecodeUTF8(text.data(), text.size(), "replace"));
    return callWith(lead.get());
}

bool AnimSetCallback::callWith(PyObject* lead) const {
    if (!target_) return false;
    Python::PyRef function;
    // A dead instance counts as nothing called, hence false. From here on the result is true even
    // when the lookup or the call fails, since a target did exist.
    if (weak_) {
        function = Python::PyRef::steal(Python::liveBoundMethod(target_, method_, Python::BoundKinds::Methods));
        if (!function) {
            PyErr_Clear();
            return false;
        }
    } else if (!method_.empty()) {
        function = Python::PyRef::steal(PyObject_GetAttrString(target_, method_.c_str()));
    } else {
        function = Python::PyRef::steal(Py_NewRef(target_));
    }
    if (!function) {
        Debug::printPythonError();
        return true;
    }
    const Py_ssize_t extra = extras_ ? PyTuple_GET_SIZE(extras_) : 0;
    const Py_ssize_t first = lead ? 1 : 0;
    Python::PyRef args = Python::PyRef::steal(PyTuple_New(first + extra));
    if (!args) return true;
    // PyTuple_SET_ITEM takes over a reference, so borrowed values get a new one first. With a lead
    // and two extras the tuple has size 3 and the extras land at 1 and 2.
    if (lead) PyTuple_SET_ITEM(args.get(), 0, Py_NewRef(lead));
    for (Py_ssize_t i = 0; i < extra; ++i) PyTuple_SET_ITEM(args.get(), first + i, Py_NewRef(PyTuple_GET_ITEM(extras_, i)));
    Python::PyRef result = Python::PyRef::steal(PyObject_CallObject(function.get(), args.get()));
    if (!result) Debug::printPythonError();
    return true;
}

// For a bound method the collector is shown the weak reference object, not the instance, as this
// class does not own the instance.
int AnimSetCallback::traverse(visitproc visit, void* arg) const {
    Py_VISIT(target_);
    Py_VISIT(extras_);
    return 0;
}

}  // namespace engine::extension

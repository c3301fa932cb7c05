/*
 * Stores script callables so that engine objects can call them later without keeping script
 * instances alive. CallableObject::set takes a bound method apart into a weak reference to the
 * instance, the function and its name, and holds anything else strongly. callV puts the parts
 * together again: boundInstance checks that the instance lives and still answers a bound method,
 * then callWithInstance makes a temporary method for callObjectV. CallableObjectEx keeps just the
 * weak reference and looks up a method by name at each call. Destructors and calls test for a
 * running interpreter first.
 */
#include "script/Callable.h"

#include "script/Call.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::Python {
namespace {

bool isBound(PyObject* method, BoundKinds kinds) {
    return PyMethod_Check(method) || (kinds == BoundKinds::MethodsAndBuiltins && PyCFunction_Check(method));
}

// A call of the function with the instance in front of the built arguments.
int callWithInstance(PyObject* function, PyObject* instance, const char* resultFormat, void* out,
                     const char* argFormat, va_list args) {
    // The temporary method holds its own references to the function and the instance until the
    // call returns.
    PyRef method = PyRef::steal(PyMethod_New(function, instance));
    if (!method) {
        Debug::printPythonError();
        return -1;
    }
    return callObjectV(method.get(), resultFormat, out, argFormat, args);
}

}  // namespace

bool splitBoundMethod(PyObject* callable, BoundKinds kinds, PyObject*& instance, std::string& name) {
    if (PyMethod_Check(callable)) {
        // This name is what liveBoundMethod later looks up on the instance, so it is read from the
        // function itself.
        PyRef text = PyRef::steal(PyObject_GetAttrString(PyMethod_GET_FUNCTION(callable), "__name__"));
        if (!text || !PyUnicode_Check(text.get())) {
            PyErr_Clear();
            return false;
        }
        const char* utf8 = PyUnicode_AsUTF8(text.get());
        if (!utf8) PyErr_Clear();
        if (!utf8 || !*utf8) return false;  // without a name there is nothing to look up later
        instance = PyMethod_GET_SELF(callable);
        name = utf8;
        return true;
    }
    // For example, with MethodsAndBuiltins the method [].append splits into the list and "append",
    // while len has a module as its self and answers false.
    if (kinds != BoundKinds::MethodsAndBuiltins || !PyCFunction_Check(callable)) return false;
    PyObject* self = PyCFunction_GET_SELF(callable);
    const char* method = reinterpret_cast<PyCFunctionObject*>(callable)->m_ml->ml_name;
    if (!self || PyModule_Check(self) || !method || !*method) return false;
    instance = self;
    name = method;
    return true;
}

PyObject* liveBoundMethod(PyObject* weakInstance, const std::string& name, BoundKinds kinds) {
    // A strong reference spans the lookup, which can run script code that drops the last other
    // one.
    PyRef instance = PyRef::borrow(getWeakRefTarget(weakInstance));
    if (!instance) return nullptr;
    PyRef method = PyRef::steal(PyObject_GetAttrString(instance.get(), name.c_str()));
    if (!method) {
        PyErr_Clear();
        return nullptr;
    }
    return isBound(method.get(), kinds) ? method.release() : nullptr;
}

CallableObject::CallableObject(PyObject* object) { set(object); }

// A holder may end after the interpreter (a load's completion dropped at exit): what it held
// went with the interpreter, and releasing it then would abort the program.
CallableObject::~CallableObject() {
    if (!Py_IsInitialized()) return;
    Py_XDECREF(target_);
    Py_XDECREF(function_);
}

// Overwrites the pointers without releasing them, so they must hold nothing on entry: the
// constructor starts from null and reset clears them first.
void CallableObject::set(PyObject* object) {
    methodName_.clear();
    target_ = nullptr;
    function_ = nullptr;
    if (!object) return;
    PyObject* instance = nullptr;
    std::string name;
    if (splitBoundMethod(object, BoundKinds::Methods, instance, name)) {
        if (PyObject* weak = PyWeakref_NewRef(instance, nullptr)) {
            methodName_ = std::move(name);
            target_ = weak;
            function_ = Py_NewRef(PyMethod_GET_FUNCTION(object));
            return;
        }
        PyErr_Clear();  // an instance without weak references: the method is held as it is
    }
    target_ = Py_NewRef(object);
}

void CallableObject::reset(PyObject* object) {
    // The old target may be the only owner of the object passed in, as in reset(getTarget()), so
    // it is held until set has taken its own reference.
    PyRef keep = PyRef::borrow(object);
    Py_CLEAR(target_);
    Py_CLEAR(function_);
    set(object);
}

// The method found under the name only proves that the binding still exists. callV runs the stored
// function_, even if the name now answers another bound method.
PyObject* CallableObject::boundInstance() const {
    PyRef instance = PyRef::borrow(getWeakRefTarget(target_));
    PyRef method = PyRef::steal(liveBoundMethod(target_, methodName_, BoundKinds::Methods));
    return method && instance ? instance.release() : nullptr;
}

bool CallableObject::isValid() const {
    if (!target_) return false;
    // An empty name marks a target held strongly as the callable itself; otherwise target_ is a
    // weak reference.
    if (methodName_.empty()) return PyCallable_Check(target_) != 0;
    return static_cast<bool>(PyRef::steal(boundInstance()));
}

int CallableObject::callV(const char* resultFormat, void* out, const char* argFormat, va_list args) {
    if (!target_ || !Py_IsInitialized()) return -1;
    if (methodName_.empty()) {
        return PyCallable_Check(target_) ? callObjectV(target_, resultFormat, out, argFormat, args) : -1;
    }
    PyRef instance = PyRef::steal(boundInstance());
    if (!instance) return -1;
    // The called script may reset this holder, which would release function_ in mid-call, so the
    // call has a reference of its own.
    PyRef function = PyRef::borrow(function_);
    return callWithInstance(function.get(), instance.get(), resultFormat, out, argFormat, args);
}

int CallableObject::call(const char* resultFormat, void* out, const char* argFormat, ...) {
    va_list args;
    va_start(args, argFormat);
    const int answer = callV(resultFormat, out, argFormat, args);
    va_end(args);
    return answer;
}

CallableObjectEx::CallableObjectEx(PyObject* object) { reset(object); }

CallableObjectEx::~CallableObjectEx() {
    if (Py_IsInitialized()) Py_XDECREF(target_);
}

void CallableObjectEx::reset(PyObject* object) {
    if (!object) {
        Py_CLEAR(target_);
        return;
    }
    // The object is not null here, so a dead referent (null) never counts as the same object and
    // is replaced.
    if (target_ && getWeakRefTarget(target_) == object) return;
    PyRef keep = PyRef::borrow(object);
    Py_CLEAR(target_);
    target_ = PyWeakref_NewRef(object, nullptr);
    if (!target_) Debug::printPythonError();
}

bool CallableObjectEx::isValid() const { return getWeakRefTarget(target_) != nullptr; }

int CallableObjectEx::call(const char* method, const char* resultFormat, void* out, const char* argFormat, ...) {
    if (!Py_IsInitialized()) return -1;
    PyRef object = PyRef::borrow(getWeakRefTarget(target_));
    if (!object) return -1;
    va_list args;
    va_start(args, argFormat);
    const int answer = callMethodV(object.get(), method, resultFormat, out, argFormat, args);
    va_end(args);
    return answer;
}

// A null callable empties an existing holder but does not delete it; on first use it creates an
// empty one.
void assignCallable(CallableObject*& holder, PyObject* callable) {
    if (holder) holder->reset(callable);
    else holder = new CallableObject(callable);
}

}  // namespace engine::Python

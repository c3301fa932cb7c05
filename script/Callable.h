#pragma once
// Holders of Python callables kept by engine objects (timers, listeners, completion and
// network callbacks). A bound method is kept as a weak reference to its instance and a strong
// reference to its function, so holding a callback never keeps a script object alive; once
// the instance is gone the holder is quietly invalid. Game thread, interpreter lock held.
#include <cstdarg>
#include <string>

#include "script/PythonApi.h"

namespace engine::Python {

// Which callables are split into an instance and a method name to hold the instance weakly:
// Python bound methods only, or also built-in methods bound to an object other than a module.
enum class BoundKinds { Methods, MethodsAndBuiltins };

// A bound method's instance (borrowed) and non-empty name; false for any other callable.
bool splitBoundMethod(PyObject* callable, BoundKinds kinds, PyObject*& instance, std::string& name);
// What the name answers on the weakly referenced instance while it is a bound method of the
// given kinds (new reference); null once the instance is gone or the name answers nothing bound.
PyObject* liveBoundMethod(PyObject* weakInstance, const std::string& name, BoundKinds kinds);

class CallableObject {
public:
    explicit CallableObject(PyObject* object = nullptr);
    CallableObject(const CallableObject&) = delete;
    CallableObject& operator=(const CallableObject&) = delete;
    virtual ~CallableObject();

    // 0 on success; -1 when the target cannot be called (silently, also once the interpreter has
    // ended) or the call failed (printed).
    virtual int call(const char* resultFormat, void* out, const char* argFormat, ...);
    // Valid: a callable, or a live instance that still answers a bound method under the name.
    virtual bool isValid() const;
    virtual void reset(PyObject* object);
    // The callable, or the weak reference to a bound method's instance.
    virtual PyObject* getTarget() const { return target_; }
    virtual const std::string& getMethodName() const { return methodName_; }

    int callV(const char* resultFormat, void* out, const char* argFormat, va_list args);
    // The cycle collector's view of the references held.
    int traverse(visitproc visit, void* arg) const {
        Py_VISIT(target_);
        Py_VISIT(function_);
        return 0;
    }

private:
    void set(PyObject* object);
    // The live instance, if it still has a bound method under the name (new reference).
    PyObject* boundInstance() const;

    PyObject* target_ = nullptr;
    PyObject* function_ = nullptr;  // a bound method's function
    std::string methodName_;
};

// Calls named methods of one weakly held object.
class CallableObjectEx {
public:
    explicit CallableObjectEx(PyObject* object = nullptr);
    CallableObjectEx(const CallableObjectEx&) = delete;
    CallableObjectEx& operator=(const CallableObjectEx&) = delete;
    virtual ~CallableObjectEx();

    // -1 without a live object or interpreter; a missing method prints the error and answers -1.
    virtual int call(const char* method, const char* resultFormat, void* out, const char* argFormat, ...);
    virtual bool isValid() const;
    // Null drops the object; the same object changes nothing.
    virtual void reset(PyObject* object);
    virtual PyObject* getTarget() const { return target_; }

private:
    PyObject* target_ = nullptr;  // a weak reference
};

// Stores the callable in an engine object's holder, creating it on first use.
void assignCallable(CallableObject*& holder, PyObject* callable);

}  // namespace engine::Python

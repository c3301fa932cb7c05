/*
 * Calls Python from C++ and converts the answer. The call functions look up their target, build an
 * argument tuple and meet in callObjectV, whose result goes to convertResult; getModuleAttr joins
 * at that last step. The answer is 0 on success and -1 otherwise, and Python errors are printed or
 * cleared here, not left pending for the caller. The calling thread must hold the interpreter
 * lock.
 */
#include "script/Call.h"

#include "engine/base/Log.h"
#include "script/PyRef.h"
#include "script/PythonError.h"

namespace engine::Python {
namespace {

// The argument tuple of a format: "()" and a null format give an empty tuple, a single value
// becomes a one-item tuple.
PyRef buildArguments(const char* format, va_list args) {
    // An empty format must be caught here: Py_VaBuildValue would answer None for it, and the
    // callable would receive that as an argument.
    if (!format || !*format) return PyRef::steal(PyTuple_New(0));
    PyRef built = PyRef::steal(Py_VaBuildValue(format, args));
    // The formats "ii" and "(ii)" both give two arguments. A tuple passed with "O" is spread as
    // the argument list; "(O)" passes it as one argument.
    if (!built || PyTuple_Check(built.get())) return built;
    return PyRef::steal(PyTuple_Pack(1, built.get()));
}

}  // namespace

int convertResult(PyObject* result, const char* resultFormat, void* out) {
    if (!result) {
        Debug::printPythonError();
        return -1;
    }
    // Takes over the reference to result, so each return below drops it unless it is released.
    PyRef owned = PyRef::steal(result);
    // A null out means the caller wants only to know whether the call succeeded, so None is fine
    // in this case.
    if (!out) return 0;
    // When a value was asked for, None counts as no answer: -1, with nothing printed and out
    // untouched.
    if (result == Py_None) return -1;
    if (!PyArg_Parse(result, resultFormat, out)) {
        Debug::printPythonError();
        return -1;
    }
    // PyArg_Parse stores a borrowed pointer for "O". Giving up the reference here keeps the object
    // alive, and the caller has to drop it later.
    if (resultFormat[0] == 'O' && resultFormat[1] == '\0') owned.release();  // the caller's reference now
    return 0;
}

int callObjectV(PyObject* callable, const char* resultFormat, void* out, const char* argFormat, va_list args) {
    PyRef arguments = buildArguments(argFormat, args);
    if (!arguments) {
        Debug::printPythonError();
        return -1;
    }
    return convertResult(PyObject_Call(callable, arguments.get(), nullptr), resultFormat, out);
}

int callObject(PyObject* callable, const char* resultFormat, void* out, const char* argFormat, ...) {
    va_list args;
    va_start(args, argFormat);
    const int answer = callObjectV(callable, resultFormat, out, argFormat, args);
    va_end(args);
    return answer;
}

int callMethodV(PyObject* object, const char* method, const char* resultFormat, void* out, const char* argFormat,
                va_list args) {
    // Unlike callMethod, a missing method is printed as an error here.
    PyRef function = PyRef::steal(PyObject_GetAttrString(object, method));
    if (!function) {
        Debug::printPythonError();
        return -1;
    }
    return callObjectV(function.get(), resultFormat, out, argFormat, args);
}

int callMethod(PyObject* object, const char* method, const char* resultFormat, void* out, const char* argFormat,
               ...) {
    if (!object) return -1;
    // One lookup serves the check and the call; a missing method is quiet here.
    PyRef function = PyRef::steal(PyObject_GetAttrString(object, method));
    if (!function) {
        PyErr_Clear();
        return -1;
    }
    // Started after the lookup, so the early returns above have no va_end to match.
    va_list args;
    va_start(args, argFormat);
    const int answer = callObjectV(function.get(), resultFormat, out, argFormat, args);
    va_end(args);
    return answer;
}

int callModuleFunction(const char* module, const char* function, const char* resultFormat, void* out,
                       const char* argFormat, ...) {
    PyRef imported = PyRef::steal(PyImport_ImportModule(module));
    if (!imported) {
        logError("Can't load %s", module);
        Debug::printPythonError();
        return -1;
    }
    PyRef callable = PyRef::steal(PyObject_GetAttrString(imported.get(), function));
    if (!callable) {
        logError("Can't get %s.%s", module, function);
        Debug::printPythonError();
        return -1;
    }
    va_list args;
    va_start(args, argFormat);
    const int answer = callObjectV(callable.get(), resultFormat, out, argFormat, args);
    va_end(args);
    return answer;
}

int getModuleAttr(const char* module, const char* attribute, const char* resultFormat, void* out) {
    PyRef imported = PyRef::steal(PyImport_ImportModule(module));
    if (!imported) {
        // The Python error is dropped and only the log line remains, whereas callModuleFunction
        // prints the error too.
        PyErr_Clear();
        logError("Can't load %s", module);
        return -1;
    }
    PyObject* value = PyObject_GetAttrString(imported.get(), attribute);
    if (!value) {
        PyErr_Clear();
        logError("Can't get %s.%s", module, attribute);
        return -1;
    }
    // The new reference in value passes to convertResult, so it is not dropped here. An attribute
    // that is None gives -1 if out is set.
    return convertResult(value, resultFormat, out);
}

PyObject* resolveWeakRef(PyObject* object) {
    if (!object) return nullptr;
    if (PyWeakref_CheckRef(object) || PyWeakref_CheckProxy(object)) {
        PyObject* referent = PyWeakref_GET_OBJECT(object);
        // The referent is borrowed, and a dead one shows up as None. A caller that keeps it while
        // Python code runs needs its own reference.
        return referent == Py_None ? nullptr : referent;
    }
    return object;
}

PyObject* getWeakRefTarget(PyObject* weakRef) {
    // Anything but a weak reference or proxy gives null here, where resolveWeakRef would return
    // the object itself.
    if (!weakRef || !PyWeakref_Check(weakRef)) return nullptr;
    PyObject* referent = PyWeakref_GET_OBJECT(weakRef);
    return referent == Py_None ? nullptr : referent;
}

}  // namespace engine::Python

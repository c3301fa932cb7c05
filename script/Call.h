#pragma once
// Calls into Python with an argument format (Py_BuildValue's) and a result format
// (PyArg_Parse's, one out pointer). Game thread, interpreter lock held. 0 on success, -1 on
// failure with the Python error printed (Debug::printPythonError).
//
// Result conversion: a raised call is printed (-1); a null out pointer drops the result (0);
// None counts as failure (-1, nothing printed); otherwise the result is parsed into *out.
// With the format "O" the caller receives the result's reference and must drop it; with any
// other format the result is dropped, so pointer formats ("s" ...) must not be used.
#include <cstdarg>

#include "script/PythonApi.h"

namespace engine::Python {

int convertResult(PyObject* result, const char* resultFormat, void* out);

int callObject(PyObject* callable, const char* resultFormat, void* out, const char* argFormat, ...);
int callObjectV(PyObject* callable, const char* resultFormat, void* out, const char* argFormat, va_list args);
// Object not null: a missing method prints the AttributeError and answers -1.
int callMethodV(PyObject* object, const char* method, const char* resultFormat, void* out, const char* argFormat,
                va_list args);
// -1 for a null object or a missing method (nothing printed).
int callMethod(PyObject* object, const char* method, const char* resultFormat, void* out, const char* argFormat, ...);
// Logs "Can't load %s" or "Can't get %s.%s" and prints the Python error when the module or
// the function is missing.
int callModuleFunction(const char* module, const char* function, const char* resultFormat, void* out,
                       const char* argFormat, ...);
// Converts a module attribute like a result; logs "Can't load %s" / "Can't get %s.%s" without
// printing a Python error.
int getModuleAttr(const char* module, const char* attribute, const char* resultFormat, void* out);

// The referent of a weak reference or proxy (null when it is gone); any other object as it is.
PyObject* resolveWeakRef(PyObject* object);
// The referent of a weak reference, null for null or a dead referent.
PyObject* getWeakRefTarget(PyObject* weakRef);

}  // namespace engine::Python

#pragma once
// C_object: the home of the engine's wrapper types. Its types are added in one fixed order;
// each subsystem registers its types for their places in that order before the module is
// created, and a place whose subsystem is not built stays empty.
#include "script/PythonApi.h"

namespace engine::Python {

// Fills the place of the type's name (its tp_name) in the order. False, with a log line, for
// a name that has no place there.
bool registerObjectType(PyTypeObject* type);

// The type registered under the name, null when its subsystem has not registered it.
PyTypeObject* registeredObjectType(const char* name);

// Readies the type and adds it to the module under its name; false with the error set when
// either fails (a type that cannot be readied is left out). Serves PyInit_C_object and the start-up steps that add types later.
bool addTypeToModule(PyObject* module, PyTypeObject* type);

// The registration order of C_object's own types.
extern const char* const kObjectTypeOrder[];
extern const int kObjectTypeCount;

}  // namespace engine::Python

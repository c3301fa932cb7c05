#pragma once
// The 3D script types that C_extend's initialiser adds to C_object, in that initialiser's
// order. Each subsystem registers its types for their places; start-up adds the registered
// ones to C_object after the module is made (and C_extend's initialiser will run the same).
#include "script/PythonApi.h"

namespace engine::Python {

extern const char* const kExtendObjectTypeOrder[];
extern const int kExtendObjectTypeCount;

// Fills the place of the type's name; false, with a log line, for a name without a place.
bool registerExtendObjectType(PyTypeObject* type);
// Readies each registered type and adds it to the module in order; a type that cannot be
// readied is left out (its error printed).
void addExtendObjectTypes(PyObject* objectModule);

}  // namespace engine::Python

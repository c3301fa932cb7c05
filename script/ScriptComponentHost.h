#pragma once
// The script side of components: handler targets held weakly or strongly, handler calls with
// "(OO)" (component wrapper, argument) and the component script event (kind 8).
#include "script/PythonApi.h"

namespace engine::Python {

// The wrapper types of plain and profile components (made by their bindings); a component
// without a wrapper and without a type is passed as None.
void setComponentWrapperTypes(PyTypeObject* plain, PyTypeObject* profile);
void installComponentScriptHost();

}  // namespace engine::Python

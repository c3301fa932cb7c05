#pragma once
// The script side of components: handler targets held weakly or strongly, handler calls with
// "(OO)" (component wrapper, argument) and the component script event (kind 8).
#include "engine/2d/Component.h"
#include "script/PythonApi.h"

namespace engine::Python {

// The wrapper type of a component's class (given by the bindings); until one is given a
// component without a wrapper is passed as None.
using ComponentWrapperType = PyTypeObject* (*)(Component& component);
void setComponentWrapperType(ComponentWrapperType typeOf);
void installComponentScriptHost();

}  // namespace engine::Python

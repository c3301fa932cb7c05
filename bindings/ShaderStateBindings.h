#pragma once
// CShaderState: the script type of a shader program state; uniform setters post render tasks.
#include <Python.h>

namespace engine::bindings {

extern PyTypeObject CShaderStateType;
void defineShaderStateType();

}  // namespace engine::bindings

#pragma once
// CMaterialObj2D: the script type of a 2D material.
#include <Python.h>

namespace engine::bindings {

extern PyTypeObject CMaterialObj2DType;
void defineMaterialObj2DType();

}  // namespace engine::bindings

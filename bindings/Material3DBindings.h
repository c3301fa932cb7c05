#pragma once
// CMaterialObj: the script type of a 3D material; C_extend's initialiser places it in C_object.
#include <Python.h>

namespace engine::bindings {

extern PyTypeObject CMaterialObjType;
void defineMaterialObjType();

}  // namespace engine::bindings

#pragma once
// CSprite3D: the script type of 3D sprites; C_extend's initialiser places it in C_object. Its
// own methods come before the Node set.
#include <functional>

#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CSprite3DType;

void defineSprite3DType();
// The Sprite3D methods every 3D sprite type carries after its own, before the Node set.
const PyMethodDef* sprite3DSet();

// A script callable called with (code, param): nothing once a bound method's instance is gone.
std::function<void(int)> codeCallback(PyObject* callback, PyObject* param);

}  // namespace engine::bindings

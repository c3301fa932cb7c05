#pragma once
// Dropping a script reference held by an engine object, from wherever the object ends: the
// interpreter lock is taken for it, and nothing is done once the interpreter has finished.
#include "script/PythonApi.h"

namespace engine::Python {

inline void dropHeldReference(PyObject*& object) {
    if (!object) return;
    if (Py_IsInitialized()) {
        PyGILState_STATE state = PyGILState_Ensure();
        Py_DECREF(object);
        PyGILState_Release(state);
    }
    object = nullptr;
}

}  // namespace engine::Python

#pragma once
// The interpreter's C API, always with Py_ssize_t lengths.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

// Method tables hold every function as PyCFunction; the flags tell the interpreter its real
// signature (keyword-taking functions have a third parameter).
template <class Function>
PyCFunction asMethod(Function function) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// A static type object with every slot empty, to be filled in before PyType_Ready.
inline PyTypeObject blankTypeObject(const char* name, Py_ssize_t basicSize) {
    PyTypeObject type{};
    Py_SET_REFCNT(reinterpret_cast<PyObject*>(&type), 1);
    type.tp_name = name;
    type.tp_basicsize = basicSize;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    return type;
}

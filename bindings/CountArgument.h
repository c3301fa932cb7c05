#pragma once
// A whole number that counts or sizes something, taken as "O" and held to 0 to a limit. "I"
// would take -1 as 4294967295, and a count that large loops, allocates or divides past what the
// call can take.
#include "script/PythonApi.h"

namespace engine::bindings {

// 0 to max into out, else false with the error set (a ValueError when out of range).
inline bool countArgument(PyObject* object, const char* name, long max, unsigned& out) {
    const long value = PyLong_AsLong(object);
    if (value == -1 && PyErr_Occurred()) return false;
    if (value < 0 || value > max) {
        PyErr_Format(PyExc_ValueError, "%s must be 0 to %ld, not %ld", name, max, value);
        return false;
    }
    out = static_cast<unsigned>(value);
    return true;
}

}  // namespace engine::bindings

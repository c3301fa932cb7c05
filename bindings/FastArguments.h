#pragma once
// The common road of argument parsing, beside the interpreter's parser: positional arguments
// of the built-in number and text types, converted exactly as the interpreter's parser
// converts them ("f", "i", "I", "l", "B", "s", "O"). Whatever it does not take (keywords, other
// types or format units, a wrong count, a value out of range) answers false, and the caller
// parses with the interpreter's parser, which then gives the same values or its own error.
#include "script/PythonApi.h"

namespace engine::bindings {

// outs: one pointer per format unit, of the type the interpreter's parser writes for it.
// Optional units not given keep their values.
bool parsePositionalFast(PyObject* const* items, Py_ssize_t count, const char* format, void* const* outs);

}  // namespace engine::bindings

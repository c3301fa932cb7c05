#pragma once
// The C_marshal text form: one value per text, brackets for containers, every item followed
// by ',', backslash escapes for special values and punctuation inside strings.
#include <cstddef>
#include <string>
#include <string_view>

#include "script/PythonApi.h"

namespace engine::Python {

// Nesting allowed to both writer and reader; the top-level value is level 1.
constexpr int kMarshalMaxDepth = 5000;
// Longest scalar token the reader accepts.
constexpr size_t kMarshalMaxToken = 1048575;

enum MarshalWriteError { kMarshalWriteOk = 0, kMarshalUnmarshallable = 1, kMarshalTooDeep = 2 };

// Appends the text of the value; answers the error code. Unmarshallable parts are written as
// "?" and the rest goes on.
int marshalWriteObject(PyObject* value, std::string& out);

// Reads one value from the text (new reference), or null with a Python error set. `consumed`
// tells how many bytes the value took.
PyObject* marshalReadTop(std::string_view source, size_t& consumed);

}  // namespace engine::Python

#pragma once
// Argument and result conversions the network modules share: text arguments take str
// (UTF-8, surrogates escaped back to their bytes) or any bytes-like object; text results keep
// every byte (UTF-8 with surrogateescape).
#include <string>

#include "script/PythonApi.h"

namespace engine::net {

// "O&" converter into a std::string.
int bytesArgument(PyObject* object, void* out);
PyObject* textResult(const std::string& bytes);
PyObject* bytesResult(const std::string& bytes);
// A parse failure of a method that does not raise: the error is printed, None returned.
PyObject* printedParseFailure();

}  // namespace engine::net

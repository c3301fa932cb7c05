#pragma once
// Printing the pending Python exception: the standard handler after a failed call into Python.
#include <string>

#include "script/PythonApi.h"

namespace engine::Debug {

// Fetches and clears the pending exception and prints it with a time stamp and its traceback
// to the engine log, the error-log file and the scripts' error callback (which, in its
// traceback mode, receives the traceback object). Nothing pending: nothing printed.
void printPythonError();

// Appends "File '<file>', line <n> ,in '<function>'\n" for each entry, outermost first.
void formatTraceback(PyObject* traceback, std::string& text);

}  // namespace engine::Debug

#pragma once
// The C_wwise functions that call the running sound engine, their log lines and callbacks.
#include <vector>

#include "script/PythonApi.h"

namespace engine::bindings {

// "I" results: negative answers reach the script as unsigned values.
PyObject* wwiseResult(int value);
// Prints the parser's error after the function's error name and the script line of the call
// ("<name>, called at File ..., line n ,in ...: <class 'TypeError'>: ...") and answers -1.
PyObject* wwiseParseFailure(const char* errorName);
// SoundEngine_LoadBank's body: the bank id, or -1.
PyObject* wwiseLoadBank(const char* name);
// Drops every held callback (the purge, before the interpreter may restart).
void dropWwiseCallbacks();
// The method entries (no terminator).
const std::vector<PyMethodDef>& wwiseCallDefs();

}  // namespace engine::bindings

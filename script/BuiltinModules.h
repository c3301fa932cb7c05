#pragma once
// Creating the built-in modules at their place in the start-up order.
#include "script/PythonApi.h"

namespace engine::Python {

using ModuleInitialiser = PyObject* (*)();

// Runs the module's initialiser and puts the module into sys.modules under its name. A failed
// call of one of its functions names the function ("SaveUserData: argument 2 must be str, not
// int"), as a method's does. Answers the module (borrowed; sys.modules holds it) or null with
// the error printed.
PyObject* installModule(const char* name, ModuleInitialiser initialiser);

// Imports one of the interpreter's own modules ("select", "datetime", "ujson" ...); a failed
// import is printed. Answers whether it was imported.
bool importInterpreterModule(const char* name);

// Registers the function (no arguments) with atexit: it runs at the start of this
// interpreter's finalisation, a restart's too, while the interpreter can still take what a
// module holds in the engine's keeping. Answers whether it was registered.
bool releaseAtInterpreterEnd(PyMethodDef& release);

}  // namespace engine::Python

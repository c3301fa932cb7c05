#pragma once
// Initialisers of the script host's built-in modules. Each creates its module (null with the
// error printed or set when it cannot); installModule (BuiltinModules.h) puts it into
// sys.modules at its place in the start-up order.
#include "script/PythonApi.h"

PyObject* PyInit_C_marshal();
PyObject* PyInit_C_debug();
PyObject* PyInit_C_object();
PyObject* PyInit_C_slot();

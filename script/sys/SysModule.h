#pragma once
// C_sys: the scripts' window on the engine and the machine. Created once at start-up.
#include "script/PythonApi.h"

PyObject* PyInit_C_sys();

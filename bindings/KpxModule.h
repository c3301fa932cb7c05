#pragma once
// C_kpx: the network accelerator for the scripts; its callbacks come back on the game thread.
#include "script/PythonApi.h"

PyObject* PyInit_C_kpx();

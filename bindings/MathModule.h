#pragma once
// C_math: CRegionQuadtree (the module's functions and matrix types join it with their own types).
#include "script/PythonApi.h"

PyObject* PyInit_C_math();

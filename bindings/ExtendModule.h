#pragma once
// C_extend: the 3D side's module functions. Its 3D types go into C_object in their own start-up
// step; the module holds the render-thread frame-buffer jobs.
#include "script/PythonApi.h"

PyObject* PyInit_C_extend();

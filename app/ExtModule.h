#pragma once
// C_ext: the render-window embedding module. It drives the director's view from the scripts:
// show, resize, feed mouse input, run single frames, read the rendered pixels back, and fetch
// the command line.
#include "script/PythonApi.h"

PyObject* PyInit_C_ext();

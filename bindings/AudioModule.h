#pragma once
// C_audio: the sound-effect and music engine as the one type CAudioEngine.
#include "script/PythonApi.h"

PyObject* PyInit_C_audio();

#pragma once
// C_wwise: the sound-engine wrapper's type CWwiseEngine and the "SoundEngine_" functions.
#include "script/PythonApi.h"

PyObject* PyInit_Wwise();

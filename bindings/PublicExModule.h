#pragma once
// C_publicEx: the driving actions (CActionCubic, CActionCall) and the update handlers
// (CUpdateColor ... CUpdateZOrder) of tweens made by scripts, and the rectangle packer CRectsPak.
#include "script/PythonApi.h"

PyObject* PyInit_C_publicEx();

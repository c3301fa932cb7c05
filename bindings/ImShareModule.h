#pragma once
// C_imshare: the messaging share library for the scripts, one to one (module functions for
// the agent, the shared store and the companion programs; CIMShare, one message).
#include "script/PythonApi.h"

PyObject* PyInit_C_imshare();

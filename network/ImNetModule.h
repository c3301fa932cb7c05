#pragma once
// The script module C_imnet and its type CNet (the IM-platform link).
#include "script/PythonApi.h"

namespace engine::net {

PyObject* PyInit_C_imnet();

}  // namespace engine::net

#pragma once
// The script module C_znet: the library's settings and callbacks, the 31 configuration keys
// and the type CZNetSocket, one object per server connection.
#include "script/PythonApi.h"

namespace ZNet {

PyObject* PyInit_C_znet();

}  // namespace ZNet

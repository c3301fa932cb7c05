#pragma once
// The script module C_net: the types CNetClient and CServerCommand, and Ping, GetPingResult
// and SetUseDestory.
#include "script/PythonApi.h"

namespace engine::net {

PyObject* PyInit_C_net();
// The engine client of a CNetClient script object (or of a subtype), else null.
class CNetClient;
CNetClient* netClientOf(PyObject* object);
// The use-destroy flag: clients made while it is set keep their bound OnServerCmd.
bool isUseDestroy();

}  // namespace engine::net

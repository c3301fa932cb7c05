#pragma once
// CModEx: the script type of the mod extension, in C_publicEx.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CModExType;

// Readies the type and adds it to C_publicEx; the 3D types' set-up runs it.
void addCModExToPublicEx();

}  // namespace engine::bindings

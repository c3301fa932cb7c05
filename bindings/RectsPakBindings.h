#pragma once
// CRectsPak: the rectangle packer for scripts (sheet layouts), a type of C_publicEx.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CRectsPakType;

void defineRectsPakType();

}  // namespace engine::bindings

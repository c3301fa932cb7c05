#pragma once
// CTColorManager: the scripts' handle on the colour-table manager.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CTColorManagerType;

void defineTColorManagerType();

}  // namespace engine::bindings

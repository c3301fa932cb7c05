#pragma once
// CUTF8String: text edited by displayed characters.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CUTF8StringType;

void defineUTF8StringType();

}  // namespace engine::bindings

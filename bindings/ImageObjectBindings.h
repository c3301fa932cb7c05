#pragma once
// CImageObject: a decoded image in main memory that scripts load, build, save and upload.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CImageObjectType;

void defineImageObjectType();

}  // namespace engine::bindings

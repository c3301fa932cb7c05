#pragma once
// CSprite3DBatchNode: many 3D sprites of one model drawn in one batch.
#include "script/PythonApi.h"

namespace engine::bindings {

void defineSprite3DBatchNodeType();

}  // namespace engine::bindings

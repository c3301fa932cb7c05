#pragma once
// CCaptureFrameSprite3D: a CSprite3D that captures a clip once into the frame-animation cache
// and then shows captured frames by index.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CCaptureFrameSprite3DType;

void defineCaptureFrameSprite3DType();

}  // namespace engine::bindings

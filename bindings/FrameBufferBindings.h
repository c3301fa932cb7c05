#pragma once
// CFrameBuffer: an off-screen frame buffer scripts hand to cameras, apply, clear, blit and sample.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineFrameBufferType();

}  // namespace engine::bindings

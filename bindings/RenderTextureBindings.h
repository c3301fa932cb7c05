#pragma once
// CRenderTexture: a node scripts draw into between Begin and End, clear, and save.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineRenderTextureType();

}  // namespace engine::bindings

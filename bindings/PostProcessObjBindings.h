#pragma once
// CPostProcessObj: a frame-buffer texture of a fixed size into which a texture is drawn through
// a blur, HSL or custom shader. CRenderTargetNode: a node whose children are rendered into its
// own texture, shown full-screen or in place.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void definePostProcessObjType();
void defineRenderTargetNodeType();

}  // namespace engine::bindings

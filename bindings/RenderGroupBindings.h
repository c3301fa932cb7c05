#pragma once
// CClippingNode, CGroupRenderNode and CScissorNode.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineRenderGroupTypes();

}  // namespace engine::bindings

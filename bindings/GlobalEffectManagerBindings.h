#pragma once
// CGlobalEffectManager: the scripts' switchboard for shadows, fog, depth of field, stencil groups
// and the post-processing chain. One instance, reached through GetInstance.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineGlobalEffectManagerType();

}  // namespace engine::bindings

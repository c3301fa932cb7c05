#pragma once
// CTextureCache: the one texture cache, reached through GetInstance.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

extern PyTypeObject CTextureCacheType;

void defineTextureCacheType();

}  // namespace engine::bindings

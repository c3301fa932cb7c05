#pragma once
// CTextureGrid and CTextureGridCache: atlas textures filled cell by cell at run time.
#include "script/PythonApi.h"

namespace engine::bindings {

extern PyTypeObject CTextureGridType;
extern PyTypeObject CTextureGridCacheType;

void defineTextureGridTypes();

}  // namespace engine::bindings

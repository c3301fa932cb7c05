#pragma once
// CTextureCube: a cube-map texture of six face images, and its radiance map as a CTexture2D.
#include "bindings/BindingTypes.h"

namespace engine {
class TextureCube;
}

namespace engine::bindings {

extern PyTypeObject CTextureCubeType;
void defineTextureCubeType();

}  // namespace engine::bindings

#pragma once
// CTextureCube: a cube-map texture of six face images, and its radiance map as a CTexture2D.
#include "bindings/BindingTypes.h"

namespace engine {
class TextureCube;
}

namespace engine::bindings {

extern PyTypeObject CTextureCubeType;

// The radiance-map arguments of cubes and sky boxes: "|iiB" texSize=512, mipmapNum=5,
// rougnessEnv=True; the format carries the method name for the parser's error.
struct RadianceMapArgs {
    int size = 512, levels = 5;
    bool roughness = true;
};
bool parseRadianceMapArgs(PyObject* args, PyObject* kwargs, const char* format, RadianceMapArgs& out);
void defineTextureCubeType();

}  // namespace engine::bindings

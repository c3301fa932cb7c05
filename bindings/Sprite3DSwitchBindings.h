#pragma once
// CSprite3D's per-mesh switches, shadows, light masks and mesh values, placed in its method table.
#include "script/PythonApi.h"

namespace engine::bindings {

const PyMethodDef* sprite3DSwitchSet();

// The cast-shadow arguments "B|fhh" (on, groundHeight, offsetX, offsetZ); the smallest normal
// float as default height stands for the shadow settings' ground height.
struct CastShadowArgs {
    unsigned char on = 0;
    float groundHeight;
    short offsetX = 0, offsetZ = 0;
};
bool parseCastShadowArgs(PyObject* args, PyObject* kwargs, CastShadowArgs& out);

}  // namespace engine::bindings

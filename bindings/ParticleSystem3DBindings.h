#pragma once
// CParticleSystem3D: the script type of the 3D particle-script system, and the start-up step
// that adds it to C_object ahead of the armature types, gives C_extend its particle count and
// has the 3D particle render handlers installed.
#include "bindings/BindingTypes.h"

namespace engine {
class Node;
}

namespace engine::bindings {

extern PyTypeObject CParticleSystem3DType;

// Builds the method table (once).
void defineParticleSystem3DType();
// The start-up step: the type into C_object, GetEnabledParticle3DTotalNum into C_extend, the
// render handlers installed.
void initExtendTypes3D();
// Live particles of the enabled 3D particle systems below the node (the node itself left out).
unsigned enabledParticle3DTotal(const Node& root);

}  // namespace engine::bindings

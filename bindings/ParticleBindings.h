#pragma once
// CParticleSystem (the particle method set) and CParticleSystemQuad (creation and loading).
#include "bindings/BindingTypes.h"

namespace engine::bindings {

extern PyTypeObject CParticleSystemType;
extern PyTypeObject CParticleSystemQuadType;

void defineParticleTypes();

}  // namespace engine::bindings

#pragma once
// The particle program variants of a 2D material: the program-cache key and the sources, both
// from the default textured program, which carries the particle paths (USE_2D_PARTICLE_HSL,
// USE_ETC1, NOT_PREMULTIPLIED_ALPHA) and the markers code is inserted at.
#include <string>

#include "spritex/MaterialShaderVariant.h"

namespace engine {

class ShaderCodeContainerProxy;

struct ParticleVariantInput {
    bool etc = false;
    bool premultiplied = false;
    bool hsl = false;
    bool simplePal = false;
    const ShaderCodeContainerProxy* code = nullptr;
};

std::string particleVariantKey(const ParticleVariantInput& in);

MaterialSources assembleParticleSources(const ParticleVariantInput& in);

}  // namespace engine

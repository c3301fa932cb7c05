#pragma once
// The system's keys of a particle file, read and checked before anything is allocated: the
// particle count (capped so 16-bit indices reach every slot), the key frames, the emitter
// parameters, blend and emission rate.
#include <cstdint>
#include <string>

#include "particles2d/ParticleParams.h"

namespace engine {

class ValueMap;

struct ParticleSystemKeys {
    std::int32_t count = 0;
    std::int32_t frameCount = 0;
    std::string configName;
    float duration = 0;
    std::uint32_t blendSrc = 0, blendDst = 0;
    float emissionRate = 0;
    ParticleParams params;  // the given block with the file's values over it
};

// False (with a report naming the file) for a negative count or key frames past the limit.
bool readParticleSystemKeys(const ValueMap& dictionary, const std::string& file, ParticleSystemKeys& keys);

}  // namespace engine

#pragma once
// The values a 2D particle system hands whole to its twin, the key-frame record of the twin's
// frame table and the position types.
#include <cstdint>

#include "engine/kit/Colors.h"

namespace engine {

enum ParticlePositionType : std::int32_t {
    kParticleFree = 0,        // origin: the node's origin in world space
    kParticleRelative = 1,    // origin: the node's position in its parent
    kParticleGrouped = 2,     // origin: zero
    kParticleFreeScaled = 3,  // as free, scaled by the node's world scale
};

enum ParticleEmitterMode : std::int32_t { kParticleGravity = 0, kParticleRadius = 1 };

struct ParticleParams {
    float posVarX = 0, posVarY = 0;
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;
    std::int32_t emitterMode = kParticleGravity;
    float startSize = 0, startSizeVar = 0;
    float endSize = 0, endSizeVar = 0;
    Color4F startColor, startColorVar, endColor, endColorVar;
    float startSpin = 0, startSpinVar = 0;
    float endSpin = 0, endSpinVar = 0;

    // The script index table: 0 lifeVar, 1 angle ... 10 endSpinVar; null for other indices.
    float* indexed(int index);
};

struct ParticleFrame {
    static constexpr std::int32_t kGaveColor = 1;
    static constexpr std::int32_t kGaveSize = 2;
    Color4F color, colorVar;
    float size = 0;  // -1: the last known size
    float sizeVar = 0;
    float lifeTimeIndex = 0;
    float lifeTimeVarianceIndex = 0;
    float sizeFactor = 1.0f;
    std::int32_t flags = 0;
    std::int32_t syncColorFlags = 0;
};

// Totals are capped so that 16-bit quad indices address every slot.
constexpr std::int32_t kMaxParticles = 16384;

}  // namespace engine

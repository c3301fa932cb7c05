#pragma once
// Layouts of the 2D particle records on 64 bits (each pointer takes 8 bytes; later fields move
// by 4 per pointer before them). Draw-order keys travel as whole 32-bit integers.
#include <cstdint>

#include "spritex/MaterialRecords.h"

namespace engine {

// id 24 (pre-pass flag): one time step of the twin, with the node's transform and colour.
struct ParticleUpdateRecord {
    static constexpr std::uint16_t kId = 24;
    static constexpr std::uint32_t kTwin = 4;       // ParticleSystemProxy*
    static constexpr std::uint32_t kTransform = 12;  // 16 floats
    static constexpr std::uint32_t kPosition = 76;   // x, y, 0
    static constexpr std::uint32_t kDelta = 88;      // float seconds
    static constexpr std::uint32_t kColor = 92;      // r, g, b, a factors
    static constexpr std::uint32_t kSize = 108;
};
static_assert(ParticleUpdateRecord::kTransform == ParticleUpdateRecord::kTwin + sizeof(void*));
static_assert(ParticleUpdateRecord::kSize == ParticleUpdateRecord::kColor + 16);

// id 25: the quads drawn with the system's own blend.
struct ParticleQuadDrawRecord {
    static constexpr std::uint16_t kId = 25;
    static constexpr std::uint32_t kTwin = 4;        // ParticleSystemQuadProxy*
    static constexpr std::uint32_t kCanvas = 12;     // canvas twin or null
    static constexpr std::uint32_t kGlobalZ = 20;    // float
    static constexpr std::uint32_t kOrderKey = 24;   // uint32, bit for bit
    static constexpr std::uint32_t kBlendSrc = 28;   // uint32
    static constexpr std::uint32_t kBlendDst = 32;   // uint32
    static constexpr std::uint32_t kEquation = 36;   // uint32, the type byte zero-extended
    static constexpr std::uint32_t kTransform = 40;  // 16 floats
    static constexpr std::uint32_t kFlags = 104;     // uint32 visit flags
    static constexpr std::uint32_t kRelease = 108;   // uint8: the twin was retained for this record
    static constexpr std::uint32_t kSize = 112;
};
static_assert(ParticleQuadDrawRecord::kCanvas == ParticleQuadDrawRecord::kTwin + sizeof(void*));
static_assert(ParticleQuadDrawRecord::kGlobalZ == ParticleQuadDrawRecord::kCanvas + sizeof(void*));
static_assert(ParticleQuadDrawRecord::kFlags == ParticleQuadDrawRecord::kTransform + 64);
static_assert(ParticleQuadDrawRecord::kSize % 4 == 0);

// id 109: the quads drawn once per material holder of the twin.
struct ParticleMaterialDrawRecord {
    static constexpr std::uint16_t kId = 109;
    static constexpr std::uint32_t kTwin = 4;
    static constexpr std::uint32_t kCanvas = 12;
    static constexpr std::uint32_t kGlobalZ = 20;
    static constexpr std::uint32_t kOrderKey = 24;
    static constexpr std::uint32_t kTransform = 28;
    static constexpr std::uint32_t kFlags = 92;
    static constexpr std::uint32_t kRelease = 96;
    static constexpr std::uint32_t kSize = 100;
};
static_assert(ParticleMaterialDrawRecord::kGlobalZ == ParticleMaterialDrawRecord::kCanvas + sizeof(void*));
static_assert(ParticleMaterialDrawRecord::kFlags == ParticleMaterialDrawRecord::kTransform + 64);
static_assert(ParticleMaterialDrawRecord::kSize % 4 == 0);

// id 149 (registered by its first writer): one material of the system's chain. The block has
// the 2D material block layout (flags, render state, HSL, T-colour matrix, code twin, shader).
struct ParticleMaterialRecord {
    static constexpr std::uint16_t kId = 149;
    static constexpr std::uint32_t kTwin = 4;      // ParticleSystemProxy*
    static constexpr std::uint32_t kChained = 12;  // uint8, 3 reserved
    static constexpr std::uint32_t kBlock = 16;    // MaterialBlock
    static constexpr std::uint32_t kShaderChanged = kBlock + MaterialBlock::kSize;  // uint8, 3 reserved
    static constexpr std::uint32_t kSize = kShaderChanged + 4;
};
static_assert(ParticleMaterialRecord::kChained == ParticleMaterialRecord::kTwin + sizeof(void*));
static_assert(ParticleMaterialRecord::kSize == 160);

}  // namespace engine

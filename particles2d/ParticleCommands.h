#pragma once
// The particle records' writers and render-thread handlers: 24 (update), 25 (quad draw) and
// 109 (material draw) are fixed entries; 149 (a material) is registered by its first writer.
#include <cstdint>

#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"

namespace engine {

class ParticleSystemProxy;
class RuntimeCommand;
class ZQCommandBuffer;

// Game thread: the handlers of 24, 25 and 109 are installed (once).
void ensureParticleCommandHandlers();
RuntimeCommand& particleMaterialCommand();

bool writeParticleUpdateRecord(ZQCommandBuffer& buffer, ParticleSystemProxy* twin, const Mat4& transform,
                               Vec2 position, float delta, const Color4F& colour);

std::uint32_t RCMD_ParticleSystemUpdate_impl(const std::uint8_t* record);
std::uint32_t RCMD_ParticleSystemQuadDraw_impl(const std::uint8_t* record);
std::uint32_t RCMD_ParticleSystemQuadMaterialDraw_impl(const std::uint8_t* record);
std::uint32_t RCMD_ParticleSystemMaterial_impl(const std::uint8_t* record);

}  // namespace engine

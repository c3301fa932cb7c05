#pragma once
// What mesh effects need of the global effect manager above this layer: the stencil command
// holders and the shadow settings. The manager installs one at start-up; without one, stencil
// routes queue their commands plainly and the shadow settings are the defaults. (The bloom pass
// is reached through the post-processing routing.)
#include <cstdint>
#include <optional>

#include "engine/kit/Math.h"

namespace engine {

class RenderCommand;

class MeshEffectServices {
public:
    virtual ~MeshEffectServices() = default;

    // ---- render thread ----
    // The command draws inside the holder of the stencil reference instead of the queue.
    virtual void addCommandToStencilCmdsHolder(RenderCommand* command, std::uint8_t reference);
    // The command is queued and writes the reference; mode 1 keeps the content under it.
    virtual void addStencilWriteCommand(RenderCommand* command, std::uint8_t reference, std::uint8_t mode);

    // ---- game thread ----
    virtual Vec4 shadowColor() const { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    virtual float shadowFadeFactor() const { return 0.0f; }
    virtual float groundShadowHeight() const { return 0.0f; }
    // The world direction of the scene's global light when it is a directional light.
    virtual std::optional<Vec3> globalLightDirection() const { return std::nullopt; }
};

// Null restores the defaults. The caller keeps the object alive.
void setMeshEffectServices(MeshEffectServices* services);
MeshEffectServices& meshEffectServices();

}  // namespace engine

#pragma once
// Record 129: a mesh twin's diffuse texture set from the game-thread command buffer, so that it
// lands after the render tasks of the same frame. The record holds a reference on the texture
// twin, taken by a render task posted with it and dropped after the handler.
#include <cstdint>

#include "engine/base/CommandBuffer.h"

namespace engine {

class MeshProxy;
class Texture2DProxy;

namespace sprite3d_command {
constexpr std::uint16_t kSetMeshTexture = 129;
}

struct MeshTextureRecord {
    static constexpr std::uint32_t kProxy = 4;         // MeshProxy*
    static constexpr std::uint32_t kTexture = 12;      // Texture2DProxy*
    static constexpr std::uint32_t kTransparent = 20;  // uint8_t; 21 to 23 not written
    static constexpr std::uint32_t kSize = 24;
};
static_assert(MeshTextureRecord::kTexture == MeshTextureRecord::kProxy + sizeof(void*));
static_assert(MeshTextureRecord::kTransparent == MeshTextureRecord::kTexture + sizeof(void*));
static_assert(MeshTextureRecord::kSize % 4 == 0);

// Registers the handler before the process's first record 129.
void writeMeshTextureRecord(ZQCommandBuffer& buffer, MeshProxy* mesh, Texture2DProxy* texture, bool transparent);
std::uint32_t RCMD_Sprite3DSetMeshTexture_impl(const std::uint8_t* record);

}  // namespace engine

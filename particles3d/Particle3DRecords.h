#pragma once
// The 3D particle renderers' records on 64 bits: 84 draws an entity twin, 85 and 87 hand it new
// vertex and index buffers, 86 and 88 fill them, 91 makes two twins share one state block.
// Written on the game thread, run on the render thread.
#include <cstdint>

#include "engine/kit/Math.h"

namespace engine {

class IndexBuffer;
class Particle3DRenderProxy;
class Texture2DProxy;
class VertexBuffer;
class ZQCommandBuffer;

// The vertex every particle renderer with buffers of its own writes.
struct Particle3DVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
};
static_assert(sizeof(Particle3DVertex) == 36);

// Record 84.
struct Particle3DDrawRecord {
    static constexpr std::uint16_t kId = 84;
    static constexpr std::uint32_t kProxy = 4;         // Particle3DRenderProxy*
    static constexpr std::uint32_t kTexture = 12;      // Texture2DProxy* or null
    static constexpr std::uint32_t kRenderFlags = 20;  // uint16_t, 2 bytes padding
    static constexpr std::uint32_t kDepthKey = 24;     // uint32_t, the full draw-order key
    static constexpr std::uint32_t kGlobalZ = 28;      // float
    static constexpr std::uint32_t kDepthTest = 32;    // bytes: depth test, depth write, draw late, padding
    static constexpr std::uint32_t kDepthWrite = 33;
    static constexpr std::uint32_t kDrawLate = 34;
    static constexpr std::uint32_t kTransform = 36;    // 16 floats
    static constexpr std::uint32_t kVertexCount = 100;  // uint32_t
    static constexpr std::uint32_t kIndexCount = 104;   // uint32_t
    static constexpr std::uint32_t kBlendSrc = 108;     // GL enum
    static constexpr std::uint32_t kBlendDst = 112;
    static constexpr std::uint32_t kSize = 116;
};
static_assert(Particle3DDrawRecord::kTexture == Particle3DDrawRecord::kProxy + sizeof(void*));
static_assert(Particle3DDrawRecord::kRenderFlags == Particle3DDrawRecord::kTexture + sizeof(void*));
static_assert(Particle3DDrawRecord::kVertexCount == Particle3DDrawRecord::kTransform + 64);

// Records 85 (vertex buffer) and 87 (index buffer): the new buffer, whose reference passes to the twin.
struct Particle3DBufferCreateRecord {
    static constexpr std::uint16_t kVertexId = 85, kIndexId = 87;
    static constexpr std::uint32_t kBuffer = 4;  // VertexBuffer* or IndexBuffer*
    static constexpr std::uint32_t kProxy = 12;  // Particle3DRenderProxy*
    static constexpr std::uint32_t kSize = 20;
};
static_assert(Particle3DBufferCreateRecord::kProxy == Particle3DBufferCreateRecord::kBuffer + sizeof(void*));
static_assert(Particle3DBufferCreateRecord::kSize == Particle3DBufferCreateRecord::kProxy + sizeof(void*));

// Records 86 (vertices) and 88 (indices): the header, then count elements.
struct Particle3DBufferUpdateRecord {
    static constexpr std::uint16_t kVertexId = 86, kIndexId = 88;
    static constexpr std::uint32_t kCount = 4;  // uint32_t
    static constexpr std::uint32_t kFirst = 8;  // uint32_t, always 0
    static constexpr std::uint32_t kUsage = 12;  // GL enum, written and not read
    static constexpr std::uint32_t kProxy = 16;  // Particle3DRenderProxy*
    static constexpr std::uint32_t kPayload = 24;
};
static_assert(Particle3DBufferUpdateRecord::kPayload == Particle3DBufferUpdateRecord::kProxy + sizeof(void*));

// Record 91: the destination twin takes the source twin's state block.
struct Particle3DShareStateBlockRecord {
    static constexpr std::uint16_t kId = 91;
    static constexpr std::uint32_t kSource = 4;        // Particle3DRenderProxy*
    static constexpr std::uint32_t kDestination = 12;  // Particle3DRenderProxy*
    static constexpr std::uint32_t kSize = 20;
};
static_assert(Particle3DShareStateBlockRecord::kSize == Particle3DShareStateBlockRecord::kDestination + sizeof(void*));

// What record 84 carries besides the twin.
struct Particle3DDrawValues {
    Texture2DProxy* texture = nullptr;
    std::uint16_t renderFlags = 0;
    std::uint32_t depthKey = 0;
    float globalZ = 0;
    bool depthTest = true, depthWrite = false, drawLate = false;
    Mat4 transform;
    std::uint32_t vertexCount = 0, indexCount = 0;
    std::uint32_t blendSrc = 0, blendDst = 0;
};

// Game thread. Each writes nothing when the buffer cannot reserve its record.
void WriteParticle3DDraw(ZQCommandBuffer& buffer, Particle3DRenderProxy* twin, const Particle3DDrawValues& values);
void WriteParticle3DVertexBufferCreate(ZQCommandBuffer& buffer, VertexBuffer* vertices, Particle3DRenderProxy* twin,
                                       std::uint8_t flag);
void WriteParticle3DIndexBufferCreate(ZQCommandBuffer& buffer, IndexBuffer* indices, Particle3DRenderProxy* twin);
void WriteParticle3DVertexUpdate(ZQCommandBuffer& buffer, Particle3DRenderProxy* twin, const Particle3DVertex* vertices,
                                 std::uint32_t count);
void WriteParticle3DIndexUpdate(ZQCommandBuffer& buffer, Particle3DRenderProxy* twin, const void* indices,
                                std::uint32_t count, std::uint32_t indexSize);
void WriteParticle3DShareStateBlock(ZQCommandBuffer& buffer, Particle3DRenderProxy* source,
                                    Particle3DRenderProxy* destination);

// Render thread.
std::uint32_t RCMD_Particle3DDraw_impl(const std::uint8_t* record);
std::uint32_t RCMD_RenderVertexBufferCreate_impl(const std::uint8_t* record);
std::uint32_t RCMD_RenderVertexBufferUpdate_impl(const std::uint8_t* record);
std::uint32_t RCMD_RenderIndexBufferCreate_impl(const std::uint8_t* record);
std::uint32_t RCMD_RenderIndexBufferUpdate_impl(const std::uint8_t* record);
std::uint32_t RCMD_Particle3DShareStateBlock_impl(const std::uint8_t* record);

// Installs the six handlers above.
void InstallParticle3DRenderHandlers();

}  // namespace engine

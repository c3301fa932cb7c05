#pragma once
// The billboard chain's records on 64 bits: 130 and 131 hand its twin new vertex and index
// buffers, 132 and 133 fill them (twin first, count third), 90 draws it. Ids 130 to 133 are
// registered by the first chain that writes them. Written on the game thread, run on the
// render thread.
#include <cstdint>

#include "engine/kit/Math.h"

namespace engine {

class IndexBuffer;
class PUBillboardChainProxy;
class VertexBuffer;
class ZQCommandBuffer;
struct Particle3DVertex;

// Records 130 (vertex buffer) and 131 (index buffer).
struct BillboardChainBufferCreateRecord {
    static constexpr std::uint16_t kVertexId = 130, kIndexId = 131;
    static constexpr std::uint32_t kBuffer = 4;  // VertexBuffer* or IndexBuffer*, its reference passes on
    static constexpr std::uint32_t kProxy = 12;  // PUBillboardChainProxy*
    static constexpr std::uint32_t kSize = 20;
};
static_assert(BillboardChainBufferCreateRecord::kSize == BillboardChainBufferCreateRecord::kProxy + sizeof(void*));

// Records 132 (vertices) and 133 (indices): the header, then count elements.
struct BillboardChainUpdateRecord {
    static constexpr std::uint16_t kVertexId = 132, kIndexId = 133;
    static constexpr std::uint32_t kProxy = 4;   // PUBillboardChainProxy*
    static constexpr std::uint32_t kFirst = 12;  // uint32_t, always 0
    static constexpr std::uint32_t kCount = 16;  // uint32_t
    static constexpr std::uint32_t kUsage = 20;  // GL enum, written and not read
    static constexpr std::uint32_t kPayload = 24;
};
static_assert(BillboardChainUpdateRecord::kFirst == BillboardChainUpdateRecord::kProxy + sizeof(void*));

// Record 90.
struct BillboardChainDrawRecord {
    static constexpr std::uint16_t kId = 90;
    static constexpr std::uint32_t kProxy = 4;        // PUBillboardChainProxy*
    static constexpr std::uint32_t kBlendSrc = 12;    // GL enums
    static constexpr std::uint32_t kBlendDst = 16;
    static constexpr std::uint32_t kIndexCount = 20;  // uint32_t
    static constexpr std::uint32_t kTransform = 24;   // 16 floats
    static constexpr std::uint32_t kDrawLate = 88;    // byte, 3 bytes padding
    static constexpr std::uint32_t kDepthKey = 92;    // uint32_t, the full draw-order key
    static constexpr std::uint32_t kGlobalZ = 96;     // float
    static constexpr std::uint32_t kRenderFlags = 100;      // byte
    static constexpr std::uint32_t kCheckAABBVisible = 101;  // byte, 2 bytes padding
    static constexpr std::uint32_t kSize = 104;
};
static_assert(BillboardChainDrawRecord::kBlendSrc == BillboardChainDrawRecord::kProxy + sizeof(void*));
static_assert(BillboardChainDrawRecord::kDrawLate == BillboardChainDrawRecord::kTransform + 64);

struct BillboardChainDrawValues {
    std::uint32_t blendSrc = 0, blendDst = 0;
    std::uint32_t indexCount = 0;
    Mat4 transform;
    bool drawLate = false;
    std::uint32_t depthKey = 0;
    float globalZ = 0;
    std::uint8_t renderFlags = 0;
    bool checkAABBVisible = false;
};

// Game thread. Each writes nothing when the buffer cannot reserve its record; 130 to 133 write
// their id's registration first when no chain has yet.
void WriteBillboardChainVertexBufferCreate(ZQCommandBuffer& buffer, VertexBuffer* vertices, PUBillboardChainProxy* twin);
void WriteBillboardChainIndexBufferCreate(ZQCommandBuffer& buffer, IndexBuffer* indices, PUBillboardChainProxy* twin);
void WriteBillboardChainVertexUpdate(ZQCommandBuffer& buffer, PUBillboardChainProxy* twin,
                                     const Particle3DVertex* vertices, std::uint32_t count);
void WriteBillboardChainIndexUpdate(ZQCommandBuffer& buffer, PUBillboardChainProxy* twin, const void* indices,
                                    std::uint32_t count, std::uint32_t indexSize);
void WriteBillboardChainDraw(ZQCommandBuffer& buffer, PUBillboardChainProxy* twin, const BillboardChainDrawValues& values);

// Render thread.
std::uint32_t RCMD_BillboardChainVertexBufferCreate_impl(const std::uint8_t* record);
std::uint32_t RCMD_BillboardChainIndexBufferCreate_impl(const std::uint8_t* record);
std::uint32_t RCMD_BillboardChainVertexUpdate_impl(const std::uint8_t* record);
std::uint32_t RCMD_BillboardChainIndexUpdate_impl(const std::uint8_t* record);
std::uint32_t RCMD_BillboardChainDraw_impl(const std::uint8_t* record);

// Installs the draw handler (90); the others are registered by their records.
void InstallBillboardChainDrawHandler();

}  // namespace engine

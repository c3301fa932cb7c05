#pragma once
// What the particle twins' buffer records share: the create record that hands a twin a new
// vertex or index buffer, the update record that fills one from its payload, and the buffers a
// twin holds. The renderers and the billboard chain lay the update fields out in two orders.
#include <cstdint>

#include "engine/3d/MeshCommand.h"

namespace engine {

class IndexBuffer;
class VertexBuffer;
class ZQCommandBuffer;

// The buffers a twin draws from, each holding one reference.
class ParticleBuffers {
public:
    ParticleBuffers() = default;
    ParticleBuffers(const ParticleBuffers&) = delete;
    ParticleBuffers& operator=(const ParticleBuffers&) = delete;
    ~ParticleBuffers();
    bool hasBuffers() const { return vertexBuffer && indexBuffer; }
    // The triangles of the first indexCount indices, in the index buffer's width.
    MeshDrawRange drawRange(std::uint32_t indexCount) const;

    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
};

struct BufferCreateLayout {
    static constexpr std::uint32_t kBuffer = 4;  // VertexBuffer* or IndexBuffer*
    static constexpr std::uint32_t kProxy = 12;  // the twin
    static constexpr std::uint32_t kSize = 20;
};

struct BufferUpdateLayout {
    std::uint32_t proxy, first, count, usage;
    static constexpr std::uint32_t kPayload = 24;
    // The record's size for count elements, padded up to a multiple of 4.
    static std::uint64_t sizeFor(std::uint64_t count, std::uint64_t elementSize) {
        return (kPayload + count * elementSize + 3) & ~std::uint64_t(3);
    }
};

// Game thread; nothing is written when the record cannot be reserved.
void WriteBufferCreate(ZQCommandBuffer& buffer, std::uint16_t id, std::uint8_t flag, void* object, const void* twin);
void WriteBufferUpdate(ZQCommandBuffer& buffer, std::uint16_t id, const BufferUpdateLayout& layout, const void* twin,
                       const void* data, std::uint32_t count, std::uint32_t elementSize, std::uint32_t usage);

// Render thread: records 85/87 and 130/131, for the twin the record names (or none). The
// buffer's GL object is made and the twin takes it.
std::uint32_t RunVertexBufferCreate(const std::uint8_t* record, ParticleBuffers* twin);
std::uint32_t RunIndexBufferCreate(const std::uint8_t* record, ParticleBuffers* twin);
// Uploads the payload into the buffer, or logs the error lines when there is none; answers the
// record's size (elementSize from the buffer when there is one).
std::uint32_t RunVertexUpdate(const std::uint8_t* record, const BufferUpdateLayout& layout, VertexBuffer* buffer,
                              void (*missing)());
std::uint32_t RunIndexUpdate(const std::uint8_t* record, const BufferUpdateLayout& layout, IndexBuffer* buffer,
                             void (*missing)());

}  // namespace engine

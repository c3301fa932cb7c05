/*
 * Carries particle vertex and index data from the game thread to the GL buffers. The Write
 * functions reserve a record in the command buffer and fill in its fields, and the Run functions
 * read the same fields back on the render thread. A create record hands one buffer reference to
 * the twin's slot, and an update record carries the bytes inside itself. The Run functions answer
 * the size of the record they handled, so that size has to follow the same formula the writer
 * used.
 */
#include "particles3d/ParticleBufferRecords.h"

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Log.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/VertexBuffer.h"
#include "platform/ByteCopy.h"

#include <cstring>

namespace engine {

namespace {

// A record larger than this cannot be reserved whatever the buffer's room.
constexpr std::uint64_t kLargestRecord = 0x7FFFFFFC;

// Takes over the caller's reference without retaining, so the slot ends up holding exactly the one
// the record carried. A null buffer just empties the slot.
template <class Buffer>
void adopt(Buffer*& slot, Buffer* buffer) {
    if (slot) slot->release();
    slot = buffer;
}

template <class Buffer>
std::uint32_t runCreate(const std::uint8_t* r, ParticleBuffers* twin, Buffer* ParticleBuffers::*slot) {
    auto* buffer = readCommandField<Buffer*>(r, BufferCreateLayout::kBuffer);
    // The GL object is made even when there is no twin left to take it; in that case the release
    // below drops the reference the record carried, which would otherwise leak.
    if (buffer) buffer->initGL();
    if (twin)
        adopt(twin->*slot, buffer);
    else if (buffer)
        buffer->release();
    return BufferCreateLayout::kSize;
}

}  // namespace

std::uint32_t RunVertexBufferCreate(const std::uint8_t* r, ParticleBuffers* twin) {
    return runCreate(r, twin, &ParticleBuffers::vertexBuffer);
}

std::uint32_t RunIndexBufferCreate(const std::uint8_t* r, ParticleBuffers* twin) {
    return runCreate(r, twin, &ParticleBuffers::indexBuffer);
}

ParticleBuffers::~ParticleBuffers() {
    adopt<VertexBuffer>(vertexBuffer, nullptr);
    adopt<IndexBuffer>(indexBuffer, nullptr);
}


// A missing buffer gives GL name 0, and without an index buffer the format falls back to 16-bit.
// indexCount is passed on without a check against the buffer's size.
MeshDrawRange ParticleBuffers::drawRange(std::uint32_t indexCount) const {
    MeshDrawRange range;
    range.vertexBuffer = vertexBuffer ? vertexBuffer->getVBO() : 0;
    range.indexBuffer = indexBuffer ? indexBuffer->getVBO() : 0;
    range.indexFormat =
        indexBuffer && indexBuffer->getType() == IndexBuffer::INDEX_TYPE_UINT_32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    range.indexCount = int(indexCount);
    return range;
}

void WriteBufferCreate(ZQCommandBuffer& buffer, std::uint16_t id, std::uint8_t flag, void* object, const void* twin) {
    std::uint8_t* r = beginCommandRecord(buffer, BufferCreateLayout::kSize, id, flag);
    if (!r) return;
    writeCommandField(r, BufferCreateLayout::kBuffer, object);
    writeCommandField(r, BufferCreateLayout::kProxy, twin);
}

void WriteBufferUpdate(ZQCommandBuffer& buffer, std::uint16_t id, const BufferUpdateLayout& at, const void* twin,
                       const void* data, std::uint32_t count, std::uint32_t elementSize, std::uint32_t usage) {
    // Worked out in 64 bits so a large count cannot wrap before the limit check. Three 2-byte
    // indices give 24 + 6 = 30, padded to 32.
    const std::uint64_t size = BufferUpdateLayout::sizeFor(count, elementSize);
    if (size > kLargestRecord) {
        logError("cbq space alloc failed!");
        return;
    }
    std::uint8_t* r = beginCommandRecord(buffer, std::uint32_t(size), id, kCommandFlagPrepass);
    if (!r) return;
    writeCommandField(r, at.proxy, twin);
    writeCommandField(r, at.first, std::uint32_t(0));
    writeCommandField(r, at.count, count);
    writeCommandField(r, at.usage, usage);
    const std::size_t bytes = std::size_t(count) * elementSize;
    copyBytes(r + BufferUpdateLayout::kPayload, data, bytes);
    // Clears the padding after the payload, 0 to 3 bytes.
    std::memset(r + BufferUpdateLayout::kPayload + bytes, 0, std::size_t(size) - BufferUpdateLayout::kPayload - bytes);
}

std::uint32_t RunVertexUpdate(const std::uint8_t* r, const BufferUpdateLayout& at, VertexBuffer* buffer,
                              void (*missing)()) {
    const auto count = readCommandField<std::uint32_t>(r, at.count);
    // With no buffer there is no stride to ask for, so 36-byte vertices are assumed: 4 of them
    // answer 24 + 144 = 168.
    if (!buffer) {
        missing();
        return std::uint32_t(BufferUpdateLayout::sizeFor(count, 36));
    }
    buffer->updateVertices(r + BufferUpdateLayout::kPayload, int(count), int(readCommandField<std::uint32_t>(r, at.first)));
    return std::uint32_t(BufferUpdateLayout::sizeFor(count, std::uint32_t(buffer->getSizePerVertex())));
}

std::uint32_t RunIndexUpdate(const std::uint8_t* r, const BufferUpdateLayout& at, IndexBuffer* buffer,
                             void (*missing)()) {
    const auto count = readCommandField<std::uint32_t>(r, at.count);
    if (!buffer) {
        missing();
        return std::uint32_t(BufferUpdateLayout::sizeFor(count, 2));
    }
    buffer->updateIndices(r + BufferUpdateLayout::kPayload, int(count), int(readCommandField<std::uint32_t>(r, at.first)));
    return std::uint32_t(BufferUpdateLayout::sizeFor(count, std::uint32_t(buffer->getSizePerIndex())));
}

}  // namespace engine

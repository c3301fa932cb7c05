#include "particles3d/Particle3DRecords.h"

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/VertexBuffer.h"
#include "particles3d/Particle3DRenderProxy.h"

#include <cstring>

namespace engine {

namespace {

using Update = Particle3DBufferUpdateRecord;
using Create = Particle3DBufferCreateRecord;

// A record larger than this cannot be reserved whatever the buffer's room.
constexpr std::uint64_t kLargestRecord = 0x7FFFFFFC;

std::uint64_t updateSize(std::uint64_t count, std::uint64_t elementSize) {
    return (Update::kPayload + count * elementSize + 3) & ~std::uint64_t(3);
}

void writeUpdate(ZQCommandBuffer& buffer, std::uint16_t id, Particle3DRenderProxy* twin, const void* data,
                 std::uint32_t count, std::uint32_t elementSize, std::uint32_t usage) {
    const std::uint64_t size = updateSize(count, elementSize);
    if (size > kLargestRecord) {
        logError("cbq space alloc failed!");
        return;
    }
    std::uint8_t* r = beginCommandRecord(buffer, std::uint32_t(size), id, kCommandFlagPrepass);
    if (!r) return;
    writeCommandField(r, Update::kCount, count);
    writeCommandField(r, Update::kFirst, std::uint32_t(0));
    writeCommandField(r, Update::kUsage, usage);
    writeCommandField(r, Update::kProxy, twin);
    const std::size_t bytes = std::size_t(count) * elementSize;
    std::memcpy(r + Update::kPayload, data, bytes);
    std::memset(r + Update::kPayload + bytes, 0, std::size_t(size) - Update::kPayload - bytes);
}

void writeCreate(ZQCommandBuffer& buffer, std::uint16_t id, std::uint8_t flag, void* object,
                 Particle3DRenderProxy* twin) {
    std::uint8_t* r = beginCommandRecord(buffer, Create::kSize, id, flag);
    if (!r) return;
    writeCommandField(r, Create::kBuffer, object);
    writeCommandField(r, Create::kProxy, twin);
}

// The buffer is made on the render thread and handed to the twin, which then owns it.
template <class Buffer>
std::uint32_t runCreate(const std::uint8_t* r, void (Particle3DRenderProxy::*adopt)(Buffer*)) {
    auto* buffer = readCommandField<Buffer*>(r, Create::kBuffer);
    auto* twin = readCommandField<Particle3DRenderProxy*>(r, Create::kProxy);
    if (buffer) buffer->initGL();
    if (twin)
        (twin->*adopt)(buffer);
    else if (buffer)
        buffer->release();
    return Create::kSize;
}

}  // namespace

void WriteParticle3DDraw(ZQCommandBuffer& buffer, Particle3DRenderProxy* twin, const Particle3DDrawValues& v) {
    using R = Particle3DDrawRecord;
    std::uint8_t* r = beginCommandRecord(buffer, R::kSize, R::kId, 0);
    if (!r) return;
    writeCommandField(r, R::kProxy, twin);
    writeCommandField(r, R::kTexture, v.texture);
    writeCommandField(r, R::kRenderFlags, std::uint32_t(v.renderFlags));  // with its zeroed padding
    writeCommandField(r, R::kDepthKey, v.depthKey);
    writeCommandField(r, R::kGlobalZ, v.globalZ);
    const std::uint8_t switches[4] = {v.depthTest, v.depthWrite, v.drawLate, 0};
    std::memcpy(r + R::kDepthTest, switches, 4);
    writeCommandField(r, R::kTransform, v.transform);
    writeCommandField(r, R::kVertexCount, v.vertexCount);
    writeCommandField(r, R::kIndexCount, v.indexCount);
    writeCommandField(r, R::kBlendSrc, v.blendSrc);
    writeCommandField(r, R::kBlendDst, v.blendDst);
}

void WriteParticle3DVertexBufferCreate(ZQCommandBuffer& buffer, VertexBuffer* vertices, Particle3DRenderProxy* twin,
                                       std::uint8_t flag) {
    writeCreate(buffer, Create::kVertexId, flag, vertices, twin);
}

void WriteParticle3DIndexBufferCreate(ZQCommandBuffer& buffer, IndexBuffer* indices, Particle3DRenderProxy* twin) {
    writeCreate(buffer, Create::kIndexId, kCommandFlagPrepass, indices, twin);
}

void WriteParticle3DVertexUpdate(ZQCommandBuffer& buffer, Particle3DRenderProxy* twin, const Particle3DVertex* vertices,
                                 std::uint32_t count) {
    writeUpdate(buffer, Update::kVertexId, twin, vertices, count, sizeof(Particle3DVertex), GL_DYNAMIC_DRAW);
}

void WriteParticle3DIndexUpdate(ZQCommandBuffer& buffer, Particle3DRenderProxy* twin, const void* indices,
                                std::uint32_t count, std::uint32_t indexSize) {
    writeUpdate(buffer, Update::kIndexId, twin, indices, count, indexSize, GL_STATIC_DRAW);
}

void WriteParticle3DShareStateBlock(ZQCommandBuffer& buffer, Particle3DRenderProxy* source,
                                    Particle3DRenderProxy* destination) {
    using R = Particle3DShareStateBlockRecord;
    std::uint8_t* r = beginCommandRecord(buffer, R::kSize, R::kId, 0);
    if (!r) return;
    writeCommandField(r, R::kSource, source);
    writeCommandField(r, R::kDestination, destination);
}

std::uint32_t RCMD_Particle3DDraw_impl(const std::uint8_t* r) {
    using R = Particle3DDrawRecord;
    if (auto* twin = readCommandField<Particle3DRenderProxy*>(r, R::kProxy)) {
        twin->depthTest = r[R::kDepthTest] != 0;
        twin->depthWrite = r[R::kDepthWrite] != 0;
        twin->drawLate = r[R::kDrawLate] != 0;
        twin->depthKey = readCommandField<std::uint32_t>(r, R::kDepthKey);
        twin->renderFlags = readCommandField<std::uint16_t>(r, R::kRenderFlags);
        twin->globalZOrder = readCommandField<float>(r, R::kGlobalZ);
        twin->draw(r);
    }
    return R::kSize;
}

std::uint32_t RCMD_RenderVertexBufferCreate_impl(const std::uint8_t* r) {
    return runCreate<VertexBuffer>(r, &Particle3DRenderProxy::adoptVertexBuffer);
}

std::uint32_t RCMD_RenderIndexBufferCreate_impl(const std::uint8_t* r) {
    return runCreate<IndexBuffer>(r, &Particle3DRenderProxy::adoptIndexBuffer);
}

std::uint32_t RCMD_RenderVertexBufferUpdate_impl(const std::uint8_t* r) {
    const auto count = readCommandField<std::uint32_t>(r, Update::kCount);
    auto* twin = readCommandField<Particle3DRenderProxy*>(r, Update::kProxy);
    VertexBuffer* buffer = twin ? twin->vertexBuffer : nullptr;
    if (buffer)
        buffer->updateVertices(r + Update::kPayload, int(count), int(readCommandField<std::uint32_t>(r, Update::kFirst)));
    else
        logError("RCMD_RenderVertexBufferUpdate_impl  update error, vertexBuffer is null");
    return std::uint32_t(updateSize(count, sizeof(Particle3DVertex)));
}

std::uint32_t RCMD_RenderIndexBufferUpdate_impl(const std::uint8_t* r) {
    const auto count = readCommandField<std::uint32_t>(r, Update::kCount);
    auto* twin = readCommandField<Particle3DRenderProxy*>(r, Update::kProxy);
    IndexBuffer* buffer = twin ? twin->indexBuffer : nullptr;
    if (!buffer) {
        logErrorDebug("update error");
        logError("RCMD_RenderIndexBufferUpdate_impl  update error, indexBuffer is null");
        return std::uint32_t(updateSize(count, 2));
    }
    buffer->updateIndices(r + Update::kPayload, int(count), int(readCommandField<std::uint32_t>(r, Update::kFirst)));
    return std::uint32_t(updateSize(count, std::uint32_t(buffer->getSizePerIndex())));
}

std::uint32_t RCMD_Particle3DShareStateBlock_impl(const std::uint8_t* r) {
    using R = Particle3DShareStateBlockRecord;
    auto* source = readCommandField<Particle3DRenderProxy*>(r, R::kSource);
    auto* destination = readCommandField<Particle3DRenderProxy*>(r, R::kDestination);
    if (source && destination) destination->shareStateBlockOf(*source);
    return R::kSize;
}

void InstallParticle3DRenderHandlers() {
    installCommandHandler(Particle3DDrawRecord::kId, &RCMD_Particle3DDraw_impl);
    installCommandHandler(Create::kVertexId, &RCMD_RenderVertexBufferCreate_impl);
    installCommandHandler(Update::kVertexId, &RCMD_RenderVertexBufferUpdate_impl);
    installCommandHandler(Create::kIndexId, &RCMD_RenderIndexBufferCreate_impl);
    installCommandHandler(Update::kIndexId, &RCMD_RenderIndexBufferUpdate_impl);
    installCommandHandler(Particle3DShareStateBlockRecord::kId, &RCMD_Particle3DShareStateBlock_impl);
}

}  // namespace engine

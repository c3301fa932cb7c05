/*
 * Encodes a billboard chain's buffer hand-overs, buffer contents and draws as command records on
 * the game thread, and decodes them on the render thread. Each writer has a handler that must read
 * the same offsets. The buffer records go through shared helpers, while the draw record is packed
 * and unpacked here field by field. Buffer records take their id from a RuntimeCommand, whereas
 * the draw record has a fixed id whose handler is installed separately.
 */
#include "particles3d/PUBillboardChainRecords.h"

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLHeaders.h"
#include "particles3d/PUBillboardChainProxy.h"
#include "particles3d/Particle3DRecords.h"

#include <cstring>

namespace engine {

namespace {

using Create = BillboardChainBufferCreateRecord;
using Update = BillboardChainUpdateRecord;
constexpr BufferUpdateLayout kUpdate{Update::kProxy, Update::kFirst, Update::kCount, Update::kUsage};
// The shared update code has its own payload offset, 24 here, so a field added to the header has
// to change both.
static_assert(Update::kPayload == BufferUpdateLayout::kPayload);
// The create handlers below read through BufferCreateLayout, so these offsets have to agree:
// buffer at 4, twin at 12, 20 bytes in all.
static_assert(Create::kBuffer == BufferCreateLayout::kBuffer && Create::kProxy == BufferCreateLayout::kProxy &&
              Create::kSize == BufferCreateLayout::kSize);

// Registered once in the program's run, by the first chain that writes the id.
RuntimeCommand s_vertexCreate{Create::kVertexId, &RCMD_BillboardChainVertexBufferCreate_impl};
RuntimeCommand s_indexCreate{Create::kIndexId, &RCMD_BillboardChainIndexBufferCreate_impl};
RuntimeCommand s_vertexUpdate{Update::kVertexId, &RCMD_BillboardChainVertexUpdate_impl};
RuntimeCommand s_indexUpdate{Update::kIndexId, &RCMD_BillboardChainIndexUpdate_impl};

// Not for create records: they hold the buffer pointer at this offset, 4, and the twin at 12.
PUBillboardChainProxy* twinOf(const std::uint8_t* r) { return readCommandField<PUBillboardChainProxy*>(r, Update::kProxy); }

}  // namespace

void WriteBillboardChainVertexBufferCreate(ZQCommandBuffer& buffer, VertexBuffer* vertices, PUBillboardChainProxy* twin) {
    if (auto id = s_vertexCreate.acquire(buffer)) WriteBufferCreate(buffer, *id, kCommandFlagPrepass, vertices, twin);
}

void WriteBillboardChainIndexBufferCreate(ZQCommandBuffer& buffer, IndexBuffer* indices, PUBillboardChainProxy* twin) {
    if (auto id = s_indexCreate.acquire(buffer)) WriteBufferCreate(buffer, *id, kCommandFlagPrepass, indices, twin);
}

void WriteBillboardChainVertexUpdate(ZQCommandBuffer& buffer, PUBillboardChainProxy* twin,
                                     const Particle3DVertex* vertices, std::uint32_t count) {
    if (auto id = s_vertexUpdate.acquire(buffer))
        WriteBufferUpdate(buffer, *id, kUpdate, twin, vertices, count, sizeof(Particle3DVertex), GL_STATIC_DRAW);
}

void WriteBillboardChainIndexUpdate(ZQCommandBuffer& buffer, PUBillboardChainProxy* twin, const void* indices,
                                    std::uint32_t count, std::uint32_t indexSize) {
    // The indices arrive as untyped memory, so indexSize has to match their real width.
    if (auto id = s_indexUpdate.acquire(buffer))
        WriteBufferUpdate(buffer, *id, kUpdate, twin, indices, count, indexSize, GL_STATIC_DRAW);
}

void WriteBillboardChainDraw(ZQCommandBuffer& buffer, PUBillboardChainProxy* twin, const BillboardChainDrawValues& v) {
    using R = BillboardChainDrawRecord;
    std::uint8_t* r = beginCommandRecord(buffer, R::kSize, R::kId, 0);
    if (!r) return;
    writeCommandField(r, R::kProxy, twin);
    writeCommandField(r, R::kBlendSrc, v.blendSrc);
    writeCommandField(r, R::kBlendDst, v.blendDst);
    writeCommandField(r, R::kIndexCount, v.indexCount);
    writeCommandField(r, R::kTransform, v.transform);
    // Widening the flag to four bytes clears bytes 89 to 91 too; draw reads byte 88 alone, which
    // holds the flag in little-endian order.
    writeCommandField(r, R::kDrawLate, std::uint32_t(v.drawLate));  // with its zeroed padding
    writeCommandField(r, R::kDepthKey, v.depthKey);
    writeCommandField(r, R::kGlobalZ, v.globalZ);
    // Bytes 100 to 103: the two flags, then zeros, so the record ends at 104 with no byte left
    // unset.
    const std::uint8_t tail[4] = {v.renderFlags, v.checkAABBVisible, 0, 0};
    std::memcpy(r + R::kRenderFlags, tail, 4);
}

std::uint32_t RCMD_BillboardChainVertexBufferCreate_impl(const std::uint8_t* r) {
    return RunVertexBufferCreate(r, readCommandField<PUBillboardChainProxy*>(r, BufferCreateLayout::kProxy));
}

std::uint32_t RCMD_BillboardChainIndexBufferCreate_impl(const std::uint8_t* r) {
    return RunIndexBufferCreate(r, readCommandField<PUBillboardChainProxy*>(r, BufferCreateLayout::kProxy));
}

std::uint32_t RCMD_BillboardChainVertexUpdate_impl(const std::uint8_t* r) {
    PUBillboardChainProxy* twin = twinOf(r);
    // A null twin is passed on as a null buffer, because the shared runner still has to supply
    // this handler's return value.
    return RunVertexUpdate(r, kUpdate, twin ? twin->vertexBuffer : nullptr, [] { logErrorDebug("vertex update error"); });
}

std::uint32_t RCMD_BillboardChainIndexUpdate_impl(const std::uint8_t* r) {
    PUBillboardChainProxy* twin = twinOf(r);
    return RunIndexUpdate(r, kUpdate, twin ? twin->indexBuffer : nullptr, [] { logErrorDebug("index update error"); });
}

std::uint32_t RCMD_BillboardChainDraw_impl(const std::uint8_t* r) {
    using R = BillboardChainDrawRecord;
    if (auto* twin = readCommandField<PUBillboardChainProxy*>(r, R::kProxy)) {
        twin->depthKey = readCommandField<std::uint32_t>(r, R::kDepthKey);
        twin->globalZOrder = readCommandField<float>(r, R::kGlobalZ);
        twin->renderFlags = r[R::kRenderFlags];
        twin->checkAABBVisible = r[R::kCheckAABBVisible];
        twin->draw(r);
    }
    // Returned for a null twin too, so the result is the full 104 bytes whether or not anything
    // was drawn.
    return R::kSize;
}

void InstallBillboardChainDrawHandler() { installCommandHandler(BillboardChainDrawRecord::kId, &RCMD_BillboardChainDraw_impl); }

}  // namespace engine

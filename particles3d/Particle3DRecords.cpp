/*
 * Packs the particle renderers' work into command records and runs those records against the
 * twins. Each Write function on the game thread has a matching RCMD handler on the render thread,
 * and both use the same offsets from the record structs, so a layout change has to reach both
 * sides. Buffer creation and updates go through shared helpers that are given the layout, while
 * the draw and share records are written field by field. The install function connects the record
 * ids to their handlers.
 */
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
// The offsets are positional and not in byte order: proxy 16, first 8, count 4, usage 12. Swapping
// two of them would still compile.
constexpr BufferUpdateLayout kUpdate{Update::kProxy, Update::kFirst, Update::kCount, Update::kUsage};
static_assert(Update::kPayload == BufferUpdateLayout::kPayload);
// The create handlers read through BufferCreateLayout, so these offsets have to agree with the
// ones declared for records 85 and 87.
static_assert(Create::kBuffer == BufferCreateLayout::kBuffer && Create::kProxy == BufferCreateLayout::kProxy &&
              Create::kSize == BufferCreateLayout::kSize);

// For update records only, where the twin sits at offset 16; create records hold it at 12.
Particle3DRenderProxy* twinOf(const std::uint8_t* r) { return readCommandField<Particle3DRenderProxy*>(r, Update::kProxy); }

}  // namespace

// Takes a snapshot of the values: the render thread reads the copy in the record and not the
// caller's struct.
void WriteParticle3DDraw(ZQCommandBuffer& buffer, Particle3DRenderProxy* twin, const Particle3DDrawValues& v) {
    using R = Particle3DDrawRecord;
    std::uint8_t* r = beginCommandRecord(buffer, R::kSize, R::kId, 0);
    if (!r) return;
    writeCommandField(r, R::kProxy, twin);
    writeCommandField(r, R::kTexture, v.texture);
    // Fills bytes 20 to 23 in one write. The handler reads back just the 16-bit value at 20, which
    // on a little-endian machine is the low half.
    writeCommandField(r, R::kRenderFlags, std::uint32_t(v.renderFlags));  // with its zeroed padding
    writeCommandField(r, R::kDepthKey, v.depthKey);
    writeCommandField(r, R::kGlobalZ, v.globalZ);
    // One copy covers bytes 32 to 35, so the array order must follow kDepthTest, kDepthWrite and
    // kDrawLate; the last byte is padding.
    const std::uint8_t switches[4] = {v.depthTest, v.depthWrite, v.drawLate, 0};
    std::memcpy(r + R::kDepthTest, switches, 4);
    writeCommandField(r, R::kTransform, v.transform);
    writeCommandField(r, R::kVertexCount, v.vertexCount);
    writeCommandField(r, R::kIndexCount, v.indexCount);
    writeCommandField(r, R::kBlendSrc, v.blendSrc);
    writeCommandField(r, R::kBlendDst, v.blendDst);
}

// The caller chooses the command flag here, whereas index buffers are written with the prepass
// flag.
void WriteParticle3DVertexBufferCreate(ZQCommandBuffer& buffer, VertexBuffer* vertices, Particle3DRenderProxy* twin,
                                       std::uint8_t flag) {
    WriteBufferCreate(buffer, Create::kVertexId, flag, vertices, twin);
}

void WriteParticle3DIndexBufferCreate(ZQCommandBuffer& buffer, IndexBuffer* indices, Particle3DRenderProxy* twin) {
    WriteBufferCreate(buffer, Create::kIndexId, kCommandFlagPrepass, indices, twin);
}

// Each vertex takes 36 bytes, so 100 vertices make a payload of 3600 bytes behind the 24-byte
// header.
void WriteParticle3DVertexUpdate(ZQCommandBuffer& buffer, Particle3DRenderProxy* twin, const Particle3DVertex* vertices,
                                 std::uint32_t count) {
    WriteBufferUpdate(buffer, Update::kVertexId, kUpdate, twin, vertices, count, sizeof(Particle3DVertex), GL_DYNAMIC_DRAW);
}

// indexSize is the size in bytes of one index: 600 two-byte indices make a payload of 1200 bytes.
void WriteParticle3DIndexUpdate(ZQCommandBuffer& buffer, Particle3DRenderProxy* twin, const void* indices,
                                std::uint32_t count, std::uint32_t indexSize) {
    WriteBufferUpdate(buffer, Update::kIndexId, kUpdate, twin, indices, count, indexSize, GL_STATIC_DRAW);
}

void WriteParticle3DShareStateBlock(ZQCommandBuffer& buffer, Particle3DRenderProxy* source,
                                    Particle3DRenderProxy* destination) {
    using R = Particle3DShareStateBlockRecord;
    std::uint8_t* r = beginCommandRecord(buffer, R::kSize, R::kId, 0);
    if (!r) return;
    writeCommandField(r, R::kSource, source);
    writeCommandField(r, R::kDestination, destination);
}

// Copies the record's switches and keys into the twin, then lets it draw. A null twin skips the
// work, yet the full 116 bytes are still reported as the record's size.
std::uint32_t RCMD_Particle3DDraw_impl(const std::uint8_t* r) {
    using R = Particle3DDrawRecord;
    if (auto* twin = readCommandField<Particle3DRenderProxy*>(r, R::kProxy)) {
        twin->depthTest = r[R::kDepthTest] != 0;
        twin->depthWrite = r[R::kDepthWrite] != 0;
        twin->drawLate = r[R::kDrawLate] != 0;
        twin->depthKey = readCommandField<std::uint32_t>(r, R::kDepthKey);
        twin->renderFlags = readCommandField<std::uint16_t>(r, R::kRenderFlags);
        twin->globalZOrder = readCommandField<float>(r, R::kGlobalZ);
        // Comes last because the entity twin's draw takes depth state, order key, flags and global
        // Z from the fields set above, and reads only the rest from the record.
        twin->draw(r);
    }
    return R::kSize;
}

// Reads the twin at the shared create offset; RunVertexBufferCreate does the rest and supplies the
// record size.
std::uint32_t RCMD_RenderVertexBufferCreate_impl(const std::uint8_t* r) {
    return RunVertexBufferCreate(r, readCommandField<Particle3DRenderProxy*>(r, BufferCreateLayout::kProxy));
}

std::uint32_t RCMD_RenderIndexBufferCreate_impl(const std::uint8_t* r) {
    return RunIndexBufferCreate(r, readCommandField<Particle3DRenderProxy*>(r, BufferCreateLayout::kProxy));
}

std::uint32_t RCMD_RenderVertexBufferUpdate_impl(const std::uint8_t* r) {
    Particle3DRenderProxy* twin = twinOf(r);
    // A null twin and a twin without a vertex buffer look the same from here: both pass a null
    // buffer along with the callback that logs the error.
    return RunVertexUpdate(r, kUpdate, twin ? twin->vertexBuffer : nullptr,
                           [] { logError("RCMD_RenderVertexBufferUpdate_impl  update error, vertexBuffer is null"); });
}

std::uint32_t RCMD_RenderIndexBufferUpdate_impl(const std::uint8_t* r) {
    Particle3DRenderProxy* twin = twinOf(r);
    // The size returned comes from the helper, since the payload makes these records vary in
    // length.
    return RunIndexUpdate(r, kUpdate, twin ? twin->indexBuffer : nullptr, [] {
        logErrorDebug("update error");
        logError("RCMD_RenderIndexBufferUpdate_impl  update error, indexBuffer is null");
    });
}

std::uint32_t RCMD_Particle3DShareStateBlock_impl(const std::uint8_t* r) {
    using R = Particle3DShareStateBlockRecord;
    auto* source = readCommandField<Particle3DRenderProxy*>(r, R::kSource);
    auto* destination = readCommandField<Particle3DRenderProxy*>(r, R::kDestination);
    // Both twins are needed; with either one null the record has no effect, but its size is still
    // returned.
    if (source && destination) destination->shareStateBlockOf(*source);
    return R::kSize;
}

// Has to run before records with these ids are executed; Particle3DRender::initProxy requests it
// through installCommandHandlersOnce.
void InstallParticle3DRenderHandlers() {
    installCommandHandler(Particle3DDrawRecord::kId, &RCMD_Particle3DDraw_impl);
    installCommandHandler(Create::kVertexId, &RCMD_RenderVertexBufferCreate_impl);
    installCommandHandler(Update::kVertexId, &RCMD_RenderVertexBufferUpdate_impl);
    installCommandHandler(Create::kIndexId, &RCMD_RenderIndexBufferCreate_impl);
    installCommandHandler(Update::kIndexId, &RCMD_RenderIndexBufferUpdate_impl);
    installCommandHandler(Particle3DShareStateBlockRecord::kId, &RCMD_Particle3DShareStateBlock_impl);
}

}  // namespace engine

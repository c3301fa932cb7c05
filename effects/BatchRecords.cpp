/*
 * Carries batch draws and material changes from the game thread to the render thread as flat
 * records in a command buffer. The Write functions reserve a record and store the twin pointer and
 * its values at fixed byte offsets; the RCMD functions read the same offsets back on the other
 * side. A draw handler prepares the twin's command, gives it a function to run and then submits
 * it, in that order. Handlers return their record's size in bytes whether or not they drew
 * anything, so a skipped draw still reports its full length.
 */
#include "effects/BatchRecords.h"

#include "effects/BatchProxies.h"
#include "effects/EffectRenderer.h"
#include "effects/RibbonBatches.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Log.h"
#include "engine/2d/SceneServices.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/VertexBuffer.h"
#include "platform/ByteCopy.h"

#include <cstring>

namespace Eff3D {

using engine::Mat4;
using engine::readCommandField;
using engine::writeCommandField;

namespace {

// A record larger than this cannot be reserved whatever the buffer's room.
constexpr std::uint64_t kLargestRecord = 0x7FFFFFFC;

// The fields the three draw records share, at their own offsets.
struct DrawOffsets {
    // Quad records keep the order at byte 208, because their quad count sits at 204; ribbon
    // records keep it at 204 and their vertex count at 216. Colour is at 220 in both.
    std::uint32_t order, batchFlags, drawFlags, color;
};
constexpr DrawOffsets kBatchOffsets{BatchDrawRecord::kOrder, BatchDrawRecord::kBatchFlags, BatchDrawRecord::kDrawFlags,
                                    BatchDrawRecord::kColor};
constexpr DrawOffsets kRibbonOffsets{RibbonDrawRecord::kOrder, RibbonDrawRecord::kBatchFlags,
                                     RibbonDrawRecord::kDrawFlags, RibbonDrawRecord::kColor};
// Ribbon records are written and read through the BatchDrawRecord matrix offsets as well, so these
// must agree. The twin's offset follows, since both layouts pin it right before the model.
static_assert(BatchDrawRecord::kModel == RibbonDrawRecord::kModel && BatchDrawRecord::kView == RibbonDrawRecord::kView &&
              BatchDrawRecord::kViewProj == RibbonDrawRecord::kViewProj);

// Stores what the quad and ribbon records have in common; the count, and a ribbon's vertices, are
// left to the caller.
void writeDrawValues(std::uint8_t* r, EffectBatchProxy* twin, const BatchDrawValues& v, const DrawOffsets& at) {
    writeCommandField(r, BatchDrawRecord::kProxy, twin);
    writeCommandField(r, BatchDrawRecord::kModel, v.model);
    writeCommandField(r, BatchDrawRecord::kView, v.view);
    writeCommandField(r, BatchDrawRecord::kViewProj, v.viewProjection);
    writeCommandField(r, at.order, v.order);
    // Widened to 32 bits so that the two bytes after the flags become zero instead of keeping what
    // the buffer held. submitDraw reads 16 bits back from the same offset.
    writeCommandField(r, at.batchFlags, std::uint32_t(v.batchFlags));  // with its zeroed padding
    writeCommandField(r, at.drawFlags, v.drawFlags);
    writeCommandField(r, at.color, v.color);
}

// The twin's command set up from a draw record, then routed.
template <class Twin>
Twin* prepareDraw(const std::uint8_t* r, const DrawOffsets& at) {
    // The pointer was stored as EffectBatchProxy* and comes back as Twin* with no cast between, so
    // EffectBatchProxy must stay the first base of the twin classes.
    auto* twin = readCommandField<Twin*>(r, BatchDrawRecord::kProxy);
    if (!twin || !twin->drawable()) return nullptr;
    twin->displayColor = readCommandField<engine::Vec4>(r, at.color);
    twin->command.init(readCommandField<float>(r, at.order),
                       engine::toDirectorMatrix(readCommandField<Mat4>(r, BatchDrawRecord::kModel)),
                       readCommandField<std::uint32_t>(r, at.drawFlags));
    return twin;
}

// Comes last: submit routes the command onwards, so command.func must already be set.
template <class Twin>
void submitDraw(Twin* twin, const std::uint8_t* r, const DrawOffsets& at) {
    twin->submit(readCommandField<Mat4>(r, BatchDrawRecord::kModel), readCommandField<Mat4>(r, BatchDrawRecord::kView),
                 readCommandField<Mat4>(r, BatchDrawRecord::kViewProj), readCommandField<std::uint16_t>(r, at.batchFlags),
                 readCommandField<std::uint32_t>(r, at.drawFlags));
}

template <class Twin>
std::uint32_t runQuadDraw(const std::uint8_t* r) {
    if (auto* twin = prepareDraw<Twin>(r, kBatchOffsets)) {
        const auto quads = readCommandField<std::int32_t>(r, BatchDrawRecord::kQuads);
        // The count is captured by value, so the function does not depend on the record's bytes
        // still being there when it runs.
        twin->command.func = [twin, quads] { twin->onDraw(quads); };
        submitDraw(twin, r, kBatchOffsets);
    }
    return BatchDrawRecord::kSize;
}

}  // namespace

// The id picks the handler, and the handler decides which class the twin is read as: 68 needs a
// line twin, 69 a quad twin.
void WriteBatchDraw(engine::ZQCommandBuffer& buffer, std::uint16_t id, EffectBatchProxy* twin, std::int32_t quads,
                    const BatchDrawValues& values) {
    std::uint8_t* r = engine::beginCommandRecord(buffer, BatchDrawRecord::kSize, id, 0);
    if (!r) return;
    writeDrawValues(r, twin, values, kBatchOffsets);
    writeCommandField(r, BatchDrawRecord::kQuads, quads);
}

// Copies the vertices into the record, so the caller's array is free again on return. A strip of 4
// vertices takes 236 + 4 * 24 = 332 bytes.
void WriteRibbonDraw(engine::ZQCommandBuffer& buffer, EffectBatchProxy* twin, const RibbonVertex* vertices,
                     std::uint32_t count, const BatchDrawValues& values) {
    // Computed in 64 bits so that a huge count cannot wrap: 178956971 vertices need 4294967540
    // bytes, which 32 bits would turn into 244 and let past the limit.
    const std::uint64_t size = RibbonDrawRecord::sizeFor(count);
    if (size > kLargestRecord) {
        engine::logError("cbq space alloc failed!");
        return;
    }
    std::uint8_t* r = engine::beginCommandRecord(buffer, std::uint32_t(size), RibbonDrawRecord::kId, 0);
    if (!r) return;
    writeDrawValues(r, twin, values, kRibbonOffsets);
    // The size limit above keeps the count below 90 million, so the signed cast cannot turn it
    // negative.
    writeCommandField(r, RibbonDrawRecord::kVertexCount, std::int32_t(count));
    engine::copyBytes(r + RibbonDrawRecord::kVertices, vertices, std::size_t(count) * sizeof(RibbonVertex));
}

void WriteBatchMaterial(engine::ZQCommandBuffer& buffer, EffectBatchProxy* twin, const EffectMaterial& m) {
    std::uint8_t* r = engine::beginCommandRecord(buffer, BatchMaterialRecord::kSize, BatchMaterialRecord::kId, 0);
    if (!r) return;
    writeCommandField(r, BatchMaterialRecord::kProxy, twin);
    writeCommandField(r, BatchMaterialRecord::kHue, std::int32_t(m.hue));
    writeCommandField(r, BatchMaterialRecord::kSaturation, std::int32_t(m.saturation));
    writeCommandField(r, BatchMaterialRecord::kBright, std::int32_t(m.bright));
    writeCommandField(r, BatchMaterialRecord::kTColorMatrix, m.tColorMatrix);
    // One copy fills bytes 88 to 91: the three switches in the order of their offsets, then a zero
    // for the padding that ends the record.
    const std::uint8_t switches[4] = {m.hslEnabled, m.tColorEnabled, m.useZQ2DShader, 0};
    std::memcpy(r + BatchMaterialRecord::kHslEnabled, switches, 4);
}

std::uint32_t RCMD_LineEmitterBatchDraw_impl(const std::uint8_t* r) { return runQuadDraw<LineEmitterBatchProxy>(r); }

std::uint32_t RCMD_QuadEmitterBatchDraw_impl(const std::uint8_t* r) { return runQuadDraw<QuadEmitterBatchProxy>(r); }

std::uint32_t RCMD_RibbonEmitterBatchDraw_impl(const std::uint8_t* r) {
    // A negative count is treated as 0, which keeps the returned size at the 236-byte header or
    // more.
    const std::int32_t count = std::max(readCommandField<std::int32_t>(r, RibbonDrawRecord::kVertexCount), 0);
    const auto size = std::uint32_t(RibbonDrawRecord::sizeFor(std::uint32_t(count)));
    // An empty strip or a null twin ends before the allocation and so takes no room in the shared
    // pool.
    auto* twin = count > 0 ? prepareDraw<RibbonEmitterBatchProxy>(r, kRibbonOffsets) : nullptr;
    engine::VertexBuffer* buffer = nullptr;
    int first = 0;
    // A strip the shared pool cannot hold is skipped as a whole.
    if (!twin || !engine::Renderer::getInstance()->getVertexBufferAllocator().allocate(count, &buffer, &first))
        return size;
    // The strip goes into the pool now, while the record is at hand; the function below needs just
    // its place. With first 100 and count 4 it draws vertices 100 to 103.
    buffer->updateVertices(r + RibbonDrawRecord::kVertices, count, first);
    twin->command.func = [twin, buffer, count, first] { twin->onDraw(buffer, count, first); };
    submitDraw(twin, r, kRibbonOffsets);
    return size;
}

// Unlike the draws, this does not ask drawable(): a twin without its vertex buffer still takes the
// material.
std::uint32_t RCMD_EffectBatchApplyMaterial_impl(const std::uint8_t* r) {
    if (auto* twin = readCommandField<EffectBatchProxy*>(r, BatchMaterialRecord::kProxy)) {
        EffectMaterialValues m;
        m.hue = readCommandField<std::int32_t>(r, BatchMaterialRecord::kHue);
        m.saturation = readCommandField<std::int32_t>(r, BatchMaterialRecord::kSaturation);
        m.bright = readCommandField<std::int32_t>(r, BatchMaterialRecord::kBright);
        m.tColorMatrix = readCommandField<Mat4>(r, BatchMaterialRecord::kTColorMatrix);
        m.hslEnabled = r[BatchMaterialRecord::kHslEnabled] != 0;
        m.tColorEnabled = r[BatchMaterialRecord::kTColorEnabled] != 0;
        m.useZQ2DShader = r[BatchMaterialRecord::kUseZQ2DShader] != 0;
        twin->applyMaterial(m);
    }
    return BatchMaterialRecord::kSize;
}

// Each id must be paired with the handler that knows its layout; a handler run on another record
// would read the wrong offsets and return the wrong size.
void InstallBatchRecordHandlers() {
    engine::installCommandHandler(BatchDrawRecord::kLineId, &RCMD_LineEmitterBatchDraw_impl);
    engine::installCommandHandler(BatchDrawRecord::kQuadId, &RCMD_QuadEmitterBatchDraw_impl);
    engine::installCommandHandler(RibbonDrawRecord::kId, &RCMD_RibbonEmitterBatchDraw_impl);
    engine::installCommandHandler(BatchMaterialRecord::kId, &RCMD_EffectBatchApplyMaterial_impl);
    engine::installCommandHandler(RemnantDrawRecord::kId, &RCMD_RemnantMeshCommandItemDraw_impl);
}

}  // namespace Eff3D

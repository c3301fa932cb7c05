/*
 * Holds a label's last received quads on the render thread and turns each draw record into one
 * quad command over them. updateQuads replaces the held quads when the ticket's payload is found.
 * The record handler reads the twin out of the record and calls addDrawCommand, which fills the
 * command and passes it to a canvas or the queues. Both paths share command_, so init must have
 * set a program state before a record can draw.
 */
#include "text/LabelFreeTypeProxy.h"

#include <algorithm>
#include <cstring>

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "platform/ByteCopy.h"
#include "text/LabelFreeTypeRecords.h"

namespace engine {

void LabelFreeTypeProxy::init() {
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program_key::kLabelFreeType));
}

// The ticket's length has to match count quads exactly; a mismatch is handled like a missing
// payload, before anything held is touched.
bool LabelFreeTypeProxy::updateQuads(const ZQCommandBuffer& rendered, const DataBlockTicket& ticket, int count) {
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(V3F_C4B_T2F_Quad);
    const std::uint8_t* payload = ticket.length == bytes ? ticket.find(rendered) : nullptr;
    if (!payload) return false;
    quads_.resize(static_cast<std::size_t>(count));
    copyBytes(quads_.data(), payload, bytes);
    command_.setModelViewChanged();
    return true;
}

void LabelFreeTypeProxy::addDrawCommand(const std::uint8_t* record) {
    using R = LabelFreeTypeDrawRecord;
    dmath::Mat4 transform;
    std::memcpy(transform.m.data(), record + R::kTransform, 64);
    if (record[R::kTransformChanged]) command_.setModelViewChanged();
    const auto flags = readCommandField<std::uint32_t>(record, R::kFlags);
    // A record can announce more quads than a failed shipment left here: draw what is held.
    const int count = std::min<int>(static_cast<int>(readCommandField<std::uint32_t>(record, R::kQuadCount)),
                                    quadCount());
    const BlendFunc blend{readCommandField<std::uint32_t>(record, R::kBlendSrc),
                          readCommandField<std::uint32_t>(record, R::kBlendDst)};
    command_.init(readCommandField<float>(record, R::kGlobalZ), readCommandField<Texture2DProxy*>(record, R::kTexture),
                  getGLProgramState(), blend, quads_.data(), count, nullptr, transform, flags);
    applyDrawOrderKey(command_, flags, readCommandField<std::uint32_t>(record, R::kOrderKey));
    addToCanvasOrQueues(command_, readCommandField<RenderCommandSink*>(record, R::kCanvas));
}

// Returns the full record size even when the twin is null or has no program state, so a skipped
// record still counts as consumed.
std::uint32_t RCMD_LabelFreeTypeDraw_impl(const std::uint8_t* record) {
    auto* twin = readCommandField<LabelFreeTypeProxy*>(record, LabelFreeTypeDrawRecord::kProxy);
    if (twin && twin->getGLProgramState()) twin->addDrawCommand(record);
    return LabelFreeTypeDrawRecord::kSize;
}

}  // namespace engine

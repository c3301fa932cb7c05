/*
 * Turns records 39 and 40 into a render group whose first and last commands set and restore the
 * scissor state. The handlers only queue this work; the scissor calls are made when the queued
 * commands run.
 */
#include "engine/2d/ScissorNodeProxy.h"

#include <cstring>

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBufferRecord.h"

namespace engine {

void ScissorNodeProxy::onBeforeVisit(const Rect& rect) { scissor_.begin(rect); }

void ScissorNodeProxy::onAfterVisit() { scissor_.end(); }

std::uint32_t RCMD_ScissorNodeBegin_impl(const std::uint8_t* record) {
    auto* twin = readCommandField<ScissorNodeProxy*>(record, ScissorBeginRecord::kProxy);
    if (!twin) return ScissorBeginRecord::kSize;
    const bool temporary = record[ScissorBeginRecord::kRenderTarget] != 0;
    beginRenderGroup(temporary, twin->groupCommand(), twin, readCommandField<float>(record, ScissorBeginRecord::kGlobalZ),
                     readCommandField<std::uint32_t>(record, ScissorBeginRecord::kOrderKey),
                     readCommandField<std::uint32_t>(record, ScissorBeginRecord::kFlags), nullptr);
    float box[4];
    std::memcpy(box, record + ScissorBeginRecord::kRect, sizeof box);
    const Rect rect(box[0], box[1], box[2], box[3]);
    // kGroupBeforeZ places this ahead of the children's commands. The rectangle is captured by
    // value, as the command runs after this handler has returned.
    addGroupBracket(temporary, twin->beforeVisitCommand(), kGroupBeforeZ, [twin, rect] { twin->onBeforeVisit(rect); },
                    nullptr);
    return ScissorBeginRecord::kSize;
}

std::uint32_t RCMD_ScissorNodeEnd_impl(const std::uint8_t* record) {
    auto* twin = readCommandField<ScissorNodeProxy*>(record, ScissorEndRecord::kProxy);
    if (!twin) return ScissorEndRecord::kSize;
    // The closing bracket must join the group before popGroup() leaves it. Both handlers skip a
    // null twin, so pushes and pops stay paired.
    addGroupBracket(record[ScissorEndRecord::kRenderTarget] != 0, twin->afterVisitCommand(), kGroupAfterZ,
                    [twin] { twin->onAfterVisit(); }, nullptr);
    RenderQueues::getInstance()->popGroup();
    return ScissorEndRecord::kSize;
}

}  // namespace engine

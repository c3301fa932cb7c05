/*
 * Replays a clipping node's three records on the render thread as stencil steps around its
 * drawing. The begin handler opens a render group and adds the first bracket, the middle one adds
 * the switch from stencil to children, and the end one adds the last bracket and closes the group.
 * The steps run later, when the group's commands are processed, so the handlers must run in that
 * order and as a full set.
 */
#include "engine/2d/ClippingNodeProxy.h"

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBufferRecord.h"

namespace engine {

namespace {
struct StepFields {
    ClippingNodeProxy* twin;
    RenderCommandSink* canvas;
    bool temporary;
};

// Reads all three records, so the twin and canvas offsets of ClippingBeginRecord and
// ClippingStepRecord must stay equal (4 and 12). The target flag lies at 36 in one and 20 in the
// other, hence the parameter. It is written as a 32-bit 0 or 1 and read as its first byte, which
// relies on little-endian order.
StepFields readStep(const std::uint8_t* record, std::uint32_t renderTargetOffset) {
    return {readCommandField<ClippingNodeProxy*>(record, ClippingStepRecord::kProxy),
            readCommandField<RenderCommandSink*>(record, ClippingStepRecord::kCanvas),
            record[renderTargetOffset] != 0};
}

// One bracket command calling a step of the twin's stencil manager.
void addStencilStep(const StepFields& step, CustomCommand& own, float globalZ, void (StencilStateManager::*action)()) {
    ClippingNodeProxy* twin = step.twin;
    addGroupBracket(step.temporary, own, globalZ, [twin, action] { (twin->stencil().*action)(); }, step.canvas);
}
}  // namespace

ClippingNodeProxy::ClippingNodeProxy() : stencil_(std::make_unique<StencilStateManager>()) {}

ClippingNodeProxy::~ClippingNodeProxy() { stencil_->releaseGLObjects(); }

std::uint32_t RCMD_ClippingNodeBegin_impl(const std::uint8_t* record) {
    const StepFields step = readStep(record, ClippingBeginRecord::kRenderTarget);
    // A null twin opens no group; the other handlers test it too, so no group is closed in its
    // place.
    if (!step.twin) return ClippingBeginRecord::kSize;
    // The group holds the one reference of a render-texture pass; the steps borrow it.
    beginRenderGroup(step.temporary, step.twin->groupCommand(), step.twin,
                     readCommandField<float>(record, ClippingBeginRecord::kGlobalZ),
                     readCommandField<std::uint32_t>(record, ClippingBeginRecord::kOrderKey),
                     readCommandField<std::uint32_t>(record, ClippingBeginRecord::kFlags), step.canvas);
    addStencilStep(step, step.twin->beforeVisitCommand(), kGroupBeforeZ, &StencilStateManager::onBeforeVisit);
    return ClippingBeginRecord::kSize;
}

std::uint32_t RCMD_ClippingNodeAfterStencil_impl(const std::uint8_t* record) {
    const StepFields step = readStep(record, ClippingStepRecord::kRenderTarget);
    if (step.twin)
        addStencilStep(step, step.twin->afterDrawStencilCommand(), kGroupBeforeZ, &StencilStateManager::onAfterDrawStencil);
    return ClippingStepRecord::kSize;
}

std::uint32_t RCMD_ClippingNodeEnd_impl(const std::uint8_t* record) {
    const StepFields step = readStep(record, ClippingStepRecord::kRenderTarget);
    if (step.twin) {
        addStencilStep(step, step.twin->afterVisitCommand(), kGroupAfterZ, &StencilStateManager::onAfterVisit);
        // Comes after the last bracket is added, so that the bracket still lands inside this
        // node's group.
        RenderQueues::getInstance()->popGroup();
    }
    return ClippingStepRecord::kSize;
}

}  // namespace engine

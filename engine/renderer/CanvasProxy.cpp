/*
 * Collects the commands of a canvas's drawables and later passes them to the queues in one go.
 * addCommand fills the list, draw queues the canvas's own command, and drawCommands runs when that
 * command is executed and empties the list.
 */
#include "engine/renderer/CanvasProxy.h"

#include "engine/base/CommandBufferRecord.h"

namespace engine {

CanvasProxy::CanvasProxy() { DirtyRefRT::setDirty(false); }

void CanvasProxy::setDirty(bool dirty) {
    DirtyRefRT::setDirty(dirty);
    // Commands collected in a render where the canvas did not draw are dropped here.
    if (!dirty) commands_.clear();
}

void CanvasProxy::addCommand(RenderCommand* command) {
    commands_.push_back(command);
    // Only the first command after a clean state registers the canvas, so later ones do not list
    // it again.
    if (!isDirty()) {
        setDirty(true);
        RenderQueues::getInstance()->addFrameDirtyRef(this);
    }
}

void CanvasProxy::draw(float globalZ, std::uint32_t depth, std::uint32_t flags) {
    command_.init(globalZ);
    command_.func = [this] { drawCommands(); };
    command_.set3D((flags & (RenderCommand::kFlag3D | RenderCommand::kFlagOverlay)) != 0);
    command_.setDepth(depth);
    RenderQueues::getInstance()->addCommand(&command_);
}

void CanvasProxy::drawCommands() {
    if (commands_.empty()) return;
    RenderQueues* queues = RenderQueues::getInstance();
    for (RenderCommand* command : commands_) queues->processRenderCommand(command);
    commands_.clear();
}

// The record's size is the answer even for a null proxy, whose draw is skipped.
std::uint32_t RCMD_CanvasDraw_impl(const std::uint8_t* record) {
    auto* proxy = readCommandField<CanvasProxy*>(record, CanvasDrawRecord::kProxy);
    if (proxy)
        proxy->draw(readCommandField<float>(record, CanvasDrawRecord::kGlobalZ),
                    readCommandField<std::uint32_t>(record, CanvasDrawRecord::kOrderKey),
                    readCommandField<std::uint32_t>(record, CanvasDrawRecord::kFlags));
    return CanvasDrawRecord::kSize;
}

}  // namespace engine

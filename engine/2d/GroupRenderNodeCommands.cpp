/*
 * Opens render groups, adds their bracket commands and installs the record handlers of the group
 * drawers. A begin handler opens a group here, which makes the group's queue the current one, and
 * commands recorded until the matching pop land in it. Each command is either the twin's own or,
 * in a render-texture pass, a temporary one.
 */
#include "engine/2d/GroupRenderNodeCommands.h"

#include "engine/2d/ClippingNodeProxy.h"
#include "engine/2d/GroupRenderNodeProxy.h"
#include "engine/2d/LayerColorProxy.h"
#include "engine/2d/ScissorNodeProxy.h"
#include "engine/2d/SpriteColor.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/ThreadTaskManager.h"

namespace engine {

void beginRenderGroup(bool temporary, GroupCommand& own, RefProxy* twin, float globalZ, std::uint32_t orderKey,
                      std::uint32_t flags, RenderCommandSink* canvas) {
    GroupCommand& group = recordCommand(temporary, own, twin);
    group.init(globalZ, dmath::Mat4::identity(), flags);
    applyDrawOrderKey(group, flags, orderKey);
    addToCanvasOrQueues(group, canvas);
    // Pushed only after the group command is added, so that command goes to the enclosing queue
    // and not into the queue it stands for.
    RenderQueues::getInstance()->pushGroup(group.getRenderQueueID());
}

void addGroupBracket(bool temporary, CustomCommand& own, float globalZ, std::function<void()> action,
                     RenderCommandSink* canvas) {
    // No owner is passed, so a temporary bracket does not retain the twin; its action relies on
    // the retain made in beginRenderGroup.
    CustomCommand& command = recordCommand(temporary, own);
    command.init(globalZ);
    command.func = std::move(action);
    addToCanvasOrQueues(command, canvas);
}

namespace {
void installRenderGroupCommandHandlers() {
    installCommandHandler(LayerColorDrawRecord::kId, &RCMD_LayerColorDraw_impl);
    installCommandHandler(ClippingBeginRecord::kId, &RCMD_ClippingNodeBegin_impl);
    installCommandHandler(ClippingStepRecord::kAfterStencilId, &RCMD_ClippingNodeAfterStencil_impl);
    installCommandHandler(ClippingStepRecord::kEndId, &RCMD_ClippingNodeEnd_impl);
    installCommandHandler(GroupRenderBeginRecord::kId, &RCMD_GroupRenderNodeBegin_impl);
    installCommandHandler(GroupRenderEndRecord::kId, &RCMD_GroupRenderNodeEnd_impl);
    installCommandHandler(ScissorBeginRecord::kId, &RCMD_ScissorNodeBegin_impl);
    installCommandHandler(ScissorEndRecord::kId, &RCMD_ScissorNodeEnd_impl);
    installCommandHandler(ShaderKindRecord::kId, &RCMD_SpriteAlphaTestShader_impl);
}
}  // namespace

void ensureRenderGroupCommandHandlers() { installCommandHandlersOnce(&installRenderGroupCommandHandlers); }

}  // namespace engine

// Frame-buffer jobs: a query run once inside the render thread's next frame (at its begin-frame
// record), its answer handed back on the game thread.
#include <memory>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

namespace engine {

int Renderer::execJobKind(const std::string& name) {
    if (name == "GetDefaultFramebufferName") return kExecJobDefaultFramebuffer;
    if (name == "GetSpecificFramebufferName") return kExecJobSpecificFramebuffer;
    return kExecJobUnknown;
}

void Renderer::addExecJob(const std::string& name, FrameBuffer* frameBuffer, ExecJobAnswer answer) {
    const int kind = execJobKind(name);
    FrameBufferProxy* target = kind == kExecJobSpecificFramebuffer && frameBuffer ? frameBuffer->getProxy() : nullptr;
    if (frameBuffer) frameBuffer->retain();  // keeps the twin until the answer is back
    ThreadTaskManager::getInstance()->postRenderTask([this, kind, target, frameBuffer, answer] {
        auto* command = new CustomCommand();
        command->func = [this, kind, target, frameBuffer, answer, command] {
            std::vector<int> names;
            if (kind == kExecJobDefaultFramebuffer) {
                names = {static_cast<int>(GL::getBoundFramebuffer())};
            } else if (kind == kExecJobSpecificFramebuffer && target) {
                names = {static_cast<int>(target->getFBO()), static_cast<int>(target->getPreviousFBO())};
            }
            Director::getInstance()->getScheduler()->performFunctionInGameThread([names, answer, frameBuffer] {
                if (!names.empty() && answer) answer(names);
                if (frameBuffer) frameBuffer->release();
            });
            // Each job runs once: taken out of the frame-begin list after this frame's pass.
            ThreadTaskManager::getInstance()->postRenderTask([this, command] {
                removeFrameBeginCommand(command);
                delete command;
            });
        };
        addFrameBeginCommand(command);
    });
}

}  // namespace engine

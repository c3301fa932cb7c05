/*
 * Gives each group command a render queue of its own and recycles the ids. The first init takes an
 * id, later ones keep it, and the destructor returns it for the next command.
 */
#include "engine/renderer/GroupCommand.h"

#include "engine/renderer/RenderQueues.h"

namespace engine {

GroupCommandManager::GroupCommandManager(RenderQueues& queues) : queues_(queues) { inUse_[0] = true; }

int GroupCommandManager::getGroupID() {
    int id;
    if (!unused_.empty()) {
        id = unused_.back();
        unused_.pop_back();
    } else {
        id = queues_.createRenderQueue();
    }
    inUse_[id] = true;
    return id;
}

void GroupCommandManager::releaseGroupID(int id) {
    // Skips the main queue's 0 and the -1 of a command never initialised.
    if (id <= 0) return;
    inUse_[id] = false;
    unused_.push_back(id);
}

GroupCommand::~GroupCommand() {
    if (renderQueueId_ > 0) RenderQueues::getInstance()->getGroupCommandManager().releaseGroupID(renderQueueId_);
}

void GroupCommand::takeQueue() {
    RenderQueues* queues = RenderQueues::getInstance();
    if (renderQueueId_ < 0) renderQueueId_ = queues->getGroupCommandManager().getGroupID();
    // Without this, commands from the previous init would still be queued.
    queues->getRenderQueue(renderQueueId_).clear();
}

void GroupCommand::init(float globalZ) {
    RenderCommand::init(globalZ, dmath::Mat4::identity(), 0);
    takeQueue();
}

void GroupCommand::init(float globalZ, const dmath::Mat4& modelView, std::uint32_t flags) {
    RenderCommand::init(globalZ, modelView, flags);
    takeQueue();
}

}  // namespace engine

#pragma once
// A command that draws another render queue in place (clipping, scissor and render-target
// nodes bracket their children with it). Queue ids come from the GroupCommandManager, which
// recycles them; id 0 is the main queue and is never handed out.
#include <unordered_map>
#include <vector>

#include "engine/renderer/RenderCommand.h"

namespace engine {

class RenderQueues;

class GroupCommandManager {
public:
    explicit GroupCommandManager(RenderQueues& queues);
    int getGroupID();
    void releaseGroupID(int id);

private:
    RenderQueues& queues_;
    std::unordered_map<int, bool> inUse_;
    std::vector<int> unused_;
};

class GroupCommand : public RenderCommand {
public:
    GroupCommand() : RenderCommand(Type::Group) {}
    ~GroupCommand() override;

    // Takes a queue id on first use and empties that queue every time.
    void init(float globalZ);
    void init(float globalZ, const dmath::Mat4& modelView, std::uint32_t flags);
    int getRenderQueueID() const { return renderQueueId_; }

private:
    void takeQueue();

    int renderQueueId_ = -1;
};

}  // namespace engine

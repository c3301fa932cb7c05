#pragma once
// The render-thread twin of a group render node: the group and bracket commands and the depth
// state to restore after the subtree. Render thread only.
#include <cstdint>

#include "engine/2d/NodeProxy.h"
#include "engine/base/LiveCount.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"

namespace engine {

class GroupRenderNode;

class GroupRenderNodeProxy : public NodeProxy, public LiveCounted<GroupRenderNodeProxy> {
public:
    void onBeforeVisit(bool clearDepth, bool depthTest, bool depthWrite);
    void onAfterVisit(bool clearDepthOnExit);

    GroupCommand& groupCommand() { return group_; }
    CustomCommand& beforeVisitCommand() { return beforeVisit_; }
    CustomCommand& afterVisitCommand() { return afterVisit_; }
    GroupRenderNode* groupRenderNode = nullptr;

private:
    GroupCommand group_;
    CustomCommand beforeVisit_, afterVisit_;
    bool savedDepthTest_ = false;
    bool savedDepthWrite_ = false;
};

// Record 30, group render begin, and record 31, group render end (flag byte 0).
struct GroupRenderBeginRecord {
    static constexpr std::uint16_t kId = 30;
    static constexpr std::uint32_t kProxy = 4;          // GroupRenderNodeProxy*
    static constexpr std::uint32_t kGlobalZ = 12;       // float
    static constexpr std::uint32_t kOrderKey = 16;      // uint32_t
    static constexpr std::uint32_t kFlags = 20;         // uint32_t
    static constexpr std::uint32_t kClearDepth = 24;    // uint8_t
    static constexpr std::uint32_t kDepthTest = 25;     // uint8_t
    static constexpr std::uint32_t kDepthWrite = 26;    // uint8_t
    static constexpr std::uint32_t kRenderTarget = 27;  // uint8_t
    static constexpr std::uint32_t kSize = 28;
};
static_assert(GroupRenderBeginRecord::kGlobalZ == GroupRenderBeginRecord::kProxy + sizeof(void*));

struct GroupRenderEndRecord {
    static constexpr std::uint16_t kId = 31;
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kRenderTarget = 12;
    static constexpr std::uint32_t kClearDepthOnExit = 13;
    static constexpr std::uint32_t kSize = 16;
};

std::uint32_t RCMD_GroupRenderNodeBegin_impl(const std::uint8_t* record);
std::uint32_t RCMD_GroupRenderNodeEnd_impl(const std::uint8_t* record);

}  // namespace engine

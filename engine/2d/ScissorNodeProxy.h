#pragma once
// The render-thread twin of a scissor node: the group and bracket commands and the scissor
// state to restore after the subtree. Render thread only.
#include <cstdint>

#include "engine/2d/NodeProxy.h"
#include "engine/2d/ScissorBracket.h"
#include "engine/base/LiveCount.h"
#include "engine/kit/Math.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Renderer.h"

namespace engine {

class ScissorNode;

class ScissorNodeProxy : public NodeProxy, public LiveCounted<ScissorNodeProxy> {
public:
    void onBeforeVisit(const Rect& rect);
    void onAfterVisit();

    GroupCommand& groupCommand() { return group_; }
    CustomCommand& beforeVisitCommand() { return beforeVisit_; }
    CustomCommand& afterVisitCommand() { return afterVisit_; }
    ScissorNode* scissorNode = nullptr;

private:
    GroupCommand group_;
    CustomCommand beforeVisit_, afterVisit_;
    ScissorBracket scissor_;
};

// Record 39, scissor begin, and record 40, scissor end (flag byte 0).
struct ScissorBeginRecord {
    static constexpr std::uint16_t kId = 39;
    static constexpr std::uint32_t kProxy = 4;          // ScissorNodeProxy*
    static constexpr std::uint32_t kGlobalZ = 12;       // float
    static constexpr std::uint32_t kOrderKey = 16;      // uint32_t
    static constexpr std::uint32_t kFlags = 20;         // uint32_t
    static constexpr std::uint32_t kRect = 24;          // 4 floats, points
    static constexpr std::uint32_t kRenderTarget = 40;  // uint8_t
    static constexpr std::uint32_t kSize = 44;
};
static_assert(ScissorBeginRecord::kGlobalZ == ScissorBeginRecord::kProxy + sizeof(void*));

struct ScissorEndRecord {
    static constexpr std::uint16_t kId = 40;
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kRenderTarget = 12;
    static constexpr std::uint32_t kSize = 16;
};

std::uint32_t RCMD_ScissorNodeBegin_impl(const std::uint8_t* record);
std::uint32_t RCMD_ScissorNodeEnd_impl(const std::uint8_t* record);

}  // namespace engine

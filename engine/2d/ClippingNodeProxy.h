#pragma once
// The render-thread twin of a clipping node: its stencil state manager and the group command
// and three custom commands that bracket the node's subtree (records 27, 28 and 29).
// Render thread only.
#include <cstdint>
#include <memory>

#include "engine/2d/NodeProxy.h"
#include "engine/base/LiveCount.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/StencilStateManager.h"

namespace engine {

class ClippingNode;

class ClippingNodeProxy : public NodeProxy, public LiveCounted<ClippingNodeProxy> {
public:
    ClippingNodeProxy();
    ~ClippingNodeProxy() override;

    StencilStateManager& stencil() { return *stencil_; }
    GroupCommand& groupCommand() { return group_; }
    CustomCommand& beforeVisitCommand() { return beforeVisit_; }
    CustomCommand& afterDrawStencilCommand() { return afterDrawStencil_; }
    CustomCommand& afterVisitCommand() { return afterVisit_; }
    // Back link, cleared on the render thread when the node lets the twin go; never followed.
    ClippingNode* clippingNode = nullptr;

private:
    std::unique_ptr<StencilStateManager> stencil_;
    GroupCommand group_;
    CustomCommand beforeVisit_, afterDrawStencil_, afterVisit_;
};

// Records 27 (clipping begin), 28 (stencil drawn) and 29 (clipping end), flag byte 0.
struct ClippingBeginRecord {
    static constexpr std::uint16_t kId = 27;
    static constexpr std::uint32_t kProxy = 4;           // ClippingNodeProxy*
    static constexpr std::uint32_t kCanvas = 12;         // RenderCommandSink* or null
    static constexpr std::uint32_t kGlobalZ = 20;        // float
    static constexpr std::uint32_t kOrderKey = 24;       // uint32_t
    static constexpr std::uint32_t kFlags = 28;          // uint32_t
    static constexpr std::uint32_t kAlphaThreshold = 32;  // float (the manager's own is used)
    static constexpr std::uint32_t kRenderTarget = 36;   // uint8_t
    static constexpr std::uint32_t kSize = 40;
};
static_assert(ClippingBeginRecord::kCanvas == ClippingBeginRecord::kProxy + sizeof(void*));

// Records 28 and 29 share one layout.
struct ClippingStepRecord {
    static constexpr std::uint16_t kAfterStencilId = 28;
    static constexpr std::uint16_t kEndId = 29;
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kCanvas = 12;
    static constexpr std::uint32_t kRenderTarget = 20;
    static constexpr std::uint32_t kSize = 24;
};
static_assert(ClippingStepRecord::kRenderTarget == ClippingStepRecord::kCanvas + sizeof(void*));

std::uint32_t RCMD_ClippingNodeBegin_impl(const std::uint8_t* record);
std::uint32_t RCMD_ClippingNodeAfterStencil_impl(const std::uint8_t* record);
std::uint32_t RCMD_ClippingNodeEnd_impl(const std::uint8_t* record);

}  // namespace engine

#pragma once
// The render-thread twin of a scroll layer: its group, the scissor brackets around its pages,
// and the page dots, computed in world space when the layer posts them and drawn as points
// after the pages. Render thread only.
#include <cstdint>
#include <vector>

#include "engine/2d/NodeProxy.h"
#include "engine/2d/ScissorBracket.h"
#include "engine/base/LiveCount.h"
#include "engine/kit/Math.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"

namespace engine {

class ScrollLayer;

// Where the dots go: count dots spacing apart, centred on the x factor of the width, at the
// y factor of the height (rounded up), from the origin, then through the node-to-world transform.
struct IndicatorLayout {
    int count = 0;
    Size contentSize;
    Vec2 origin;
    Mat4 nodeToWorld;
    float xFactor = 0.5f, yFactor = 0.125f, spacing = 16.0f;
};

class ScrollLayerProxy : public NodeProxy, public LiveCounted<ScrollLayerProxy> {
public:
    void setIndicatorPoints(const IndicatorLayout& layout);
    const std::vector<Vec2>& getIndicatorPoints() const { return points_; }
    void onBeginScissor(const Rect& rect) { scissor_.begin(rect); }
    // The dots (the current page's white, the others grey), then the scissor put back.
    void onEndScissor(bool show, int count, int current);

    GroupCommand& groupCommand() { return group_; }
    CustomCommand& beginCommand() { return begin_; }
    CustomCommand& endCommand() { return end_; }
    ScrollLayer* layer = nullptr;

private:
    GroupCommand group_;
    CustomCommand begin_, end_;
    ScissorBracket scissor_;
    std::vector<Vec2> points_;
};

// Record 42, scroll layer begin, and record 43, scroll layer end (flag byte 0).
struct ScrollLayerBeginRecord {
    static constexpr std::uint16_t kId = 42;
    static constexpr std::uint32_t kProxy = 4;       // ScrollLayerProxy*
    static constexpr std::uint32_t kGlobalZ = 12;    // float
    static constexpr std::uint32_t kOrderKey = 16;   // uint32_t
    static constexpr std::uint32_t kFlags = 20;      // uint32_t
    static constexpr std::uint32_t kClipRect = 24;   // 4 floats, world space
    static constexpr std::uint32_t kTemporary = 40;  // uint8_t: the render-texture flag
    static constexpr std::uint32_t kSize = 44;
};
static_assert(ScrollLayerBeginRecord::kGlobalZ == ScrollLayerBeginRecord::kProxy + sizeof(void*));

struct ScrollLayerEndRecord {
    static constexpr std::uint16_t kId = 43;
    static constexpr std::uint32_t kProxy = 4;       // ScrollLayerProxy*
    static constexpr std::uint32_t kPageCount = 12;  // int32_t, with the dots only
    static constexpr std::uint32_t kCurrent = 16;    // int32_t, counted from 1, with the dots only
    static constexpr std::uint32_t kShow = 20;       // uint8_t
    static constexpr std::uint32_t kTemporary = 21;  // uint8_t
    static constexpr std::uint32_t kSize = 24;
};
static_assert(ScrollLayerEndRecord::kPageCount == ScrollLayerEndRecord::kProxy + sizeof(void*));

std::uint32_t RCMD_ScrollLayerBegin_impl(const std::uint8_t* record);
std::uint32_t RCMD_ScrollLayerEnd_impl(const std::uint8_t* record);
// Game thread: the first scroll layer installs the handlers of records 42 and 43.
void ensureScrollLayerCommandHandlers();

}  // namespace engine

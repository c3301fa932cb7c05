#pragma once
// Six lists of commands (not owned), filled by global Z and the 3D, transparent and overlay
// flags, sorted once per frame, plus the four GL switches saved around drawing the queue.
#include <vector>

#include "engine/renderer/RenderCommand.h"

namespace engine {

class RenderQueue {
public:
    enum QueueGroup {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        OVERLAY_3D = 5,
        QUEUE_COUNT = 6,
    };

    RenderQueue();
    void push_back(RenderCommand* command);
    // The transparent list sorts stably when stableTransparent is set.
    void sort(bool stableTransparent);
    void clear();
    void saveRenderState();
    void restoreRenderState();

    const std::vector<RenderCommand*>& getSubQueue(int group) const { return lists_[group]; }
    std::size_t size() const;

private:
    std::vector<RenderCommand*> lists_[QUEUE_COUNT];
    bool savedCullFace_ = false;
    bool savedDepthTest_ = false;
    bool savedDepthWrite_ = false;
    bool savedBlend_ = true;
};

}  // namespace engine

#pragma once
// What the task manager needs of the render thread's owner (the Director with its renderer).
// Without a driver the manager stands alone: there is no render thread, the command buffers
// are absent and flushes run their work inline on the calling thread.
#include <cstdint>

namespace engine {

class RenderFrameDriver {
public:
    virtual ~RenderFrameDriver() = default;

    // Whether a render thread runs and will answer a wake-up.
    virtual bool hasRenderThread() const = 0;
    // Signals the frame-ready fence.
    virtual void wakeRenderThread() = 0;
    // Exchanges the two command buffers and the render task queue's sides.
    virtual void swapCommandBuffers() = 0;
    // Executes the render-side command buffer (which runs the render tasks in its turn).
    virtual void executeRenderCommands() = 0;
    // Game thread: writes the id-100 marker record; answers the offset the marker took.
    virtual std::uint32_t writeCommandFlushMarker() = 0;
    // Render thread: executes the render-side records not yet run, up to and including the
    // marker at the offset.
    virtual void executeRenderCommandsUntil(std::uint32_t offset) = 0;
};

}  // namespace engine

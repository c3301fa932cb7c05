#pragma once
// What the director needs of the renderer, which lives above engine/base and installs itself
// with Director::setRenderer before the render thread starts.
#include <cstdint>
#include <utility>

namespace engine {

class DirectorRenderer {
public:
    virtual ~DirectorRenderer() = default;
    // Render thread, once, right after the context became current: GL objects, the command
    // handler table, the pending initialisers, the global state blocks.
    virtual void initRenderThread() = 0;
    // Render thread: resets the render-side buffer, exchanges it with the director's
    // game-thread buffer, swaps the render task queue's sides, counts the frame.
    virtual void swapCommandBuffers() = 0;
    // Render thread: runs the render-side buffer (pre-pass, the frame's tasks, the records).
    virtual void executeCommandBuffer() = 0;
    // Render thread: runs the records not yet run up to the flush marker at the offset.
    virtual void executeCommandBufferUntil(std::uint32_t offset) = 0;
    // Render thread: reads the viewport and scissor state back into the renderer's cache.
    virtual void readBackViewportState() = 0;
    // Render thread: forgets the GL state cache (a purge); full also drops the program caches.
    virtual void invalidateStateCache(bool full) = 0;
    // Render thread: face culling on or off, recorded in both global state blocks.
    virtual void setCullFace(bool enabled, int face) = 0;
    // Render thread: the display-memory probe; answers (success, GL error).
    virtual std::pair<bool, int> probeDisplayMemory(int megabytes) = 0;
    // Render thread: glFlush.
    virtual void flushGL() = 0;
    // Render thread: glGetError.
    virtual int takeGLError() = 0;
};

}  // namespace engine

#pragma once
// The render thread's queues and command processing: handlers add commands to the queue on top
// of the group stack; the render record sorts the main queue and walks its lists in a fixed
// order (negative Z, opaque 3D, transparent 3D, zero Z, overlay, positive Z), each with its
// fixed GL state, batching triangles commands by material id and drawing mesh runs with one
// state set-up. Group commands draw their own queue in place.
//
// The renderer frame reaches this through installRenderQueues(): the render record (id 13)
// calls render or renderCurrentGroup; the clean record should call clean.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/RenderQueue.h"
#include "engine/renderer/TriangleBatcher.h"

namespace engine {

class DirtyRefRT;
class RefProxy;

// Where commands can be added besides the current queue (canvases).
class RenderCommandSink {
public:
    virtual ~RenderCommandSink() = default;
    virtual void addCommand(RenderCommand* command) = 0;
};

class RenderQueues {
public:
    // Render thread (or before it starts).
    static RenderQueues* getInstance();

    void addCommand(RenderCommand* command);
    void pushGroup(int renderQueueId);
    void popGroup();
    int createRenderQueue();
    RenderQueue& getRenderQueue(int id) { return groups_[static_cast<std::size_t>(id)]; }
    int getCurrentQueueId() const { return groupStack_.back(); }
    std::size_t getGroupStackSize() const { return groupStack_.size(); }
    GroupCommandManager& getGroupCommandManager() { return groupCommandManager_; }

    // The renderer deletes the command and releases the owner (once) in clean.
    void addTempCommand(RenderCommand* command, RefProxy* owner);
    void addFrameDirtyRef(DirtyRefRT* ref);
    void addCommandWithBlendEquation(RenderCommand* command, RenderCommandSink* canvas, std::uint8_t type);
    void addBlendEquationBegin(TrianglesCommand* command, RenderCommandSink* canvas, const MaterialRenderState& state);
    void addBlendEquationEnd(TrianglesCommand* command, RenderCommandSink* canvas, const MaterialRenderState& state);

    void render(bool withPostProcess);
    void renderCurrentGroup(bool withPostProcess);
    void clean();
    void processRenderCommand(RenderCommand* command);
    void visitRenderQueue(RenderQueue& queue);
    void endBatch();
    void drawBatchedTriangles() { batcher_.drawBatchedTriangles(); }

    void setDepthTest(bool enable, bool depthWrite);
    void setAlphaBlending(bool on);
    bool isDepthTestFor2D() const { return depthTestFor2D_; }
    bool isDepthWriteFor2D() const { return depthWriteFor2D_; }
    bool isRendering() const { return rendering_; }
    void dumpBatchState(std::string& out) const { batcher_.dumpBatchState(out); }
    TriangleBatcher& getBatcher() { return batcher_; }

    // Set by drawers whose transparent 3D commands must keep their order this frame.
    static void setStableSortTransparent(bool on) { stableSortTransparent_ = on; }
    static bool isStableSortTransparent() { return stableSortTransparent_; }

    // Post-processing (above this layer) draws a queue when installed; otherwise the queue is
    // drawn plainly.
    using PostProcessRenderer = std::function<void(RenderQueues&, RenderQueue&)>;
    void setPostProcessRenderer(PostProcessRenderer renderer) { postProcess_ = std::move(renderer); }

    // Game thread: the records written so far are executed before later render tasks.
    static void flushCommands();

private:
    RenderQueues();
    void drawQueue(RenderQueue& queue, bool withPostProcess);
    void closeMeshBatch(bool restoreDefault);
    void processMesh(MeshBatchCommand* command);
    void set2DState();
    void addToTarget(RenderCommand* command, RenderCommandSink* canvas);
    // Bracket 0 begins, bracket 1 ends a blend-equation command.
    void addBracket(TrianglesCommand* command, RenderCommandSink* canvas, int which, std::function<void()> function);

    std::vector<int> groupStack_;
    std::deque<RenderQueue> groups_;
    MeshBatchCommand* lastBatchedMesh_ = nullptr;
    TriangleBatcher batcher_;
    std::vector<std::pair<RefProxy*, RenderCommand*>> tempCommands_;
    std::vector<DirtyRefRT*> dirtyRefs_;
    GroupCommandManager groupCommandManager_;
    PostProcessRenderer postProcess_;
    bool rendering_ = false;
    bool depthTestFor2D_ = false;
    bool depthWriteFor2D_ = true;

    static bool stableSortTransparent_;
};

// Connects the queues to the renderer frame's render record.
void installRenderQueues();

}  // namespace engine

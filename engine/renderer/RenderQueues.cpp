/*
 * Collects render commands into numbered queues and draws them, merging neighbours where it can.
 * addCommand appends to the queue on top of the group stack; render sorts the main queue, visits
 * its lists in a fixed order and then frees what was kept for the frame. While visiting, triangles
 * gather in the batcher and meshes of equal material id share one state set-up, so whatever
 * changes GL state must first close the open batch. Group commands recurse into their own queue.
 * An optional post-processing hook can take over the drawing of a queue.
 */
#include "engine/renderer/RenderQueues.h"

#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/DirtyRefRT.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TargetContents.h"

namespace engine {

// Read by the sorts of the main queue and of group queues; clean() sets it back to false, so it
// holds for one frame at most.
bool RenderQueues::stableSortTransparent_ = false;

namespace {

void checkGLError(const char* function, int line) {
    if (!isDebugCheckEnabled()) return;
    if (GLenum error = glApi().getError())
        logGLError("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/RenderQueues", function, line);
}

// Types 3 and 4 fall back to adding where min and max blending is unsupported. Type 5 also adds
// here; it differs only by the blend equation flag set in applyBlendEquation.
GLenum colourEquationFor(std::uint8_t type) {
    const bool minMax = Configuration::getInstance()->supportsBlendMinMax();
    switch (type) {
    case 1: return GL_FUNC_SUBTRACT;
    case 2: return GL_FUNC_REVERSE_SUBTRACT;
    case 3: return minMax ? GL_MIN : GL_FUNC_ADD;
    case 4: return minMax ? GL_MAX : GL_FUNC_ADD;
    default: return GL_FUNC_ADD;
    }
}

using SwitchApply = void (*)(bool);
// Ties one optional switch of a material to the default block's field that holds its normal value.
// The begin bracket applies the material's value and the end bracket goes back to the field's.
struct BracketSwitch {
    std::uint32_t flag;
    bool MaterialRenderState::*value;
    bool StateBlock::*field;
    SwitchApply apply;
};
constexpr BracketSwitch kBracketSwitches[] = {
    {MaterialRenderState::kBlendGiven, &MaterialRenderState::blend, &StateBlock::blend, &applyGLBlend},
    {MaterialRenderState::kDepthTestGiven, &MaterialRenderState::depthTest, &StateBlock::depthTest, &applyGLDepthTest},
    {MaterialRenderState::kDepthWriteGiven, &MaterialRenderState::depthWrite, &StateBlock::depthWrite,
     &applyGLDepthWrite},
};

void applyBlendEquation(const MaterialRenderState& state) {
    if (state.flags & MaterialRenderState::kBlendEquationGiven) {
        glApi().blendEquationSeparate(colourEquationFor(state.blendEquationType), GL_FUNC_ADD);
        if (state.blendEquationType == 5) GL::setBlendEquationFlag(1);
    }
    for (const BracketSwitch& s : kBracketSwitches)
        if (state.flags & s.flag) s.apply(state.*s.value);
}

void restoreBlendEquation(const MaterialRenderState& state) {
    if (state.flags & MaterialRenderState::kBlendEquationGiven) {
        glApi().blendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        GL::setBlendEquationFlag(0);
    }
    RenderState::initialize();
    // Only a switch that was given and differs from the default is put back. With blending on by
    // default, a material that gave false gets it turned on again, and one that gave true causes
    // no call.
    for (const BracketSwitch& s : kBracketSwitches)
        if ((state.flags & s.flag) && StateBlock::_defaultState->*s.field != state.*s.value)
            s.apply(StateBlock::_defaultState->*s.field);
}

// Commands live in their owners (twins, mostly), apart on the heap: their first lines load
// eight commands ahead, and four ahead, a triangles command's vertices, which queueing copies.
// Always inlined: GCC drops a call that only prefetches.
[[gnu::always_inline]] inline void prefetchCommandsAhead(const std::vector<RenderCommand*>& list, std::size_t i) {
    if (i + 8 < list.size()) {
        const char* command = reinterpret_cast<const char*>(list[i + 8]);
        __builtin_prefetch(command);
        __builtin_prefetch(command + kCacheLineBytes);
    }
    if (i + 4 < list.size() && list[i + 4]->getType() == RenderCommand::Type::Triangles)
        static_cast<const TrianglesCommand*>(list[i + 4])->prefetchVertices();
}

}  // namespace

RenderQueues* RenderQueues::getInstance() {
    static RenderQueues* queues = new RenderQueues();
    return queues;
}

// Queue 0 is the main queue; it is created here together with the stack entry that names it.
RenderQueues::RenderQueues() : groupCommandManager_(*this) {
    groupStack_.reserve(2);
    groupStack_.push_back(0);
    groups_.emplace_back();
}

void RenderQueues::flushCommands() { ThreadTaskManager::getInstance()->postRenderCommandFlush(); }

void RenderQueues::addCommand(RenderCommand* command) { groups_[static_cast<std::size_t>(groupStack_.back())].push_back(command); }

void RenderQueues::pushGroup(int renderQueueId) {
    if (renderQueueId < 0 || renderQueueId >= static_cast<int>(groups_.size())) {
        logError("Renderer::pushGroup: no render queue %d", renderQueueId);
        return;
    }
    groupStack_.push_back(renderQueueId);
}

// The main queue stays at the bottom so that addCommand always has a target.
void RenderQueues::popGroup() {
    if (groupStack_.size() > 1) groupStack_.pop_back();
}

// The id is the index into groups_, which pushGroup and group commands use to find the queue.
int RenderQueues::createRenderQueue() {
    groups_.emplace_back();
    return static_cast<int>(groups_.size()) - 1;
}

// Takes over the command, which clean() deletes. The owner is not retained here, yet clean()
// releases it, so the caller hands over one reference; a null owner is allowed.
void RenderQueues::addTempCommand(RenderCommand* command, RefProxy* owner) { tempCommands_.emplace_back(owner, command); }

void RenderQueues::addFrameDirtyRef(DirtyRefRT* ref) {
    if (!ref) return;
    ref->retain();
    dirtyRefs_.push_back(ref);
}

void RenderQueues::addToTarget(RenderCommand* command, RenderCommandSink* canvas) {
    if (canvas)
        canvas->addCommand(command);
    else
        addCommand(command);
}

// Queues three commands: begin bracket, triangles, end bracket. The brackets are custom commands,
// and running one flushes the batcher first, so earlier triangles draw before the equation changes
// and these draw before it is restored. Type 0 and other kinds of command are queued alone.
void RenderQueues::addCommandWithBlendEquation(RenderCommand* command, RenderCommandSink* canvas, std::uint8_t type) {
    auto* triangles = type != 0 && command->getType() == RenderCommand::Type::Triangles
                          ? static_cast<TrianglesCommand*>(command)
                          : nullptr;
    if (!triangles) {
        addToTarget(command, canvas);
        return;
    }
    MaterialRenderState state;
    state.flags |= MaterialRenderState::kBlendEquationGiven;
    state.blendEquationType = type;
    addBlendEquationBegin(triangles, canvas, state);
    addToTarget(command, canvas);
    addBlendEquationEnd(triangles, canvas, state);
}

void RenderQueues::addBlendEquationBegin(TrianglesCommand* command, RenderCommandSink* canvas,
                                         const MaterialRenderState& state) {
    // The state is captured by value because the function runs at draw time, when the caller's
    // copy may be gone.
    addBracket(command, canvas, 0, [state] { applyBlendEquation(state); });
}

void RenderQueues::addBlendEquationEnd(TrianglesCommand* command, RenderCommandSink* canvas,
                                       const MaterialRenderState& state) {
    addBracket(command, canvas, 1, [state] { restoreBlendEquation(state); });
}

void RenderQueues::addBracket(TrianglesCommand* command, RenderCommandSink* canvas, int which,
                              std::function<void()> function) {
    // Entry 0 is the begin bracket and entry 1 the end bracket. Without them the triangles are
    // still queued, just with the equation in force.
    CustomCommand* brackets = command->getBlendEquationCommands();
    if (!brackets) return;
    brackets[which].init(command->getGlobalOrder());
    brackets[which].func = std::move(function);
    addToTarget(&brackets[which], canvas);
}

void RenderQueues::closeMeshBatch(bool restoreDefault) {
    if (!lastBatchedMesh_) return;
    lastBatchedMesh_->postBatchDraw(restoreDefault);
    lastBatchedMesh_ = nullptr;
}

// At most one of the two batches is open, since starting either kind closes the other. The stencil
// test is reset only after the pending draws are out.
void RenderQueues::endBatch() {
    batcher_.drawBatchedTriangles();
    closeMeshBatch(true);
    GL::bindStencilBufferTest(0);
}

// Material ids 7, 7, 9 give preBatchDraw, batchDraw, batchDraw for the first two, then
// postBatchDraw(false), preBatchDraw, batchDraw. The default block is not restored between meshes,
// as the next one sets its own state; whatever ends the run otherwise asks for the restore.
void RenderQueues::processMesh(MeshBatchCommand* command) {
    batcher_.drawBatchedTriangles();
    if (!command->isSkipBatching() && lastBatchedMesh_ &&
        lastBatchedMesh_->getMaterialID() == command->getMaterialID()) {
        command->batchDraw();
        return;
    }
    closeMeshBatch(false);
    if (command->isSkipBatching()) {
        // Runs by itself and leaves lastBatchedMesh_ null, so the next mesh starts a fresh run.
        command->execute();
        return;
    }
    command->preBatchDraw();
    command->batchDraw();
    lastBatchedMesh_ = command;
}

void RenderQueues::processRenderCommand(RenderCommand* command) {
    switch (command->getType()) {
    case RenderCommand::Type::Triangles:
        closeMeshBatch(true);
        batcher_.queue(static_cast<TrianglesCommand*>(command));
        break;
    case RenderCommand::Type::Mesh:
        processMesh(static_cast<MeshBatchCommand*>(command));
        break;
    case RenderCommand::Type::Group: {
        // Pending draws go out before the group's state is saved, so they are not drawn under the
        // group's switches. render() sorts the main queue only, hence the sort here.
        endBatch();
        const int id = static_cast<GroupCommand*>(command)->getRenderQueueID();
        if (id < 0 || id >= static_cast<int>(groups_.size())) break;
        RenderQueue& queue = groups_[static_cast<std::size_t>(id)];
        queue.sort(stableSortTransparent_);
        queue.saveRenderState();
        visitRenderQueue(queue);
        queue.restoreRenderState();
        break;
    }
    case RenderCommand::Type::Custom:
    case RenderCommand::Type::Batch:
    case RenderCommand::Type::Primitive:
        endBatch();
        static_cast<ExecutableCommand*>(command)->execute();
        break;
    default:
        if (isDebugCheckEnabled()) logError("Unknown commands in renderQueue");
        break;
    }
}

void RenderQueues::set2DState() {
    setGLBlend(true);
    setGLDepthTest(depthTestFor2D_);
    // Depth writing takes effect only together with the depth test, whatever depthWriteFor2D_
    // says.
    setGLDepthWrite(depthTestFor2D_ && depthWriteFor2D_);
}

void RenderQueues::visitRenderQueue(RenderQueue& queue) {
    RenderState::initialize();
    auto drawList = [&](int group, auto&& setState) {
        const std::vector<RenderCommand*>& list = queue.getSubQueue(group);
        if (list.empty()) return;
        setState();
        // A command may add to this list while it runs (a custom command queuing more).
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Index and size are read afresh each round because an append can move the list's
            // storage.
            prefetchCommandsAhead(list, i);
            processRenderCommand(list[i]);
        }
        endBatch();
    };
    drawList(RenderQueue::GLOBALZ_NEG, [this] { set2DState(); });
    // The two 3D lists switch to GL_LESS; the earlier function is put back afterwards, in GL and
    // in the default block, so the 2D lists compare as they did before.
    const GLenum rememberedDepthFunc = StateBlock::_defaultState->depthFunction;
    drawList(RenderQueue::OPAQUE_3D, [] {
        setGLBlend(false);
        setGLDepthTest(true);
        setGLDepthFunction(GL_LESS);
        setGLDepthWrite(true);
    });
    // Tested against the opaque depth but not written, so that, drawn farthest first, transparent
    // layers blend over each other instead of cutting each other out.
    drawList(RenderQueue::TRANSPARENT_3D, [] {
        setGLBlend(true);
        setGLDepthTest(true);
        setGLDepthFunction(GL_LESS);
        setGLDepthWrite(false);
    });
    applyGLDepthFunction(rememberedDepthFunc);
    StateBlock::_defaultState->depthFunction = rememberedDepthFunc;
    drawList(RenderQueue::GLOBALZ_ZERO, [this] { set2DState(); });
    // Overlays draw before the positive-Z list although their group number is higher: the order of
    // these calls counts, not the enum.
    drawList(RenderQueue::OVERLAY_3D, [] {
        setGLBlend(true);
        setGLDepthTest(false);
        setGLDepthWrite(false);
    });
    drawList(RenderQueue::GLOBALZ_POS, [this] { set2DState(); });
}

void RenderQueues::drawQueue(RenderQueue& queue, bool withPostProcess) {
    // Where the flush begins and where it ends (a command may leave a target of its own bound)
    // now hold what it drew.
    const target_contents::Place start = target_contents::current();
    // The hook replaces the save, visit and restore below and gets the queue to draw by itself.
    if (withPostProcess && postProcess_) {
        postProcess_(*this, queue);
    } else {
        queue.saveRenderState();
        visitRenderQueue(queue);
        queue.restoreRenderState();
    }
    target_contents::noteDrawn(start);
    target_contents::noteDrawn(target_contents::current());
}

void RenderQueues::render(bool withPostProcess) {
    rendering_ = true;
    RenderQueue& main = groups_.front();
    main.sort(stableSortTransparent_);
    drawQueue(main, withPostProcess);
    // Must follow the drawing, since the queue holds bare pointers to the temporary commands
    // deleted there.
    clean();
    rendering_ = false;
}

// Draws the queue on top of the stack without sorting it, then empties that queue alone. Temporary
// commands and dirty references stay until the next render().
void RenderQueues::renderCurrentGroup(bool withPostProcess) {
    RenderQueue& queue = groups_[static_cast<std::size_t>(groupStack_.back())];
    drawQueue(queue, withPostProcess);
    queue.clear();
}

void RenderQueues::clean() {
    groups_.front().clear();
    batcher_.reset();
    lastBatchedMesh_ = nullptr;
    std::vector<std::pair<RefProxy*, RenderCommand*>> temps;
    // Swapped out first, so that anything a release adds lands in the member list for the next
    // frame and does not disturb this loop.
    temps.swap(tempCommands_);
    for (auto& [owner, command] : temps) {
        if (owner) owner->release();
        delete command;
    }
    std::vector<DirtyRefRT*> refs;
    refs.swap(dirtyRefs_);
    for (DirtyRefRT* ref : refs) {
        // The flag is cleared before the release, which may drop the last reference.
        ref->setDirty(false);
        ref->release();
    }
    stableSortTransparent_ = false;
}

void RenderQueues::setDepthTest(bool enable, bool depthWrite) {
    RenderState::initialize();
    if (enable) {
        glApi().clearDepth(1.0);
        setGLDepthTest(true);
        setGLDepthFunction(GL_LEQUAL);
        if (depthWrite != depthWriteFor2D_) {
            depthWriteFor2D_ = depthWrite;
            applyGLDepthWrite(depthWrite);
        }
        StateBlock::_defaultState->setDepthWrite(depthWrite, false);
    } else {
        setGLDepthTest(false);
        // With the test off the write setting is only remembered; set2DState combines it with the
        // test when a 2D list starts.
        depthWriteFor2D_ = depthWrite;
    }
    depthTestFor2D_ = enable;
    checkGLError("engine::Renderer::setDepthTest", 1358);
}

void RenderQueues::setAlphaBlending(bool on) {
    // The source factor of one expects colours already multiplied by alpha: 0.25 at alpha 0.5 over
    // 0.8 gives 0.25 + 0.8 * 0.5 = 0.65. Switched off, the source simply replaces the target,
    // giving 0.25.
    GL::blendFunc(GL_ONE, on ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
    checkGLError("engine::Renderer::setAlphaBlending", 1787);
}

// Connects the renderer's flush to these queues; until this has run, the renderer does not reach
// them through this callback.
void installRenderQueues() {
    Renderer::getInstance()->setQueueRenderer([](bool withPostProcess, bool currentGroupOnly) {
        RenderQueues* queues = RenderQueues::getInstance();
        if (currentGroupOnly)
            queues->renderCurrentGroup(withPostProcess);
        else
            queues->render(withPostProcess);
    });
}

}  // namespace engine

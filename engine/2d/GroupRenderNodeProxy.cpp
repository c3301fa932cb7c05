/*
 * Turns the begin and end records of a group render node into a pushed render group with a bracket
 * command at either end. The handlers only record; the brackets run later, when the queues are
 * drawn. The first bracket saves the depth state in the twin and the last one restores it from
 * there, so the two must run as a pair around the subtree.
 */
#include "engine/2d/GroupRenderNodeProxy.h"

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"

namespace engine {

namespace {
// Depth writing must be on for the clear to reach the buffer.
void clearDepthBuffer(const char* function) {
    const bool writing = StateBlock::_glState->depthWrite;
    if (!writing) applyGLDepthWrite(true);
    glClearDepth(1.0);
    GL::clear(GL_DEPTH_BUFFER_BIT);
    if (!writing) applyGLDepthWrite(false);
    if (GLenum error = glGetError())
        logGLError("OpenGL error 0x%04X in %s %s %d\n", error, "engine/2d/GroupRenderNodeProxy", function, __LINE__);
}
}  // namespace

void GroupRenderNodeProxy::onBeforeVisit(bool clearDepth, bool depthTest, bool depthWrite) {
    RenderState::initialize();
    // Read before the group's own setting is applied. The twin holds one saved pair, so running
    // this bracket twice in a row would lose the outer state.
    savedDepthTest_ = StateBlock::_glState->depthTest;
    savedDepthWrite_ = StateBlock::_glState->depthWrite;
    RenderQueues::getInstance()->setDepthTest(depthTest, depthWrite);
    if (clearDepth) clearDepthBuffer("engine::GroupRenderNodeProxy::onBeforeVisit");
}

void GroupRenderNodeProxy::onAfterVisit(bool clearDepthOnExit) {
    RenderState::initialize();
    // The clear comes before the restore, so the saved state is the last thing set for whatever is
    // drawn after the group.
    if (clearDepthOnExit) clearDepthBuffer("engine::GroupRenderNodeProxy::onAfterVisit");
    setGLDepthTest(savedDepthTest_);
    setGLDepthWrite(savedDepthWrite_);
    RenderQueues::getInstance()->setDepthTest(savedDepthTest_, savedDepthWrite_);
}

std::uint32_t RCMD_GroupRenderNodeBegin_impl(const std::uint8_t* record) {
    auto* twin = readCommandField<GroupRenderNodeProxy*>(record, GroupRenderBeginRecord::kProxy);
    // A null twin pushes nothing here and pops nothing in the end handler, which keeps the queue
    // stack balanced.
    if (!twin) return GroupRenderBeginRecord::kSize;
    const bool temporary = record[GroupRenderBeginRecord::kRenderTarget] != 0;
    beginRenderGroup(temporary, twin->groupCommand(), twin, readCommandField<float>(record, GroupRenderBeginRecord::kGlobalZ),
                     readCommandField<std::uint32_t>(record, GroupRenderBeginRecord::kOrderKey),
                     readCommandField<std::uint32_t>(record, GroupRenderBeginRecord::kFlags), nullptr);
    const bool clearDepth = record[GroupRenderBeginRecord::kClearDepth] != 0;
    const bool depthTest = record[GroupRenderBeginRecord::kDepthTest] != 0;
    const bool depthWrite = record[GroupRenderBeginRecord::kDepthWrite] != 0;
    // The three switches are copied into the closure because the bracket runs after this record
    // has been read. A global Z of -9999 sorts it ahead of subtree commands with a higher Z.
    addGroupBracket(
        temporary, twin->beforeVisitCommand(), kGroupBeforeZ,
        [twin, clearDepth, depthTest, depthWrite] { twin->onBeforeVisit(clearDepth, depthTest, depthWrite); }, nullptr);
    return GroupRenderBeginRecord::kSize;
}

std::uint32_t RCMD_GroupRenderNodeEnd_impl(const std::uint8_t* record) {
    auto* twin = readCommandField<GroupRenderNodeProxy*>(record, GroupRenderEndRecord::kProxy);
    if (!twin) return GroupRenderEndRecord::kSize;
    const bool clearOnExit = record[GroupRenderEndRecord::kClearDepthOnExit] != 0;
    // Added while the group's queue is still current; after popGroup it would land in the
    // enclosing queue.
    addGroupBracket(record[GroupRenderEndRecord::kRenderTarget] != 0, twin->afterVisitCommand(), kGroupAfterZ,
                    [twin, clearOnExit] { twin->onAfterVisit(clearOnExit); }, nullptr);
    RenderQueues::getInstance()->popGroup();
    return GroupRenderEndRecord::kSize;
}

}  // namespace engine

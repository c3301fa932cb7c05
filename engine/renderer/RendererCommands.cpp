/*
 * Executes the renderer's records from the command buffer on the render thread. A handler receives
 * the record's address, reads the header's argument byte or the fields behind it, acts through GL
 * or the Renderer singleton, and returns the record's size in bytes. Most act at once, but the
 * scissor switches only queue a command for the render queues, and the statistics go back to the
 * game thread. The handlers keep no state of their own, and the install function at the end binds
 * them to their ids.
 */
#include "engine/renderer/RendererCommands.h"

#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TargetContents.h"

namespace engine {

namespace {

Renderer& renderer() { return *Renderer::getInstance(); }

// The debug flag is tested first because glGetError also clears the error it returns; with checks
// off, a pending error stays for whoever asks next.
void checkGLError(const char* function, int line) {
    if (!isDebugCheckEnabled()) return;
    if (GLenum error = glGetError())
        logGLError("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/RendererCommands", function, line);
}

// Clears need depth writes on; afterwards depth writes are off in both blocks.
template <class Clear>
void clearWithDepthWrites(Clear clear) {
    RenderState::initialize();
    // glClear honours the depth mask, so with writes off the depth buffer would keep its old
    // contents. The tracked state spares the GL call when writes are already on.
    if (!StateBlock::_glState->depthWrite) applyGLDepthWrite(true);
    clear();
    // The flag is read again instead of restoring an earlier value, so writes end up off even if
    // they were on before the clear.
    if (StateBlock::_glState->depthWrite) applyGLDepthWrite(false);
    StateBlock::_defaultState->setDepthWrite(false, false);
}

// Clears depth only, to the record's own value, and leaves the colour already drawn in place.
std::uint32_t camClearBackground(const std::uint8_t* record) {
    const float depth = readCommandField<float>(record, CamClearBackgroundRecord::kDepth);
    clearWithDepthWrites([depth] {
        glClearDepth(depth);
        GL::clear(GL_DEPTH_BUFFER_BIT);
        checkGLError("engine::RCMD_CamClearBackground_impl", __LINE__);
    });
    return CamClearBackgroundRecord::kSize;
}

std::uint32_t rendererClear(const std::uint8_t* record) {
    const float red = readCommandField<float>(record, RendererClearRecord::kRed);
    const float green = readCommandField<float>(record, RendererClearRecord::kGreen);
    const float blue = readCommandField<float>(record, RendererClearRecord::kBlue);
    const float alpha = readCommandField<float>(record, RendererClearRecord::kAlpha);
    // Capturing by reference works because the clear runs before this function returns.
    clearWithDepthWrites([&] {
        glClearColor(red, green, blue, alpha);
        glClearDepth(1.0);
        GL::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const float colour[4] = {red, green, blue, alpha};
        // Hands the clear colour to the target bookkeeping in red, green, blue, alpha order.
        target_contents::noteCleared(colour);
        checkGLError("engine::RCMD_RendererClear_impl", __LINE__);
    });
    return RendererClearRecord::kSize;
}

// The argument byte switches only the test; the depth-write flag passed along is true either way.
std::uint32_t setDepthTest(const std::uint8_t* record) {
    renderer().setDepthTest(readCommandHeader(record).argument != 0, true);
    return kHeaderOnlyRecordSize;
}

std::uint32_t resetRenderState(const std::uint8_t*) {
    renderer().resetRenderState();
    return kHeaderOnlyRecordSize;
}

std::uint32_t setMultisample(const std::uint8_t* record) {
    readCommandHeader(record).argument ? glEnable(GL_MULTISAMPLE) : glDisable(GL_MULTISAMPLE);
    return kHeaderOnlyRecordSize;
}

// Two independent choices: argument 1 with byte 4 at 0 calls render(true), while argument 0 with
// byte 4 at 1 calls renderCurrentGroup(false).
std::uint32_t render(const std::uint8_t* record) {
    const bool withPostProcessing = readCommandHeader(record).argument != 0;
    if (record[RenderRecord::kCurrentGroupOnly])
        renderer().renderCurrentGroup(withPostProcessing);
    else
        renderer().render(withPostProcessing);
    return RenderRecord::kSize;
}

std::uint32_t clean(const std::uint8_t*) {
    renderer().clean();
    return kHeaderOnlyRecordSize;
}

std::uint32_t beginFrame(const std::uint8_t*) {
    renderer().beginFrame();
    return kHeaderOnlyRecordSize;
}

// The counters are copied here, on the render thread, because the posted function runs later, when
// a begin-frame record may already have zeroed them. For the same reason this record has to come
// before the next begin-frame record.
std::uint32_t reportStats(const std::uint8_t*) {
    const std::uint32_t batches = renderer().getDrawnBatches();
    const std::uint32_t vertices = renderer().getDrawnVertices();
    Director* director = Director::getInstance();
    director->getScheduler()->performFunctionInGameThread(
        [director, batches, vertices] { director->setDrawStats(batches, vertices); });
    return kHeaderOnlyRecordSize;
}

std::uint32_t noOp4(const std::uint8_t*) {
    renderer();
    return kHeaderOnlyRecordSize;
}

// Differs from noOp4 only in its length: the record carries four bytes after the header, and the
// returned size must cover them.
std::uint32_t noOp8(const std::uint8_t*) {
    renderer();
    return 8;
}

// Records 37 and 38: a per-frame command at the record's global Z that suspends or resumes the
// scissor and stencil tests when the queues reach it.
template <void (Renderer::*Action)()>
std::uint32_t queueScissorSwitch(const std::uint8_t* record) {
    // Queued, not run now, so that the switch falls between draws according to global Z. Action is
    // a template argument, so the lambda captures nothing and each instantiation is a plain
    // function the handler table can hold.
    auto* command = new CustomCommand();
    command->init(readCommandField<float>(record, ScissorSwitchRecord::kGlobalZ));
    command->func = [] { (renderer().*Action)(); };
    RenderQueues* queues = RenderQueues::getInstance();
    queues->addCommand(command);
    queues->addTempCommand(command, nullptr);
    return ScissorSwitchRecord::kSize;
}

std::uint32_t setBlendKeepDstAlpha(const std::uint8_t* record) {
    GL::setGlobalBlendFuncSeparateType(readCommandHeader(record).argument);
    return kHeaderOnlyRecordSize;
}

}  // namespace

// Ids 76 and 78 share one handler since both are bare headers; 77 needs its own for its longer
// record.
void installRendererCommandHandlers() {
    installCommandHandler(core_command::kCamClearBackground, &camClearBackground);
    installCommandHandler(core_command::kRendererClear, &rendererClear);
    installCommandHandler(core_command::kSetDepthTest, &setDepthTest);
    installCommandHandler(core_command::kResetRenderState, &resetRenderState);
    installCommandHandler(core_command::kSetMultisample, &setMultisample);
    installCommandHandler(renderer_command::kRender, &render);
    installCommandHandler(renderer_command::kClean, &clean);
    installCommandHandler(renderer_command::kBeginFrame, &beginFrame);
    installCommandHandler(renderer_command::kReportStats, &reportStats);
    installCommandHandler(renderer_command::kSuspendScissor, &queueScissorSwitch<&Renderer::suspendScissorAndStencil>);
    installCommandHandler(renderer_command::kResumeScissor, &queueScissorSwitch<&Renderer::resumeScissorAndStencil>);
    installCommandHandler(renderer_command::kNoOpA, &noOp4);
    installCommandHandler(renderer_command::kNoOp8, &noOp8);
    installCommandHandler(renderer_command::kNoOpB, &noOp4);
    installCommandHandler(renderer_command::kSetBlendKeepDstAlpha, &setBlendKeepDstAlpha);
}

}  // namespace engine

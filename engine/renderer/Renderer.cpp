/*
 * Runs the render side of a frame: it exchanges command buffers with the director, executes the
 * records, and passes drawing on to the render queues. install connects the singleton to the
 * director, the configuration, the command handlers and the queues; initRenderThread then prepares
 * a thread whose GL context is current, and until it has run, render only cleans the queues.
 * Viewport, scissor and stencil values are remembered here so that suspending and resuming them
 * needs no GL query, which holds only while changes go through these methods or are read back
 * afterwards. Most methods call GL directly and so belong on the render thread.
 */
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/BuiltinMatrices.h"
#include "engine/renderer/GLConfigurationProbe.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/RendererCommands.h"
#include "engine/renderer/StencilStateManager.h"

namespace engine {

Renderer* Renderer::getInstance() {
    // Created at the first call and never deleted, so the reference and pointers given out in
    // install stay valid until the process ends.
    static Renderer* renderer = new Renderer();
    return renderer;
}

namespace {
// Plain functions, so their addresses can be stored in builtinMatrices; each call asks the
// renderer again and sees its current matrix.
const dmath::Mat4& rendererModelView() { return Renderer::getInstance()->getModelViewMatrix(); }
const dmath::Mat4& rendererCameraView() { return Renderer::getInstance()->getCameraViewMatrix(); }
}  // namespace

void Renderer::install() {
    // Static because its address is handed to the configuration and must outlive this call.
    static GLConfigurationProbe probe;
    Configuration::getInstance()->setProbe(&probe);
    // The render thread an ended view left, idle, reads the renderer: it ends before another is
    // set, as it would when the director is given the next view.
    Director* director = Director::getInstance();
    director->stopRenderThread();
    director->setRenderer(getInstance());
    addCommandHandlerInstaller(&installRendererCommandHandlers);
    installRenderQueues();
    builtinMatrices().modelView = &rendererModelView;
    builtinMatrices().cameraView = &rendererCameraView;
    Configuration::getInstance()->setKeepDestAlphaAction(
        [](int on) { GL::setConfigBlendFuncSeparateType(static_cast<std::uint8_t>(on)); });
    Configuration::getInstance()->setPurgeNormalProgramsAction([] { GLProgramCache::getInstance()->removeNormalKeyPrograms(); });
}

Renderer::Renderer() {
    renderBuffer_ = new ZQCommandBuffer("RenderThread");
    Configuration::getInstance()->setValue("render.vbo_size", kVboSize);
    Configuration::getInstance()->setValue("render.index_vbo_size", kIndexVboSize);
}

Renderer::~Renderer() {
    releaseOwnTextures();
    delete renderBuffer_;
}

// Clearing the pointers makes a second call harmless and lets the getOrCreate methods build new
// textures in the next context.
void Renderer::releaseOwnTextures() {
    if (whiteTexture_) whiteTexture_->release();
    if (vanDerCorputTexture_) vanDerCorputTexture_->release();
    whiteTexture_ = nullptr;
    vanDerCorputTexture_ = nullptr;
}

void Renderer::addRenderThreadInitializer(std::function<void()> initializer) {
    std::lock_guard lock(initializersMutex_);
    initializers_.push_back(std::move(initializer));
}

void Renderer::initRenderThread() {
    initGLView();
    if (GLenum error = glGetError()) logGLError("gl err:0x%04X after initGLView", error);
    registerCommandHandlers();
    std::vector<std::function<void()>> pending;
    {
        std::lock_guard lock(initializersMutex_);
        // The list is taken under the lock but run outside it, so an initializer may itself call
        // addRenderThreadInitializer without deadlock; what it adds waits for the next
        // initRenderThread. Each initializer runs once.
        pending.swap(initializers_);
    }
    for (auto& initializer : pending) initializer();
    renderThreadId_ = std::this_thread::get_id();
    readStencil();
    readScissor();
    // What the caches remember of GL is of an earlier context, if any.
    GL::invalidateStateCache();
    RenderState::initializeForNewContext();
    StencilStateManager::resetProcessState();
}

void Renderer::initGLView() {
    // The vertex arrays and buffers the queues draw with are the triangle batcher's own.
    glViewAssigned_ = true;
}

void Renderer::readStencil() {
    stencil_.enabled = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencil_.writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &stencil_.function);
    glGetIntegerv(GL_STENCIL_REF, &stencil_.reference);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &stencil_.valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &stencil_.fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &stencil_.depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &stencil_.depthPass);
}

void Renderer::readScissor() {
    scissorTest_ = glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    scissor_ = {box[0], box[1], box[2], box[3]};
}

// For use after code that changed viewport, scissor or stencil behind the renderer's back; the
// scissor is read as part of readBackViewportState.
void Renderer::refreshGLStateCache() {
    readBackViewportState();
    readStencil();
}

void Renderer::readBackViewportState() {
    GLint box[4] = {};
    glGetIntegerv(GL_VIEWPORT, box);
    viewport_ = {box[0], box[1], box[2], box[3]};
    readScissor();
}

// The buffer that was just executed is reset first and then exchanged, so the game side gets it
// for new records while the renderer takes the filled one. Without a director or a game buffer the
// renderer keeps its own. Nothing here locks the buffers, so neither may be written or executed
// during the swap.
void Renderer::swapCommandBuffers() {
    renderBuffer_->reset();
    if (Director::hasInstance()) {
        ZQCommandBuffer*& gameBuffer = Director::getInstance()->commandBufferSlot();
        if (gameBuffer) std::swap(gameBuffer, renderBuffer_);
    }
    // Render tasks change over at the same point as the records, which keeps both in the same
    // frame.
    ThreadTaskManager::getInstance()->swapRenderTasks();
    ++frameCount_;
}

void Renderer::executeCommandBuffer() {
    renderBuffer_->execute([] { ThreadTaskManager::getInstance()->runRenderTasks(); });
}

void Renderer::executeCommandBufferUntil(std::uint32_t offset) { renderBuffer_->executeUntil(offset); }

bool Renderer::isExecuting() const { return renderBuffer_->isExecuting(); }

// Needs a current context, since it unbinds buffers through GL. The short form only drops bindings
// and cached state; the full form also gives up programs, batch buffers and the renderer's own
// textures.
void Renderer::invalidateStateCache(bool full) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GL::invalidateStateCache();
    if (!full) return;
    // A full purge ends what was made in this context: the next context makes its own.
    GLProgramCache::destroyInstance();
    RenderQueues::getInstance()->getBatcher().releaseBuffers();
    releaseOwnTextures();
}

namespace {
// The culled face in GL and in both global state blocks.
void setCullFaceSideEverywhere(GLenum side) {
    RenderState::initialize();
    // GL is called without asking the mirror, so the result is right even if the mirror was not.
    // Both blocks then take the side without an explicit mark.
    glCullFace(side);
    StateBlock::_glState->setCullFaceSide(side, false);
    StateBlock::_defaultState->setCullFaceSide(side, false);
}
}  // namespace

void Renderer::setCullFace(bool enabled, int face) {
    RenderState::initialize();
    setGLCullFace(enabled);
    // Face 0 culls back faces, 1 front faces, and any other value both. When culling is turned off
    // the side stays as it was.
    if (enabled) setCullFaceSideEverywhere(face == 0 ? GL_BACK : face == 1 ? GL_FRONT : GL_FRONT_AND_BACK);
}

std::pair<bool, int> Renderer::probeDisplayMemory(int megabytes) {
    return probeDisplayMemory(megabytes, [](std::size_t bytes) { return std::calloc(1, bytes); });
}

// Tests whether the given amount of texture memory can be had by really allocating it. The answer
// is true with 0, false with 1 when host memory is lacking, or false with the GL error number. The
// buffer is returned with std::free, so a custom allocator must supply memory that std::free
// accepts.
std::pair<bool, int> Renderer::probeDisplayMemory(int megabytes, HostAllocator allocate) {
    constexpr std::size_t kSide = 1024;
    constexpr std::size_t kBytes = kSide * kSide * 4;
    void* pixels = allocate(kBytes);
    if (!pixels) {
        // Without host memory nothing was probed: that is a failure, not a success.
        logError("ERROR: PC memory not enough!");
        return {false, 1};
    }
    // One 1024 x 1024 texture at 4 bytes a texel takes 4 MB, and the count is rounded up: 10 MB
    // gives 13 / 4 = 3 textures, or 12 MB. Zero or less creates none and succeeds.
    const int count = megabytes > 0 ? (megabytes + 3) / 4 : 0;
    std::vector<GLuint> textures(static_cast<std::size_t>(count), 0);
    std::pair<bool, int> answer{true, 0};
    if (count > 0) glGenTextures(count, textures.data());
    // Through the state cache: bound behind its back, the unit a draw left active would keep
    // the cache's name for a texture GL no longer has there.
    for (GLuint texture : textures) {
        GL::bindTexture2DForUpdate(texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (GLenum error = glGetError()) {
            answer = {false, static_cast<int>(error)};
            break;
        }
    }
    // After an early break the remaining names have no storage yet, but they were generated and
    // must be deleted as well.
    for (GLuint texture : textures) GL::deleteTexture(texture);
    std::free(pixels);
    return answer;
}

void Renderer::flushGL() { glFlush(); }
// Reading the error also clears it in GL, so a second call does not report the same one.
int Renderer::takeGLError() { return static_cast<int>(glGetError()); }

// The second argument of queueRenderer_ chooses between the whole queue set (false) and the
// current group (true).
void Renderer::render(bool withPostProcessing) {
    // The queues clean themselves after drawing; before the GL view is set up they only clean.
    if (glViewAssigned_ && queueRenderer_)
        queueRenderer_(withPostProcessing, false);
    else
        clean();
}

void Renderer::renderCurrentGroup(bool withPostProcessing) {
    // Unlike render, this does not clean when drawing is not possible yet; the commands stay
    // queued for the next render or clean.
    if (glViewAssigned_ && queueRenderer_) queueRenderer_(withPostProcessing, true);
}

void Renderer::clean() { RenderQueues::getInstance()->clean(); }

void Renderer::beginFrame() {
    // A command may take itself out while it runs (a job that runs once).
    const std::vector<CustomCommand*> commands = frameBeginCommands_;
    for (CustomCommand* command : commands) command->execute();
    // The counters are cleared after the commands have run, so whatever those add through
    // addDrawStats is left out of the frame's totals.
    drawnBatches_ = 0;
    drawnVertices_ = 0;
}

void Renderer::addFrameBeginCommand(CustomCommand* command) { frameBeginCommands_.push_back(command); }

VertexBufferAllocator& Renderer::getVertexBufferAllocator() {
    if (!vertexBufferAllocator_) vertexBufferAllocator_ = std::make_unique<VertexBufferAllocator>(24, 2048, this);
    return *vertexBufferAllocator_;
}

// Takes out the first match only, so a command added twice still runs once a frame; an unknown
// command is ignored. The command itself is not deleted.
void Renderer::removeFrameBeginCommand(CustomCommand* command) {
    const auto it = std::find(frameBeginCommands_.begin(), frameBeginCommands_.end(), command);
    if (it != frameBeginCommands_.end()) frameBeginCommands_.erase(it);
}

// The renderer keeps the reference and the caller borrows the pointer. Whoever needs it beyond a
// full invalidateStateCache must retain it.
Texture2DProxy* Renderer::getOrCreateWhiteTexProxy() {
    if (!whiteTexture_) whiteTexture_ = createWhiteTextureProxy();
    return whiteTexture_;
}

// Entry i is i with its bits mirrored behind the binary point: 1 becomes 0x80000000 and gives 0.5,
// 2 gives 0.25, 3 gives 0.75. The 512 entries are the multiples of 1/512 from 0 to 511/512, each
// once, in an order that spreads any leading run over the range.
std::array<float, 512> Renderer::vanDerCorputTable() {
    std::array<float, 512> table{};
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        // The 32-bit bit reversal of i, times 2^-32.
        std::uint32_t bits = i;
        // Halves are swapped first, then neighbouring bits, pairs, nibbles and bytes; together
        // these five swaps reverse all 32 bits. For i = 1 the word goes through 0x00010000,
        // 0x00020000, 0x00080000 and 0x00800000 to 0x80000000.
        bits = (bits << 16) | (bits >> 16);
        bits = ((bits & 0x55555555u) << 1) | ((bits & 0xAAAAAAAAu) >> 1);
        bits = ((bits & 0x33333333u) << 2) | ((bits & 0xCCCCCCCCu) >> 2);
        bits = ((bits & 0x0F0F0F0Fu) << 4) | ((bits & 0xF0F0F0F0u) >> 4);
        bits = ((bits & 0x00FF00FFu) << 8) | ((bits & 0xFF00FF00u) >> 8);
        // The product is formed in double, which holds any 32-bit integer exactly. With at most
        // nine significant bits, the result also fits a float without rounding.
        table[i] = static_cast<float>(static_cast<double>(bits) * 2.3283064365386963e-10);
    }
    return table;
}

Texture2DProxy* Renderer::getOrCreateVdCCacheTexProxy() {
    if (vanDerCorputTexture_) return vanDerCorputTexture_;
    const std::array<float, 512> table = vanDerCorputTable();
    // Both formats use 4 bytes a texel, so the 2048 bytes of the table fill 512 x 1 either way.
    // Without float textures each RGBA texel carries the raw bytes of one float, which the reader
    // has to put together again.
    const PixelFormat format =
        Configuration::getInstance()->supportsTextureFloat() ? PixelFormat::I32F : PixelFormat::RGBA8888;
    auto* twin = new Texture2DProxy();
    if (!twin->initWithData(table.data(), sizeof table, format, 512, 1, TextureSize{512.0f, 1.0f})) {
        logError("ERROR: getOrCreateVdCCacheTexProxy failed!");
        // Nothing is cached on failure, so the caller must handle null and the next call tries
        // again.
        twin->release();
        return nullptr;
    }
    // Nearest filtering is required: neighbouring entries are unrelated values, and in the RGBA
    // form even their bytes would be mixed.
    TexParams params{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    twin->setTexParameters(params);
    vanDerCorputTexture_ = twin;
    return twin;
}

void Renderer::addDrawStats(std::uint32_t batches, std::uint32_t vertices) {
    drawnBatches_ += batches;
    drawnVertices_ += vertices;
}

void Renderer::setViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
    viewport_ = {x, y, width, height};
}

void Renderer::setScissor(int x, int y, int width, int height) {
    glScissor(x, y, width, height);
    scissor_ = {x, y, width, height};
}

void Renderer::setScissorTest(bool enabled) {
    // The remembered flag decides, so a direct glEnable or glDisable elsewhere makes this skip a
    // needed call until readScissor has run.
    if (enabled == scissorTest_) return;
    enabled ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    scissorTest_ = enabled;
}

// The queues keep the 2D depth flags their list visit reads: these go through them.
void Renderer::setDepthTest(bool enabled, bool depthWrite) { RenderQueues::getInstance()->setDepthTest(enabled, depthWrite); }

void Renderer::setAlphaBlending(bool enabled) { RenderQueues::getInstance()->setAlphaBlending(enabled); }

// The setGL calls and the cull side write both global blocks, so a later restoreDefaultState comes
// back to these values.
void Renderer::resetRenderState() {
    RenderState::initialize();
    setAlphaBlending(true);
    setGLDepthFunction(GL_LEQUAL);
    setGLBlend(true);
    setGLDepthWrite(false);
    setGLCullFace(false);
    setCullFaceSideEverywhere(GL_BACK);
}

// Calls do not nest: a second suspend finds both tests off and changes nothing, so the first saved
// box survives and a single resume restores everything. A test that was off is not marked and
// stays off on resume.
void Renderer::suspendScissorAndStencil() {
    if (scissorTest_) {
        suspendedScissor_ = scissor_;
        scissorWasOn_ = true;
        glDisable(GL_SCISSOR_TEST);
        scissorTest_ = false;
    }
    if (stencil_.enabled) {
        stencilWasOn_ = true;
        glDisable(GL_STENCIL_TEST);
        stencil_.enabled = false;
    }
}

void Renderer::resumeScissorAndStencil() {
    if (scissorWasOn_) {
        setScissorTest(true);
        // The box is set again because code in between may have used setScissor for its own area.
        setScissor(suspendedScissor_.x, suspendedScissor_.y, suspendedScissor_.width, suspendedScissor_.height);
        scissorWasOn_ = false;
    }
    if (stencilWasOn_) {
        // Code in between may have turned the stencil test on already; then only the mark is
        // cleared.
        if (!stencil_.enabled) {
            glEnable(GL_STENCIL_TEST);
            stencil_.enabled = true;
        }
        stencilWasOn_ = false;
    }
}

// Writes a record instead of changing GL state at once, so the new type takes effect in order with
// the records around it. The type travels in the record header, without a payload. The director
// must already have a command buffer, as it is dereferenced here.
void Renderer::bindGlobalBlendFuncSeparateType(std::uint8_t type) {
    beginCommandRecord(*Director::getInstance()->getCommandBuffer(), kHeaderOnlyRecordSize,
                       renderer_command::kSetBlendKeepDstAlpha, 0, type);
}

}  // namespace engine

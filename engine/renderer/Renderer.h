#pragma once
// The render thread's renderer: the "RenderThread" command buffer exchanged with the
// director's at every hand-off, the set-up on the render thread, the handlers of the frame's
// own records, and the viewport, scissor, stencil and matrix caches render-thread code reads.
// Created on the game thread before the render thread starts; afterwards its members belong
// to the render thread, except the pending-initialiser list (under its mutex).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/DirectorMath.h"
#include "engine/base/DirectorRenderer.h"
#include "engine/base/Ref.h"
#include "engine/renderer/BufferPool.h"

namespace engine {

class CustomCommand;
class FrameBuffer;
class Texture2DProxy;
class ZQCommandBuffer;

struct ViewportRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ViewportRect&) const = default;
};

struct StencilCache {
    bool enabled = false;
    int writeMask = 0;
    int function = 0x0207;  // GL_ALWAYS
    int reference = 0;
    int valueMask = -1;
    int fail = 0x1E00, depthFail = 0x1E00, depthPass = 0x1E00;  // GL_KEEP
};

// While a render texture draws, scissor boxes in points map into its pixels (set by the render
// texture's begin and end on the render thread).
struct RenderTargetScissorMapping {
    bool active = false;
    float scaleX = 1, scaleY = 1, originX = 0, originY = 0;
};

class Renderer : public RefProxy, public DirectorRenderer, public FrameBeginCommandList {
public:
    static constexpr int kVboSize = 32768;
    static constexpr int kIndexVboSize = 49152;

    static Renderer* getInstance();
    // Installs the renderer into the director and the GL probe into the configuration.
    static void install();

    // Any thread: runs once on the render thread by initRenderThread, in the order added.
    void addRenderThreadInitializer(std::function<void()> initializer);
    // The queue drawing of the render record (id 13), installed by install(); without one the
    // record only cleans.
    using QueueRenderer = std::function<void(bool withPostProcessing, bool currentGroupOnly)>;
    void setQueueRenderer(QueueRenderer renderer) { queueRenderer_ = std::move(renderer); }
    void render(bool withPostProcessing);
    void renderCurrentGroup(bool withPostProcessing);
    void clean();
    // Record 15: runs the frame-begin commands in list order, then zeroes the statistics.
    void beginFrame();
    // Render thread. Not owned.
    void addFrameBeginCommand(CustomCommand* command) override;
    void removeFrameBeginCommand(CustomCommand* command) override;
    // Render thread: the pool of 24-byte vertices, 2048 to a buffer, rewound by record 15.
    VertexBufferAllocator& getVertexBufferAllocator();

    // Render thread, made on first call and kept; null when the upload fails (the next call
    // tries again). A 1 x 1 opaque white texture.
    Texture2DProxy* getOrCreateWhiteTexProxy();
    // A 512 x 1 table of the base-2 radical inverse of 0 .. 511, one float each (RGBA8888 bytes
    // where float textures are not supported).
    Texture2DProxy* getOrCreateVdCCacheTexProxy();
    // The table that texture holds.
    static std::array<float, 512> vanDerCorputTable();

    // DirectorRenderer.
    void initRenderThread() override;
    void swapCommandBuffers() override;
    void executeCommandBuffer() override;
    void executeCommandBufferUntil(std::uint32_t offset) override;
    void readBackViewportState() override;
    void invalidateStateCache(bool full) override;
    void setCullFace(bool enabled, int face) override;
    std::pair<bool, int> probeDisplayMemory(int megabytes) override;
    // The probe with the host buffer taken from the given allocator (zeroed memory or null).
    using HostAllocator = void* (*)(std::size_t bytes);
    std::pair<bool, int> probeDisplayMemory(int megabytes, HostAllocator allocate);
    void flushGL() override;
    int takeGLError() override;

    ZQCommandBuffer* getCommandBuffer() const { return renderBuffer_; }
    bool isRenderThread() const { return std::this_thread::get_id() == renderThreadId_; }
    std::int32_t getFrameCount() const { return frameCount_; }
    bool isGLViewAssigned() const { return glViewAssigned_; }
    bool isExecuting() const;

    void setViewport(int x, int y, int width, int height);
    ViewportRect getViewport() const { return viewport_; }
    void setScissor(int x, int y, int width, int height);
    ViewportRect getScissorRect() const { return scissor_; }
    void setScissorTest(bool enabled);
    bool isScissorTestEnabled() const { return scissorTest_; }
    const StencilCache& getStencilCache() const { return stencil_; }
    // The stencil state manager keeps this equal to GL.
    StencilCache& stencilCache() { return stencil_; }
    RenderTargetScissorMapping& renderTargetScissorMapping() { return renderTargetScissorMapping_; }
    void refreshGLStateCache();

    // The queues' 2D depth settings and blend function (RenderQueues).
    void setDepthTest(bool enabled, bool depthWrite);
    void setAlphaBlending(bool enabled);
    void resetRenderState();

    void setProjectionMatrix(const dmath::Mat4& m) { projection_ = m; }
    void setModelViewMatrix(const dmath::Mat4& m) { modelView_ = m; }
    void setCameraViewMatrix(const dmath::Mat4& m) { cameraView_ = m; }
    void setCameraWorldMatrix(const dmath::Mat4& m) { cameraWorld_ = m; }
    const dmath::Mat4& getProjectionMatrix() const { return projection_; }
    const dmath::Mat4& getModelViewMatrix() const { return modelView_; }
    const dmath::Mat4& getCameraViewMatrix() const { return cameraView_; }

    // Statistics of the frame, reset by the begin-frame record.
    void addDrawStats(std::uint32_t batches, std::uint32_t vertices);
    std::uint32_t getDrawnBatches() const { return drawnBatches_; }
    std::uint32_t getDrawnVertices() const { return drawnVertices_; }

    // Record 37 and 38: suspend and resume the scissor and stencil tests.
    void suspendScissorAndStencil();
    void resumeScissorAndStencil();

    // Game thread: a query run once at the next frame's begin on the render thread, its answer
    // handed to the callback on the game thread. "GetDefaultFramebufferName" answers {the bound
    // frame buffer}, "GetSpecificFramebufferName" {the frame buffer's own name, the one bound
    // before its last apply}; any other name answers nothing and calls nothing.
    enum ExecJobKind { kExecJobDefaultFramebuffer = 0, kExecJobSpecificFramebuffer = 1, kExecJobUnknown = 255 };
    using ExecJobAnswer = std::function<void(const std::vector<int>& names)>;
    static int execJobKind(const std::string& name);
    void addExecJob(const std::string& name, FrameBuffer* frameBuffer, ExecJobAnswer answer);

    // Game thread: writes record 102.
    void bindGlobalBlendFuncSeparateType(std::uint8_t type);

private:
    // The white and sampling-table textures, made on first use in the current context.
    void releaseOwnTextures();
    Renderer();
    ~Renderer() override;
    void initGLView();
    void readStencil();
    void readScissor();

    ZQCommandBuffer* renderBuffer_ = nullptr;
    std::vector<CustomCommand*> frameBeginCommands_;
    Texture2DProxy* whiteTexture_ = nullptr;
    Texture2DProxy* vanDerCorputTexture_ = nullptr;
    std::mutex initializersMutex_;
    std::vector<std::function<void()>> initializers_;
    QueueRenderer queueRenderer_;
    std::thread::id renderThreadId_{};
    std::int32_t frameCount_ = 0;
    bool glViewAssigned_ = false;

    ViewportRect viewport_;
    ViewportRect scissor_;
    bool scissorTest_ = false;
    StencilCache stencil_;
    RenderTargetScissorMapping renderTargetScissorMapping_;
    std::unique_ptr<VertexBufferAllocator> vertexBufferAllocator_;
    ViewportRect suspendedScissor_;
    bool scissorWasOn_ = false;
    bool stencilWasOn_ = false;

    dmath::Mat4 projection_, modelView_, cameraView_, cameraWorld_;
    std::uint32_t drawnBatches_ = 0;
    std::uint32_t drawnVertices_ = 0;
};

}  // namespace engine

#pragma once
// Frame buffers and their render targets. A FrameBuffer is the game-thread handle of a GL frame
// buffer object (an off-screen one with attached targets, or the window's own, the default FBO);
// its twin FrameBufferProxy owns the GL name and makes every GL call. Creation, attachments and
// clear values travel as posted render tasks; apply, clear and restore as records 7, 8 and 9.
//
// Targets: a colour texture (RenderTarget), a depth-stencil render buffer
// (RenderTargetDepthStencil), a depth texture (RenderTargetDepthTexture) and a depth-and-stencil
// texture (RenderTargetDepthTextureStencil), each with its own twin; the multisample colour
// texture exists on the render thread only.
#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/image/PixelFormat.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class FrameBuffer;
class Texture2D;
class Texture2DProxy;

enum class RenderTargetKind : std::int32_t { DepthStencil = 0, Color = 1, DepthTexture = 2, MultiSample = 3, DepthTextureStencil = 4 };

// ---- render-thread targets ----

class RenderTargetBaseProxy : public RefProxy {
public:
    explicit RenderTargetBaseProxy(RenderTargetKind kind) : kind(kind) {}
    ~RenderTargetBaseProxy() override;
    // Only colour targets take a texture: retains the new one, releases the old one.
    virtual void setTexture(Texture2DProxy* texture);
    Texture2DProxy* getTexture() const { return texture_; }
    virtual GLuint getBuffer() const { return 0; }

    RenderTargetKind kind;
    int width = 0, height = 0;

protected:
    Texture2DProxy* texture_ = nullptr;
};

class RenderTargetProxy : public RenderTargetBaseProxy {
public:
    RenderTargetProxy() : RenderTargetBaseProxy(RenderTargetKind::Color) {}
    // Storage without data: 3 bytes a pixel for RGB888, 2 for RGBA4444, 4 otherwise.
    bool init(int width, int height, Texture2DProxy* texture, PixelFormat format);
};

class RenderTargetDepthTextureProxy : public RenderTargetBaseProxy {
public:
    RenderTargetDepthTextureProxy() : RenderTargetBaseProxy(RenderTargetKind::DepthTexture) {}
    void setTexture(Texture2DProxy*) override {}
    // The texture becomes a depth texture, or RGBA8888 colour storage (kept by none) when the
    // driver rejects depth textures.
    bool init(int width, int height, Texture2DProxy* texture);
};

class RenderTargetDepthTextureStencilProxy : public RenderTargetBaseProxy {
public:
    RenderTargetDepthTextureStencilProxy() : RenderTargetBaseProxy(RenderTargetKind::DepthTextureStencil) {}
    void setTexture(Texture2DProxy*) override {}
    // The texture becomes a depth-and-stencil texture; false (no texture kept) when it cannot.
    bool init(int width, int height, Texture2DProxy* texture);
};

class RenderTargetMultiSampleProxy : public RenderTargetBaseProxy {
public:
    RenderTargetMultiSampleProxy() : RenderTargetBaseProxy(RenderTargetKind::MultiSample) {}
    void setTexture(Texture2DProxy*) override {}
    bool init(int width, int height);
};

class FrameBufferProxy;

class RenderTargetDepthStencilProxy : public RenderTargetBaseProxy {
public:
    RenderTargetDepthStencilProxy() : RenderTargetBaseProxy(RenderTargetKind::DepthStencil) {}
    ~RenderTargetDepthStencilProxy() override;
    void setTexture(Texture2DProxy*) override {}
    GLuint getBuffer() const override { return depthBuffer_; }
    GLuint getStencilBuffer() const { return stencilBuffer_; }
    void init(int width, int height) { this->width = width, this->height = height; }
    // On the bound frame buffer.
    bool attachToFramebuffer(FrameBufferProxy* frameBuffer);
    void deleteBuffers();
    bool multisample = false;

private:
    bool attachMultisample();

    GLuint depthBuffer_ = 0, stencilBuffer_ = 0;
};

// ---- game-thread targets ----

class RenderTargetBase : public Ref {
public:
    explicit RenderTargetBase(RenderTargetKind kind) : kind_(kind) {}
    ~RenderTargetBase() override;
    virtual Texture2D* getTexture() const { return nullptr; }
    RenderTargetBaseProxy* getProxy() const { return proxy_; }
    RenderTargetKind getKind() const { return kind_; }
    std::uint32_t getWidth() const { return width_; }
    std::uint32_t getHeight() const { return height_; }

protected:
    RenderTargetBaseProxy* proxy_ = nullptr;
    RenderTargetKind kind_;
    std::uint32_t width_ = 0, height_ = 0;
};

class RenderTarget : public RenderTargetBase {
public:
    static RenderTarget* create(std::uint32_t width, std::uint32_t height, PixelFormat format);
    RenderTarget() : RenderTargetBase(RenderTargetKind::Color) {}
    ~RenderTarget() override;
    bool init(std::uint32_t width, std::uint32_t height, PixelFormat format);
    Texture2D* getTexture() const override { return texture_; }

private:
    Texture2D* texture_ = nullptr;
};

class RenderTargetDepthStencil : public RenderTargetBase {
public:
    static RenderTargetDepthStencil* create(std::uint32_t width, std::uint32_t height, bool multisample);
    RenderTargetDepthStencil() : RenderTargetBase(RenderTargetKind::DepthStencil) {}
    bool init(std::uint32_t width, std::uint32_t height, bool multisample);
};

class RenderTargetDepthTexture : public RenderTargetBase {
public:
    static RenderTargetDepthTexture* create(std::uint32_t width, std::uint32_t height);
    RenderTargetDepthTexture() : RenderTargetBase(RenderTargetKind::DepthTexture) {}
    ~RenderTargetDepthTexture() override;
    bool init(std::uint32_t width, std::uint32_t height);
    Texture2D* getTexture() const override { return texture_; }

private:
    Texture2D* texture_ = nullptr;
};

// Its depth-and-stencil texture lives on the render thread; the game-thread texture is a handle
// over that twin (so scripts can sample the depth).
class RenderTargetDepthTextureStencil : public RenderTargetBase {
public:
    static RenderTargetDepthTextureStencil* create(std::uint32_t width, std::uint32_t height);
    RenderTargetDepthTextureStencil() : RenderTargetBase(RenderTargetKind::DepthTextureStencil) {}
    ~RenderTargetDepthTextureStencil() override;
    bool init(std::uint32_t width, std::uint32_t height);
    Texture2D* getTexture() const override { return texture_; }

private:
    Texture2D* texture_ = nullptr;
};

// ---- frame buffers ----

class FrameBufferProxy : public RefProxy {
public:
    FrameBufferProxy() = default;
    ~FrameBufferProxy() override;

    bool init(int width, int height);
    // The default FBO: adopts the window's current binding and size.
    bool initWithGLView(int width, int height);
    void applyFBO();
    // Without clearColour only depth and stencil (those asked for) are cleared.
    void clearFBO(bool applyFirst, bool clearDepth, bool clearStencil, bool clearColour = true);
    void restoreFBO();
    bool attachRenderTarget(RenderTargetBaseProxy* target);
    void attachDepthStencilTarget(RenderTargetDepthStencilProxy* target);
    bool attachDepthTextureStencilTarget(RenderTargetBaseProxy* target);
    bool attachTargets();
    // These three work on the bound frame buffer.
    bool bindNormalRenderBuffers();
    bool attachDepthStencil(RenderTargetDepthStencilProxy* target);
    bool attachDepthTextureStencil(RenderTargetBaseProxy* target);
    void setClearValues(const float colour[4], float depth, std::int8_t stencil);

    static FrameBufferProxy* getDefaultFBOProxy() { return s_default; }

    GLuint getFBO() const { return fbo_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    std::uint8_t getApplyCount() const { return applyCount_; }
    // The binding its outermost apply replaced.
    GLuint getPreviousFBO() const { return previousFBO_; }
    bool isDirty() const { return dirty_; }
    bool isDefault() const { return isDefault_; }
    RenderTargetBaseProxy* getColorTarget() const { return colour_; }
    RenderTargetDepthStencilProxy* getDepthStencilTarget() const { return depthStencil_; }
    RenderTargetBaseProxy* getDepthTextureStencilTarget() const { return depthTextureStencil_; }

    FrameBuffer* owner = nullptr;  // cleared on the render thread when the owner goes

private:
    template <class T>
    void replace(T*& slot, T* target);

    GLuint fbo_ = 0;
    GLuint previousFBO_ = 0;
    RenderTargetBaseProxy* colour_ = nullptr;
    RenderTargetDepthStencilProxy* depthStencil_ = nullptr;
    RenderTargetBaseProxy* depthTextureStencil_ = nullptr;
    float clearColour_[4] = {0, 0, 0, 1};
    float clearDepth_ = 1.0f;
    std::int8_t clearStencil_ = 0;
    int width_ = 0, height_ = 0;
    std::uint8_t applyCount_ = 0;
    bool dirty_ = true;
    bool isDefault_ = false;

    static inline FrameBufferProxy* s_default = nullptr;
};

class FrameBuffer : public Ref {
public:
    static FrameBuffer* create(std::uint8_t fid, std::uint32_t width, std::uint32_t height);
    // Game thread at start-up: the window's frame buffer; its twin is made by a render task
    // and waited for. Null (and tried again next time) on failure.
    static FrameBuffer* getOrCreateDefaultFBO(bool withView = true);
    static FrameBuffer* getDefaultFBO() { return s_defaultFBO; }

    FrameBuffer() = default;
    ~FrameBuffer() override;
    bool init(std::uint8_t fid, std::uint32_t width, std::uint32_t height);
    virtual bool initProxy();

    bool attachRenderTarget(RenderTargetBase* target);
    bool attachDepthStencilTarget(RenderTargetDepthStencil* target);
    bool attachDepthTextureStencilTarget(RenderTargetDepthTextureStencil* target);
    void setClearColor(const float colour[4], float depth, std::int8_t stencil);
    void applyFBO();
    void clearFBO(bool applyFirst, bool clearDepth, bool clearStencil);
    void restoreFBO();
    // False below GL 3.3, without glBlitFramebuffer, or when either side has no twin.
    bool blitToFrameBuffer(FrameBuffer* destination, bool colour, bool depth, bool stencil);

    FrameBufferProxy* getProxy() const { return proxy_; }
    std::uint8_t getFid() const { return fid_; }
    std::uint32_t getWidth() const { return width_; }
    std::uint32_t getHeight() const { return height_; }
    RenderTargetBase* getRenderTarget() const { return colour_; }
    RenderTargetDepthStencil* getDepthStencilTarget() const { return depthStencil_; }
    RenderTargetDepthTextureStencil* getDepthTextureStencilTarget() const { return depthTextureStencil_; }
    bool isDefault() const { return isDefault_; }

private:
    bool checkAttach(RenderTargetBase* target, bool colour);
    void writeRecord(std::uint16_t id);

    FrameBufferProxy* proxy_ = nullptr;
    std::uint8_t fid_ = 0;
    std::uint32_t width_ = 0, height_ = 0;
    RenderTargetBase* colour_ = nullptr;
    RenderTargetDepthStencil* depthStencil_ = nullptr;
    RenderTargetDepthTextureStencil* depthTextureStencil_ = nullptr;
    bool isDefault_ = false;

    static inline FrameBuffer* s_defaultFBO = nullptr;
};

// Render thread: blits the whole source to the whole destination (GL 3.3 and glBlitFramebuffer
// only), the bound frame buffer kept.
bool blitFBO(FrameBufferProxy* source, FrameBufferProxy* destination, GLbitfield mask, GLenum filter);

// Game thread: the first frame buffer made installs the handlers of records 7, 8 and 9.
void ensureFrameBufferCommandHandlers();

}  // namespace engine

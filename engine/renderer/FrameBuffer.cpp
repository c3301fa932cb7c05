/*
 * Splits each frame buffer and render target into a game-side object, which checks sizes and holds
 * references, and a twin that makes the GL calls on the render thread. Creation and attachment
 * travel as posted tasks, while apply, clear and restore are written as records into the
 * Director's command buffer and carried out by the RCMD handlers. A twin mostly just stores its
 * targets and marks itself dirty; the GL attachments follow at the next applyFBO or in
 * attachTargets. Binding goes through the GL cache, so code that binds directly has to leave GL
 * matching what the cache holds. Applies nest and are counted, so each needs its own restore.
 */
#include "engine/renderer/FrameBuffer.h"

#include <array>

#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/DepthStencilRenderbuffers.h"
#include "engine/renderer/FrameBufferRecords.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/TargetContents.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {

void postRender(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

// With debug checks off glGetError is not called here, so a pending error stays set and is
// reported by whichever later check reads it first.
void debugCheck(const char* function) {
    if (!isDebugCheckEnabled()) return;
    if (const GLenum error = glGetError())
        logGLError("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/FrameBuffer", function, __LINE__);
}

// A GL error or an incomplete bound frame buffer; both codes for the message (status 0 when the
// error came first).
bool attachFailed(GLenum& error, GLenum& status) {
    // Reading the error also clears it. An error left over from an earlier call counts as a
    // failure here too.
    error = glGetError();
    status = error ? 0 : glCheckFramebufferStatus(GL_FRAMEBUFFER);
    return error || status != GL_FRAMEBUFFER_COMPLETE;
}

// A new target that init accepts, autoreleased; null (deleted) otherwise.
template <class Target, class... Args>
Target* createTarget(Args... args) {
    auto* target = new Target();
    if (!target->init(args...)) {
        delete target;
        return nullptr;
    }
    // The creating reference goes to the autorelease pool, so a caller that keeps the target has
    // to retain it.
    target->autorelease();
    return target;
}

// Hands a game-side target's twin back and forgets it.
template <class Twin>
void releaseTwinOnRenderThread(Twin*& twin) {
    if (!twin) return;
    // Twin destructors can delete GL objects, which needs the thread that owns the GL context.
    twin->releaseOnRenderThread();
    twin = nullptr;
}

}  // namespace

// ---- render-thread targets ----

RenderTargetBaseProxy::~RenderTargetBaseProxy() {
    if (texture_) texture_->release();
}

void RenderTargetBaseProxy::setTexture(Texture2DProxy* texture) {
    // Retained before the old one is released, so setting the texture already held cannot destroy
    // it.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

bool RenderTargetProxy::init(int w, int h, Texture2DProxy* texture, PixelFormat format) {
    width = w, height = h;
    // Formats other than RGB888 and RGBA4444 count as 4 bytes. A 256 by 128 RGBA4444 target asks
    // for 256 * 128 * 2 = 65536 bytes; no pixels are passed, only the size.
    const int bytesPerPixel = format == PixelFormat::RGB888 ? 3 : format == PixelFormat::RGBA4444 ? 2 : 4;
    if (!texture || !texture->initWithData(nullptr, static_cast<std::size_t>(w) * h * bytesPerPixel, format, w, h,
                                           {static_cast<float>(w), static_cast<float>(h)}))
        return false;
    setTexture(texture);
    return true;
}

bool RenderTargetDepthTextureProxy::init(int w, int h, Texture2DProxy* texture) {
    // The size is stored before anything can fail, because FrameBufferProxy::attachRenderTarget
    // falls back on it when the target has no texture.
    width = w, height = h;
    if (!texture) return false;
    if (texture->initWithDepthTexture(w, h, false) && texture->getName()) {
        RenderTargetBaseProxy::setTexture(texture);
        return true;
    }
    // The driver rejected depth textures: colour storage instead, kept by no target.
    texture->initWithData(nullptr, static_cast<std::size_t>(w) * h * 4, PixelFormat::RGBA8888, w, h,
                          {static_cast<float>(w), static_cast<float>(h)});
    // The target still has no texture at this point, which is what later sends attachRenderTarget
    // down its colour-texture fallback.
    return false;
}

// Unlike the plain depth target, a refusal here creates no substitute storage. The target stays
// without a texture, and attachDepthTextureStencilTarget then turns it down.
bool RenderTargetDepthTextureStencilProxy::init(int w, int h, Texture2DProxy* texture) {
    width = w, height = h;
    if (!texture || !texture->initWithDepthTexture(w, h, true) || !texture->getName()) return false;
    RenderTargetBaseProxy::setTexture(texture);
    return true;
}

bool RenderTargetMultiSampleProxy::init(int w, int h) {
    width = w, height = h;
    auto* texture = new Texture2DProxy();
    const bool ok = texture->initWithMultiSampleTexture(w, h);
    if (ok) RenderTargetBaseProxy::setTexture(texture);
    // Drops the creating reference. After a success the target holds its own; after a failure this
    // frees the texture.
    texture->release();
    return ok;
}

RenderTargetDepthStencilProxy::~RenderTargetDepthStencilProxy() { deleteBuffers(); }

// A packed depth-stencil buffer has its one name in both fields and must be deleted once: names 7
// and 7 give one delete, 7 and 8 give two. Both fields end at 0, so a repeated call does nothing.
void RenderTargetDepthStencilProxy::deleteBuffers() {
    if (depthBuffer_ == stencilBuffer_) {
        if (depthBuffer_ && glIsRenderbuffer(depthBuffer_)) glDeleteRenderbuffers(1, &depthBuffer_);
    } else {
        if (depthBuffer_ && glIsRenderbuffer(depthBuffer_)) glDeleteRenderbuffers(1, &depthBuffer_);
        if (stencilBuffer_ && glIsRenderbuffer(stencilBuffer_)) glDeleteRenderbuffers(1, &stencilBuffer_);
    }
    depthBuffer_ = stencilBuffer_ = 0;
}

// Tries one 4-sample packed buffer for both depth and stencil on the frame buffer that is bound
// now. On failure the name stays in depthBuffer_, and attachToFramebuffer deletes it before trying
// the plain path.
bool RenderTargetDepthStencilProxy::attachMultisample() {
    GLint saved = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &saved);
    glGenRenderbuffers(1, &depthBuffer_);
    if (const GLenum error = glGetError()) logGLError("glGenRenderbuffers error:0x%04X", error);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    if (const GLenum error = glGetError()) logGLError("glBindRenderbuffer _depthStencilBuffer error:0x%04X", error);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH24_STENCIL8, width, height);
    if (const GLenum error = glGetError()) {
        logGLError("glRenderbufferStorage error:0x%04X", error);
        glBindRenderbuffer(GL_RENDERBUFFER, saved);
        return false;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, saved);
    // Sharing the name marks the buffer as packed for deleteBuffers. If storage failed above,
    // stencilBuffer_ is still 0 and just the depth name gets deleted.
    stencilBuffer_ = depthBuffer_;
    GLenum error = 0, status = 0;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    // Completeness covers the colour attachment as well, which bindNormalRenderBuffers sets
    // beforehand. Attachments with differing sample counts fail here.
    if (attachFailed(error, status)) {
        logGLError("RenderTargetDepthStencilProxy::attachToFramebuffer: multisample framebufferRenderbuffer: "
                   "GL_DEPTH24_STENCIL8 depth attachment error: code:0x%04X or fbErr:0x%04X",
                   error, status);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        return false;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    if (attachFailed(error, status)) {
        logGLError("RenderTargetDepthStencilProxy::attachToFramebuffer: multisample framebufferRenderbuffer: "
                   "GL_DEPTH24_STENCIL8 stencil attachment error code:0x%04X or fbErr:0x%04X",
                   error, status);
        // Both points are detached so that the plain buffers tried next do not meet a leftover
        // multisample attachment.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        return false;
    }
    debugCheck("RenderTargetDepthStencilProxy::attachToFramebuffer");
    return true;
}

// Builds new buffers on each call and works on the frame buffer currently bound; the argument is
// not used. Earlier depth and stencil contents are lost.
bool RenderTargetDepthStencilProxy::attachToFramebuffer(FrameBufferProxy*) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Tested before deleteBuffers, so a size beyond the driver's limit leaves the existing buffers
    // alone.
    if (maxSize < width || maxSize < height) {
        logError("maxRenderbufferSize:%d smaller then width,height:%d,%d", maxSize, width, height);
        return false;
    }
    deleteBuffers();
    // The function pointer is null when the driver does not offer the call. A failed multisample
    // attempt is not final: the plain buffers below are tried next.
    if (multisample && glRenderbufferStorageMultisample) {
        if (attachMultisample()) return true;
        deleteBuffers();
    }
    genDepthStencilRenderbuffers(depthBuffer_, stencilBuffer_, width, height, GL_DEPTH24_STENCIL8);
    debugCheck("RenderTargetDepthStencilProxy::attachToFramebuffer");
    // One name is enough to go on; it is a failure when both are still 0.
    if (!depthBuffer_ && !stencilBuffer_) {
        logError("ERROR:Could not gen depth or stencil buffer for RenderTargetDepthStencilProxy: %d, %d", width, height);
        return false;
    }
    return true;
}

// ---- game-thread targets ----

RenderTargetBase::~RenderTargetBase() { releaseTwinOnRenderThread(proxy_); }

RenderTarget* RenderTarget::create(std::uint32_t width, std::uint32_t height, PixelFormat format) {
    return createTarget<RenderTarget>(width, height, format);
}

RenderTarget::~RenderTarget() {
    if (texture_) texture_->release();
}

// Creates both twins at once but leaves the GL storage to a render task, so a true result does not
// mean the storage exists yet.
bool RenderTarget::init(std::uint32_t width, std::uint32_t height, PixelFormat format) {
    width_ = width, height_ = height;
    auto* proxy = new RenderTargetProxy();
    proxy_ = proxy;
    texture_ = new Texture2D();
    if (!texture_->initProxy()) return false;
    texture_->initWithFormatAndSize(format, static_cast<int>(width), static_cast<int>(height));
    // Marked loaded without waiting for the render thread, since the texture has no pixel data to
    // load.
    texture_->setResState(Texture2D::kResLoaded);
    Texture2DProxy* twin = texture_->getProxy();
    // The twins are captured as bare pointers with no retain, so their release must reach the
    // render thread after this task has run.
    postRender([proxy, twin, width, height, format] {
        proxy->init(static_cast<int>(width), static_cast<int>(height), twin, format);
    });
    return true;
}

RenderTargetDepthStencil* RenderTargetDepthStencil::create(std::uint32_t width, std::uint32_t height, bool multisample) {
    return createTarget<RenderTargetDepthStencil>(width, height, multisample);
}

bool RenderTargetDepthStencil::init(std::uint32_t width, std::uint32_t height, bool multisample) {
    width_ = width, height_ = height;
    auto* proxy = new RenderTargetDepthStencilProxy();
    proxy_ = proxy;
    // No GL buffers are made here. They come with attachToFramebuffer, which reads the size and
    // the multisample flag on the render thread.
    postRender([proxy, width, height, multisample] {
        proxy->init(static_cast<int>(width), static_cast<int>(height));
        proxy->multisample = multisample;
    });
    return true;
}

namespace {

// A game-thread texture over a depth twin made on the render thread: loaded (with its size) or
// failed once the twin has tried.
template <class Proxy>
Texture2D* depthTextureFor(Proxy* proxy, std::uint32_t width, std::uint32_t height) {
    auto* texture = new Texture2D();
    texture->initProxy();
    texture->initWithFormatAndSize(PixelFormat::DEPTH, static_cast<int>(width), static_cast<int>(height));
    texture->setResState(Texture2D::kResLoading);
    // The twin pointer is fetched here on the game thread; the render task uses the texture itself
    // only to pass it on to the completion.
    Texture2DProxy* twin = texture->getProxy();
    texture->retain();  // given back by the completion
    postRender([proxy, twin, texture, width, height] {
        const bool ok = proxy->init(static_cast<int>(width), static_cast<int>(height), twin);
        // The texture's state is changed back on the game thread. The extra reference keeps the
        // texture alive until then, even if its render target has been destroyed in the meantime.
        Director::getInstance()->getScheduler()->performFunctionInGameThread([texture, twin, ok] {
            if (ok)
                texture->takeTwinResult(*twin, false, false);
            else
                texture->setResState(Texture2D::kResFailed);
            texture->release();
        });
    });
    // The creating reference passes to the caller, which stores it in texture_ and releases it in
    // its destructor.
    return texture;
}

}  // namespace

RenderTargetDepthTexture* RenderTargetDepthTexture::create(std::uint32_t width, std::uint32_t height) {
    return createTarget<RenderTargetDepthTexture>(width, height);
}

RenderTargetDepthTexture::~RenderTargetDepthTexture() {
    if (texture_) texture_->release();
}

// True is returned before the driver has been asked for a depth texture. Whether there is one
// shows later in the texture's state, which goes from loading to loaded or failed.
bool RenderTargetDepthTexture::init(std::uint32_t width, std::uint32_t height) {
    width_ = width, height_ = height;
    auto* proxy = new RenderTargetDepthTextureProxy();
    proxy_ = proxy;
    texture_ = depthTextureFor(proxy, width, height);
    return true;
}

RenderTargetDepthTextureStencil* RenderTargetDepthTextureStencil::create(std::uint32_t width, std::uint32_t height) {
    return createTarget<RenderTargetDepthTextureStencil>(width, height);
}

RenderTargetDepthTextureStencil::~RenderTargetDepthTextureStencil() {
    if (texture_) texture_->release();
}

// Answers early in the same way as RenderTargetDepthTexture::init; the twin asks for a depth
// texture that also carries stencil.
bool RenderTargetDepthTextureStencil::init(std::uint32_t width, std::uint32_t height) {
    width_ = width, height_ = height;
    auto* proxy = new RenderTargetDepthTextureStencilProxy();
    proxy_ = proxy;
    texture_ = depthTextureFor(proxy, width, height);
    return true;
}

// ---- FrameBufferProxy ----

FrameBufferProxy::~FrameBufferProxy() {
    if (colour_) colour_->release();
    if (depthStencil_) depthStencil_->release();
    if (depthTextureStencil_) depthTextureStencil_->release();
    // The default frame buffer's name was read from the view's binding and is not owned here, so
    // it must not be deleted.
    if (fbo_ && !isDefault_) {
        glDeleteFramebuffers(1, &fbo_);
        // GL may hand a deleted name out again, and the new frame buffer must not inherit what was
        // remembered about this one.
        target_contents::forget(fbo_);
    }
    if (s_default == this) s_default = nullptr;
}

template <class T>
void FrameBufferProxy::replace(T*& slot, T* target) {
    // Retaining first keeps a target alive when it replaces itself.
    if (target) target->retain();
    if (slot) slot->release();
    slot = target;
    // Defers the GL work: the next applyFBO, attachTargets or blitFBO sees the flag and makes the
    // attachments.
    dirty_ = true;
}

bool FrameBufferProxy::init(int width, int height) {
    const GLuint saved = GL::getBoundFramebuffer();
    glGenFramebuffers(1, &fbo_);
    // A generated name becomes a real frame buffer object only once it is bound, so it is bound
    // once and the former binding put back.
    GL::bindFramebuffer(fbo_);
    GL::bindFramebuffer(saved);
    if (const GLenum error = glGetError()) logGLError("FrameBufferProxy::init gl error:0x%04X!", error);
    width_ = width, height_ = height;
    return true;
}

// Adopts whatever frame buffer is bound in GL at this moment as the default one, so it has to run
// while the view's buffer is bound.
bool FrameBufferProxy::initWithGLView(int width, int height) {
    // Clears any earlier error, so that the check after glGetIntegerv sees only the result of that
    // query.
    if (const GLenum error = glGetError()) logGLError("before-->GL_FRAMEBUFFER_BINDING gl error:0x%04X!", error);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (const GLenum error = glGetError()) {
        logGLError("GL_FRAMEBUFFER_BINDING get value error:0x%04X!, try nextTime", error);
        return false;
    }
    // Binds the same name again through the cache, so the cache agrees with GL. The name is read
    // rather than assumed to be 0.
    GL::bindFramebuffer(static_cast<GLuint>(bound));
    fbo_ = static_cast<GLuint>(bound);
    width_ = width, height_ = height;
    isDefault_ = true;
    s_default = this;
    return true;
}

void FrameBufferProxy::setClearValues(const float colour[4], float depth, std::int8_t stencil) {
    for (int i = 0; i < 4; ++i) clearColour_[i] = colour[i];
    clearDepth_ = depth;
    clearStencil_ = stencil;
}

void FrameBufferProxy::applyFBO() {
    debugCheck("FrameBufferProxy::applyFBO");
    // Only the outermost apply remembers the former binding. With buffer 3 bound, two applies and
    // two restores leave 3 bound again; saving on the second apply would have stored this buffer's
    // own name.
    if (applyCount_ == 0) previousFBO_ = GL::getBoundFramebuffer();
    // The count is capped at 255, so applies nested deeper than that are not counted.
    if (applyCount_ < 255) ++applyCount_;
    GL::bindFramebuffer(fbo_);
    debugCheck("FrameBufferProxy::applyFBO");
    if (!dirty_ || isDefault_) return;
    // Cleared before attaching, and the result below is not used: a failed attachment is logged
    // once and not tried again until a target is replaced.
    dirty_ = false;
    if (!colour_)
        logError("FrameBufferProxy - applyFBO : _rtProxy is nullptr!");
    else if (colour_->kind != RenderTargetKind::DepthTexture)
        bindNormalRenderBuffers();
}

void FrameBufferProxy::restoreFBO() {
    if (applyCount_ == 0) {
        logError("FrameBufferProxy::restoreFBO without applyFBO, ignored");
        return;
    }
    // An inner restore just lowers the count and leaves this buffer bound; the former binding
    // returns with the last one.
    if (--applyCount_ == 0) {
        GL::bindFramebuffer(previousFBO_);
        debugCheck("FrameBufferProxy::restoreFBO");
    }
}

// Attaches the stored targets to the frame buffer bound now, so the caller binds fbo_ first.
// Colour goes on before depth because the depth steps test the whole frame buffer for
// completeness.
bool FrameBufferProxy::bindNormalRenderBuffers() {
    Texture2DProxy* texture = colour_ ? colour_->getTexture() : nullptr;
    // Applies to renderbuffer targets too: a target without a texture is refused before its kind
    // is looked at.
    if (!texture) {
        logError("ERROR:bindNormalRenderBuffers error! RenderTarget texProxy is nullptr, may be memory not enough!");
        return false;
    }
    if (colour_->kind == RenderTargetKind::MultiSample)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, texture->getName(), 0);
    else if (colour_->kind == RenderTargetKind::Color)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    else
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_->getBuffer());
    GLenum error = 0, status = 0;
    if (attachFailed(error, status)) {
        logGLError("Bind XXXX_ATTACHMENT error! code:0x%04X or fbErr:0x%04X", error, status);
        return false;
    }
    // A depth-stencil buffer takes precedence; the depth texture is attached only when there is
    // none.
    if (depthStencil_) {
        if (!depthStencil_->attachToFramebuffer(this)) {
            logError("ERROR: FrameBufferProxy->bind: Could not bindDepthStencilRenderBuffer for FrameBuffer fbo");
            return false;
        }
    } else if (depthTextureStencil_) {
        return attachDepthTextureStencil(depthTextureStencil_);
    }
    return true;
}

// Acts on the bound frame buffer at once and does not touch the stored depthStencil_ slot. Null
// detaches both depth and stencil.
bool FrameBufferProxy::attachDepthStencil(RenderTargetDepthStencilProxy* target) {
    if (!target) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        return true;
    }
    if (target->attachToFramebuffer(this)) return true;
    logError("ERROR: FrameBufferProxy->bind: Could not bindDepthStencilRenderBuffer for FrameBuffer fbo");
    return false;
}

bool FrameBufferProxy::attachDepthTextureStencil(RenderTargetBaseProxy* target) {
    if (!target) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        return true;
    }
    // A target without a texture gives name 0, which GL treats as detaching.
    const GLuint name = target->getTexture() ? target->getTexture()->getName() : 0;
    GLenum error = 0, status = 0;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, name, 0);
    if (attachFailed(error, status)) {
        logGLError("Could not bind depth texture to framebuffer! code:0x%04X or fbErr:0x%04X, now bind back to 0!", error,
                   status);
        // This turns depth textures off in the shared configuration, not just for this frame
        // buffer. The stencil failure further down leaves that setting as it is.
        Configuration::getInstance()->setSupportsDepthTexture(false);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        if ((error = glGetError()))
            logGLError("FBOTEX depth attachment bind back to 0 error:0x%04X or fbErr:0x%04X", error, 0u);
        return false;
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, name, 0);
    if (!attachFailed(error, status)) return true;
    logGLError("FBOTEX stencil attachment error:0x%04X or fbErr:0x%04X, now bind back to 0!", error, status);
    // Just the stencil point is undone; the depth attachment that passed its check stays in place.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    if ((error = glGetError())) logGLError("FBOTEX stencil attachment bind back to 0 error:0x%04X or fbErr:0x%04X", error, 0u);
    return false;
}

void FrameBufferProxy::attachDepthStencilTarget(RenderTargetDepthStencilProxy* target) { replace(depthStencil_, target); }

bool FrameBufferProxy::attachDepthTextureStencilTarget(RenderTargetBaseProxy* target) {
    // A refused target leaves the current one in its slot. Null is accepted and empties the slot.
    if (target && !(target->getTexture() && target->getTexture()->getPixelFormat() == PixelFormat::DEPTH)) return false;
    replace(depthTextureStencil_, target);
    return true;
}

// Stores ordinary targets for later but attaches a depth texture immediately, so that a refusal by
// the driver can be answered with a colour fallback. The target must not be null;
// FrameBuffer::checkAttach refuses that earlier.
bool FrameBufferProxy::attachRenderTarget(RenderTargetBaseProxy* target) {
    if (target->kind != RenderTargetKind::DepthTexture) {
        replace(colour_, target);
        return true;
    }
    Texture2DProxy* texture = target->getTexture();
    if (texture && texture->getPixelFormat() == PixelFormat::DEPTH) {
        const GLuint saved = GL::getBoundFramebuffer();
        GL::bindFramebuffer(fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture->getName(), 0);
        // There is no colour image in a depth-only frame buffer, so drawing and reading colour are
        // switched off. GL keeps both settings with the frame buffer object, so applyFBO need not
        // repeat them.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        GLenum error = 0, status = 0;
        const bool failed = attachFailed(error, status);
        if (failed) {
            logGLError("Could not bind depth texture to framebuffer! code:0x%04X", error);
            // The fallback renders to a colour texture, so colour output has to be on again for
            // this frame buffer.
            const GLenum colour = GL_COLOR_ATTACHMENT0;
            glDrawBuffers(1, &colour);
            glReadBuffer(GL_COLOR_ATTACHMENT0);
        }
        GL::bindFramebuffer(saved);
        if (!failed) {
            replace(colour_, target);
            // replace has just set the flag, but the attachment is already made, so it is cleared
            // after that call.
            dirty_ = false;
            return true;
        }
    }
    // No usable depth texture: an RGBA8888 colour texture and a depth-stencil buffer of the size.
    Configuration::getInstance()->setSupportsDepthTexture(false);
    // The texture's size is preferred; a target whose texture was never accepted still knows the
    // size it was asked for.
    const int w = texture ? texture->getPixelsWide() : target->width, h = texture ? texture->getPixelsHigh() : target->height;
    auto* colour = new RenderTargetProxy();
    auto* storage = new Texture2DProxy();
    colour->init(w, h, storage, PixelFormat::RGBA8888);
    // The target took its own reference in init, so the creating one is dropped. The same holds
    // for the two targets below once replace has retained them.
    storage->release();
    replace<RenderTargetBaseProxy>(colour_, colour);
    colour->release();
    auto* depth = new RenderTargetDepthStencilProxy();
    depth->init(w, h);
    replace(depthStencil_, depth);
    depth->release();
    // Attaches both substitutes now instead of at the next apply, and clears the dirty flag that
    // the two replace calls set.
    attachTargets();
    return true;
}

// Makes the attachments without counting an apply, and puts the former binding back. A
// depth-texture target was attached when it was set, so it counts as done. The flag is cleared
// even if attaching failed.
bool FrameBufferProxy::attachTargets() {
    const GLuint saved = GL::getBoundFramebuffer();
    GL::bindFramebuffer(fbo_);
    const bool ok = colour_ && colour_->kind == RenderTargetKind::DepthTexture ? true : bindNormalRenderBuffers();
    GL::bindFramebuffer(saved);
    dirty_ = false;
    return ok;
}

void FrameBufferProxy::clearFBO(bool applyFirst, bool clearDepth, bool clearStencil, bool clearColour) {
    if (applyFirst) applyFBO();
    glClearColor(clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]);
    bool depth = false, stencil = false;
    // A depth-texture target has its depth cleared whatever clearDepth says, and never its
    // stencil. A buffer with no depth or stencil target ignores both flags.
    if (colour_ && colour_->kind == RenderTargetKind::DepthTexture) {
        depth = true;
    } else if (depthStencil_ || depthTextureStencil_) {
        depth = clearDepth;
        stencil = clearStencil;
    }
    if (!depth && !stencil) {
        if (clearColour) GL::clear(GL_COLOR_BUFFER_BIT);
    } else {
        StateBlock* gl = StateBlock::_glState;
        // glClear obeys the depth mask, so with depth writes off the depth clear would do nothing.
        // The state block is updated together with GL to keep the two in step.
        if (gl && !gl->depthWrite) {
            glDepthMask(GL_TRUE);
            gl->depthWrite = true;
        }
        // With colour and depth wanted but not stencil, the mask becomes GL_COLOR_BUFFER_BIT |
        // GL_DEPTH_BUFFER_BIT, and the clear stencil value is not sent.
        GLbitfield mask = clearColour ? GL_COLOR_BUFFER_BIT : 0;
        if (depth) {
            glClearDepth(clearDepth_);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (stencil) {
            glClearStencil(clearStencil_);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        GL::clear(mask);
        // After a depth or stencil clear depth writes are off, in GL and in both state blocks.
        glDepthMask(GL_FALSE);
        if (gl) gl->depthWrite = false;
        if (StateBlock::_defaultState) StateBlock::_defaultState->depthWrite = false;
    }
    // Shared by all frame buffers and counts clears made in the background, not errors. Errors are
    // logged on clears 1 to 9, on the 10th with a closing notice, and from the 11th on they are
    // read and dropped.
    static int backgroundChecks = 0;
    if (Director::getInstance()->isInBackground()) {
        ++backgroundChecks;
        if (const GLenum error = glGetError()) {
            if (backgroundChecks < 10)
                logGLError("OpenGL error: 0x%04X in %s %s %d\n", error, "engine/renderer/FrameBuffer",
                           "FrameBufferProxy::clearFBO", __LINE__);
            else if (backgroundChecks == 10)
                logGLError("OpenGL error: 0x%04X in %s %s %d ----- to0 much error, now ignore other\n", error,
                           "engine/renderer/FrameBuffer", "FrameBufferProxy::clearFBO", __LINE__);
        }
    } else {
        debugCheck("FrameBufferProxy::clearFBO");
    }
    // Only the colour is passed, not the buffer, so this comes before restoreFBO can bind another
    // one.
    if (clearColour) target_contents::noteCleared(clearColour_);
    if (applyFirst) restoreFBO();
}

// Copies the whole source onto the whole destination, stretching if the sizes differ. GL accepts
// only GL_NEAREST when the mask includes depth or stencil.
bool blitFBO(FrameBufferProxy* source, FrameBufferProxy* destination, GLbitfield mask, GLenum filter) {
    if (!Configuration::getInstance()->isGL3() || !glBlitFramebuffer || !source || !destination) return false;
    // A frame buffer never applied yet has no attachments to copy from or into.
    for (FrameBufferProxy* side : {source, destination})
        if (side->isDirty() && !side->isDefault()) side->attachTargets();
    const GLuint saved = GL::getBoundFramebuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source->getFBO());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination->getFBO());
    glBlitFramebuffer(0, 0, source->getWidth(), source->getHeight(), 0, 0, destination->getWidth(),
                      destination->getHeight(), mask, filter);
    // The copy has overwritten the destination, so what was remembered about its contents no
    // longer holds.
    target_contents::forget(destination->getFBO());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The cache still holds the saved binding: bind it in GL directly.
    glBindFramebuffer(GL_FRAMEBUFFER, saved);
    if (const GLenum error = glGetError()) {
        logGLError("glBlitFramebuffer error!code:0x%04X", error);
        return false;
    }
    return true;
}

// ---- FrameBuffer ----

FrameBuffer* FrameBuffer::create(std::uint8_t fid, std::uint32_t width, std::uint32_t height) {
    return createTarget<FrameBuffer>(fid, width, height);
}

// Without withView this is a pure lookup that may return null. With it, the first successful call
// creates the object and later calls return the same one.
FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(bool withView) {
    if (s_defaultFBO) return s_defaultFBO;
    if (!withView) return nullptr;
    auto* frameBuffer = new FrameBuffer();
    frameBuffer->initProxy();
    const dmath::Size size = Director::getInstance()->getWinSizeInPixels();
    FrameBufferProxy* proxy = frameBuffer->proxy_;
    bool ok = false;
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    // The task writes to a local through a reference, so it must have finished before this
    // function returns; hence the flush right after it.
    manager->postRenderFlushTask([&ok, proxy, size] {
        ok = proxy->initWithGLView(static_cast<int>(size.width), static_cast<int>(size.height));
    });
    manager->flushRenderThread();
    // Nothing has been stored yet, so a later call can try again.
    if (!ok) {
        frameBuffer->release();
        return nullptr;
    }
    frameBuffer->width_ = static_cast<std::uint32_t>(size.width);
    frameBuffer->height_ = static_cast<std::uint32_t>(size.height);
    frameBuffer->isDefault_ = true;
    s_defaultFBO = frameBuffer;  // the process keeps this reference
    return frameBuffer;
}

FrameBuffer::~FrameBuffer() {
    if (colour_) colour_->release();
    if (depthStencil_) depthStencil_->release();
    if (depthTextureStencil_) depthTextureStencil_->release();
    releaseTwin(proxy_, &FrameBufferProxy::owner);
    // Without this, getOrCreateDefaultFBO would hand out a pointer to the destroyed object.
    if (s_defaultFBO == this) s_defaultFBO = nullptr;
}

bool FrameBuffer::init(std::uint8_t fid, std::uint32_t width, std::uint32_t height) {
    if (!proxy_ && !initProxy()) return false;
    fid_ = fid, width_ = width, height_ = height;
    FrameBufferProxy* proxy = proxy_;
    // The GL name appears only when this task runs, so the twin's getFBO is meaningful on the
    // render thread after that, not on return from here.
    postRender([proxy, width, height] { proxy->init(static_cast<int>(width), static_cast<int>(height)); });
    return true;
}

bool FrameBuffer::initProxy() {
    // Handlers are installed before the twin exists, so a record that names it finds them in
    // place.
    ensureFrameBufferCommandHandlers();
    releaseTwin(proxy_, &FrameBufferProxy::owner);
    proxy_ = new FrameBufferProxy();
    proxy_->owner = this;
    return true;
}

bool FrameBuffer::checkAttach(RenderTargetBase* target, bool colour) {
    if (isDefault_) {
        logError(colour ? "ERROR:Can not apply render target to default FBO"
                        : "ERROR:Can not apply depth stencil target to default FBO");
        return false;
    }
    // Null means detach for depth and stencil, but a frame buffer may not lose its colour target
    // this way.
    if (!target) return !colour;
    // Sizes must match exactly: a 512 by 256 target is refused by a 512 by 512 frame buffer.
    if (target->getWidth() != width_ || target->getHeight() != height_) {
        logError(colour ? "Error, attach a render target with different size, Skip."
                        : "Error, attach a render target Depth stencil with different size, Skip.");
        return false;
    }
    return true;
}

template <class Slot>
static void keep(Slot*& slot, Slot* target) {
    if (target) target->retain();
    if (slot) slot->release();
    slot = target;
}

bool FrameBuffer::attachRenderTarget(RenderTargetBase* target) {
    if (!checkAttach(target, true)) return false;
    keep(colour_, target);
    FrameBufferProxy* proxy = proxy_;
    // checkAttach has already refused null, so the target can be used without another test.
    RenderTargetBaseProxy* twin = target->getProxy();
    postRender([proxy, twin] { proxy->attachRenderTarget(twin); });
    return true;
}

bool FrameBuffer::attachDepthStencilTarget(RenderTargetDepthStencil* target) {
    if (!checkAttach(target, false)) return false;
    keep(depthStencil_, target);
    FrameBufferProxy* proxy = proxy_;
    // The cast holds because RenderTargetDepthStencil::init creates exactly this twin type. A null
    // target posts a null twin, which empties the slot on the render thread.
    auto* twin = target ? static_cast<RenderTargetDepthStencilProxy*>(target->getProxy()) : nullptr;
    postRender([proxy, twin] { proxy->attachDepthStencilTarget(twin); });
    return true;
}

// True covers just the checks made on this side. The twin tests the texture's pixel format later
// and may still refuse the target.
bool FrameBuffer::attachDepthTextureStencilTarget(RenderTargetDepthTextureStencil* target) {
    if (!checkAttach(target, false)) return false;
    keep(depthTextureStencil_, target);
    FrameBufferProxy* proxy = proxy_;
    RenderTargetBaseProxy* twin = target ? target->getProxy() : nullptr;
    postRender([proxy, twin] { proxy->attachDepthTextureStencilTarget(twin); });
    return true;
}

void FrameBuffer::setClearColor(const float colour[4], float depth, std::int8_t stencil) {
    if (!proxy_) return;
    FrameBufferProxy* proxy = proxy_;
    // Copied by value, because the caller's array may be gone by the time the task runs.
    const std::array<float, 4> values{colour[0], colour[1], colour[2], colour[3]};
    postRender([proxy, values, depth, stencil] { proxy->setClearValues(values.data(), depth, stencil); });
}

void FrameBuffer::writeRecord(std::uint16_t id) {
    if (!proxy_) return;
    ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
    // If no record can be begun, the command is dropped without a message. The record carries the
    // bare twin pointer and no reference, so the twin has to outlive the execution of the buffer.
    if (std::uint8_t* record = beginCommandRecord(*buffer, FrameBufferRecord::kSize, id, 0))
        writeCommandField(record, FrameBufferRecord::kProxy, proxy_);
}

void FrameBuffer::applyFBO() { writeRecord(frame_buffer_command::kApply); }

void FrameBuffer::restoreFBO() {
    if (!proxy_) return;
    writeRecord(frame_buffer_command::kRestore);
    // Apply and clear only append records; a restore also flushes what has been written so far.
    RenderQueues::flushCommands();
}

void FrameBuffer::clearFBO(bool applyFirst, bool clearDepth, bool clearStencil) {
    if (!proxy_) return;
    ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
    std::uint8_t* record =
        beginCommandRecord(*buffer, FrameBufferClearRecord::kSize, frame_buffer_command::kClear, 0);
    if (!record) return;
    writeCommandField(record, FrameBufferClearRecord::kProxy, proxy_);
    // Each flag takes one byte, and the handler reads any value other than 0 as true.
    record[FrameBufferClearRecord::kApplyFirst] = applyFirst ? 1 : 0;
    record[FrameBufferClearRecord::kClearDepth] = clearDepth ? 1 : 0;
    record[FrameBufferClearRecord::kClearStencil] = clearStencil ? 1 : 0;
}

// Checks on the calling side what can be known there, then posts the copy. True means the copy was
// posted; a later GL error is only logged by blitFBO.
bool FrameBuffer::blitToFrameBuffer(FrameBuffer* destination, bool colour, bool depth, bool stencil) {
    if (!Configuration::getInstance()->isGL3() || !glBlitFramebuffer) return false;
    // Nothing to copy from or into: answered as the failure it is.
    if (!destination || !proxy_ || !destination->proxy_) return false;
    FrameBufferProxy *source = proxy_, *target = destination->proxy_;
    const GLbitfield mask = (colour ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0) |
                            (stencil ? GL_STENCIL_BUFFER_BIT : 0);
    postRender([source, target, mask] { blitFBO(source, target, mask, GL_NEAREST); });
    return true;
}

// ---- records ----

namespace {

// Also used for clear records, which are written with FrameBufferClearRecord::kProxy, so both
// layouts must keep the pointer at the same offset.
FrameBufferProxy* proxyOf(const std::uint8_t* record) {
    return readCommandField<FrameBufferProxy*>(record, FrameBufferRecord::kProxy);
}

std::uint32_t RCMD_FrameBufferApply_impl(const std::uint8_t* record) {
    if (FrameBufferProxy* proxy = proxyOf(record)) proxy->applyFBO();
    // The size is returned even for a null proxy and must equal the one given to
    // beginCommandRecord for this command.
    return FrameBufferRecord::kSize;
}

std::uint32_t RCMD_FrameBufferClear_impl(const std::uint8_t* record) {
    using R = FrameBufferClearRecord;
    if (FrameBufferProxy* proxy = proxyOf(record))
        proxy->clearFBO(record[R::kApplyFirst] != 0, record[R::kClearDepth] != 0, record[R::kClearStencil] != 0);
    return R::kSize;
}

std::uint32_t RCMD_FrameBufferRestore_impl(const std::uint8_t* record) {
    if (FrameBufferProxy* proxy = proxyOf(record)) proxy->restoreFBO();
    return FrameBufferRecord::kSize;
}

// The ids here must be the ones that the FrameBuffer methods write into their records.
void installFrameBufferCommandHandlers() {
    installCommandHandler(frame_buffer_command::kApply, &RCMD_FrameBufferApply_impl);
    installCommandHandler(frame_buffer_command::kClear, &RCMD_FrameBufferClear_impl);
    installCommandHandler(frame_buffer_command::kRestore, &RCMD_FrameBufferRestore_impl);
}

}  // namespace

// Reached for every twin that initProxy makes, so it relies on installCommandHandlersOnce to make
// repeated calls harmless.
void ensureFrameBufferCommandHandlers() { installCommandHandlersOnce(&installFrameBufferCommandHandlers); }

}  // namespace engine

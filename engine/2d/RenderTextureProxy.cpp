/*
 * Runs the GL side of drawing into a texture: it builds a frame buffer around a colour texture,
 * redirects drawing into it and reads the result back. setTexture has to come before
 * initWithWidthAndHeight, which fails without a texture. onBegin saves the renderer's matrices,
 * viewport and frame buffer binding in the object and onEnd puts them back, so begin and end pairs
 * of one object can't nest. The clears act on whatever frame buffer is bound, while the read-backs
 * bind this one themselves and then restore the binding. The GL context must be current
 * throughout, for the destructor too.
 */
#include "engine/2d/RenderTextureProxy.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/image/PixelSwizzle.h"
#include "engine/renderer/DepthStencilRenderbuffers.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/TargetContents.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {

// GL errors of clears: in the background every pass checks and the first ten are reported (the
// tenth says the rest are dropped); in the foreground only with the debug check.
void checkClearError(const char* function, int line, bool counted) {
    static int backgroundErrors = 0;
    if (Director::getInstance()->isInBackground()) {
        const GLenum error = glGetError();
        if (!error) return;
        // Uncounted callers get a message for each background error and leave the counter alone;
        // the counted ones share one limit across all proxies.
        if (!counted) {
            logGLError("OpenGL error: 0x%04X in %s %s %d\n", error, "engine/2d/RenderTextureProxy", function, line);
            return;
        }
        ++backgroundErrors;
        if (backgroundErrors < 10)
            logGLError("OpenGL error: 0x%04X in %s %s %d\n", error, "engine/2d/RenderTextureProxy", function, line);
        else if (backgroundErrors == 10)
            logGLError("OpenGL error: 0x%04X in %s %s %d ----- to0 much error, now ignore other\n", error,
                       "engine/2d/RenderTextureProxy", function, line);
        return;
    }
    if (!isDebugCheckEnabled()) return;
    if (const GLenum error = glGetError())
        logGLError("OpenGL error 0x%04X in %s %s %d\n", error, "engine/2d/RenderTextureProxy", function, line);
}

// Depth writes must be on for a depth clear; answers whether they were switched on.
bool enableDepthWriteForClear() {
    // GL applies the depth mask to clears too, so with writes off a depth clear would change
    // nothing. The test reads the tracked flag rather than GL, so the flag has to be updated along
    // with each glDepthMask call.
    if (StateBlock::_glState && StateBlock::_glState->depthWrite) return false;
    glDepthMask(GL_TRUE);
    if (StateBlock::_glState) StateBlock::_glState->depthWrite = true;
    return true;
}

void restoreDepthWrite(bool changed) {
    if (!changed) return;
    glDepthMask(GL_FALSE);
    if (StateBlock::_glState) StateBlock::_glState->depthWrite = false;
}

}  // namespace

RenderTextureProxy::~RenderTextureProxy() {
    if (texture_) texture_->release();
    deleteDepthStencilBuffers();
    // Deleting leaves the value of fbo_ in place, so it can still be passed to forget. GL may hand
    // the same name to a later frame buffer, which must not inherit anything kept under it.
    if (fbo_) {
        glDeleteFramebuffers(1, &fbo_);
        target_contents::forget(fbo_);
    }
    if (pbos_[0]) glDeleteBuffers(2, pbos_);
}

void RenderTextureProxy::setTexture(Texture2DProxy* texture) {
    // Retaining before releasing matters when the same texture is set again: the other order could
    // drop its last reference in between.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void RenderTextureProxy::deleteDepthStencilBuffers() {
    // A combined depth-stencil buffer has one name stored in both fields and is deleted once. Both
    // fields end up 0, so a repeated call, as from init and then the destructor, does nothing.
    if (depthRenderBuffer_ && depthRenderBuffer_ == stencilRenderBuffer_) {
        glDeleteRenderbuffers(1, &depthRenderBuffer_);
    } else {
        if (depthRenderBuffer_) glDeleteRenderbuffers(1, &depthRenderBuffer_);
        if (stencilRenderBuffer_) glDeleteRenderbuffers(1, &stencilRenderBuffer_);
    }
    depthRenderBuffer_ = stencilRenderBuffer_ = 0;
}

bool RenderTextureProxy::initWithWidthAndHeight(int width, int height, int format, unsigned depthStencilFormat) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The rects stay in unscaled units, the viewport is in pixels before any padding. At scale 1.5
    // a 100 x 50 target gives a 150 x 75 viewport; without NPOT support the texture grows to 256 x
    // 128, while its content size stays 150 x 75.
    rtTextureRect_ = fullRect_ = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    int pw = static_cast<int>(width * scale), ph = static_cast<int>(height * scale);
    fullViewport_ = Rect(0, 0, static_cast<float>(pw), static_cast<float>(ph));
    const TextureSize content{static_cast<float>(pw), static_cast<float>(ph)};
    // onBegin uses the same field for its saved binding, so init must not run between onBegin and
    // onEnd.
    previousFBO_ = GL::getBoundFramebuffer();
    const bool rounded = !Configuration::getInstance()->supportsNPOT();
    if (rounded) {
        pw = nextPowerOfTwo(pw);
        ph = nextPowerOfTwo(ph);
    }
    pixelFormat_ = format;
    bool ok = false;
    if (texture_) {
        texture_->setPowerOfTwo(rounded);
        ok = texture_->initWithData(nullptr, static_cast<std::size_t>(pw) * ph * 4, static_cast<PixelFormat>(format), pw,
                                    ph, content);
    }
    if (ok) {
        if (!fbo_) glGenFramebuffers(1, &fbo_);
        GL::bindFramebuffer(fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->getName(), 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logError("ERROR:Could not attach texture to framebuffer:texture2d %d, %d", pw, ph);
            ok = false;
        }
    }
    if (ok) {
        // Buffers of an earlier init go first, even when the new format is 0 and nothing replaces
        // them.
        deleteDepthStencilBuffers();
        if (depthStencilFormat &&
            !genDepthStencilRenderbuffers(depthRenderBuffer_, stencilRenderBuffer_, pw, ph, depthStencilFormat)) {
            logError("ERROR:RenderTextureProxy::init Could not gen depth or stencil buffer for RenderTexture: %d, %d", pw,
                     ph);
            ok = false;
        }
    }
    if (ok) {
        if (const GLenum error = glGetError()) {
            logGLError("RenderTextureProxy::initWithWidthAndHeight gl error:0x%04X", error);
            ok = false;
        }
    }
    // Reached on success and failure alike, so the caller's binding survives a failed init. What
    // was created by then stays in the fields for the destructor or the next init.
    GL::bindFramebuffer(previousFBO_);
    return ok;
}

void RenderTextureProxy::onBegin(const dmath::Mat4& projection, const dmath::Mat4& modelView, Rect designRect,
                                 bool keepMatrix) {
    if (!texture_) return;
    Renderer* renderer = Renderer::getInstance();
    const TextureSize content = texture_->getContentSize();
    RenderTargetScissorMapping& mapping = renderer->renderTargetScissorMapping();
    // The scale turns design units into texture pixels: 200 x 100 content over a 100 x 50 design
    // rect gives 2 and 2. An empty size leaves the mapping as it was, which also avoids dividing
    // by zero.
    if (content.width > 0 && content.height > 0 && designRect.size.width > 0 && designRect.size.height > 0)
        mapping = {true, content.width / designRect.size.width, content.height / designRect.size.height,
                   designRect.origin.x, designRect.origin.y};
    savedProjection_ = renderer->getProjectionMatrix();
    savedModelView_ = renderer->getModelViewMatrix();
    renderer->setProjectionMatrix(projection);
    renderer->setModelViewMatrix(modelView);
    const ViewportRect viewport = renderer->getViewport();
    savedViewport_[0] = viewport.x, savedViewport_[1] = viewport.y;
    savedViewport_[2] = viewport.width, savedViewport_[3] = viewport.height;
    if (keepMatrix) {
        // Init gives both rects the same origin, so the offset comes out as 0 and the viewport
        // spans the whole of fullViewport_.
        const int vx = static_cast<int>((fullRect_.origin.x - rtTextureRect_.origin.x) * fullViewport_.size.width /
                                        fullRect_.size.width);
        const int vy = static_cast<int>((fullRect_.origin.y - rtTextureRect_.origin.y) * fullViewport_.size.height /
                                        fullRect_.size.height);
        renderer->setViewport(vx, vy, static_cast<int>(fullViewport_.size.width),
                              static_cast<int>(fullViewport_.size.height));
    } else {
        renderer->setViewport(0, 0, static_cast<int>(content.width), static_cast<int>(content.height));
    }
    previousFBO_ = GL::getBoundFramebuffer();
    // A match means this frame buffer was bound already. It is only reported, nine times plainly
    // and a tenth time as the last, with the count shared by all proxies; onEnd will then bind the
    // same buffer again.
    if (previousFBO_ == fbo_) {
        static int sameFBO = 0;
        ++sameFBO;
        if (sameFBO < 10)
            logResError("engine/2d/RenderTextureProxy", "RenderTextureProxy::onBegin", "ERROR_EXCEPT", "RenderTexture",
                        kResOther, "RenderTextureProxy: old FBO:%d is the same with _FBO", fbo_);
        else if (sameFBO == 10)
            logResError("engine/2d/RenderTextureProxy", "RenderTextureProxy::onBegin", "ERROR_EXCEPT", "RenderTexture",
                        kResOther, "RenderTextureProxy: too much error: old FBO:%d is the same with _FBO", fbo_);
    }
    GL::bindFramebuffer(fbo_);
}

void RenderTextureProxy::onEnd() {
    if (!texture_) return;
    Renderer* renderer = Renderer::getInstance();
    // Only the active flag is dropped; the scales and origin stay until the next onBegin
    // overwrites them.
    renderer->renderTargetScissorMapping().active = false;
    GL::bindFramebuffer(previousFBO_);
    renderer->setProjectionMatrix(savedProjection_);
    renderer->setModelViewMatrix(savedModelView_);
    renderer->setViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
}

// Clear values are context-wide GL state, so each one selected by flags is read first and put back
// afterwards, and later clears by other code keep their own values. The colour array is read only
// when the colour bit is set.
void RenderTextureProxy::onClear(std::uint32_t flags, const float colour[4], float depth, int stencil) {
    GLfloat oldColour[4] = {};
    GLfloat oldDepth = 1;
    GLint oldStencil = 0;
    if (flags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColour);
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glClearDepth(depth);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glClearStencil(stencil);
    }
    // Depth writes are switched on whatever the flags say, and go back only after the clear has
    // used them.
    const bool depthWriteChanged = enableDepthWriteForClear();
    GL::clear(flags);
    checkClearError("RenderTextureProxy::onClear", __LINE__, true);
    restoreDepthWrite(depthWriteChanged);
    if (flags & GL_COLOR_BUFFER_BIT) glClearColor(oldColour[0], oldColour[1], oldColour[2], oldColour[3]);
    if (flags & GL_DEPTH_BUFFER_BIT) glClearDepth(oldDepth);
    if (flags & GL_STENCIL_BUFFER_BIT) glClearStencil(oldStencil);
}

void RenderTextureProxy::onClearDepth(float depth) {
    GLfloat oldDepth = 1;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    const bool depthWriteChanged = enableDepthWriteForClear();
    glClearDepth(depth);
    GL::clear(GL_DEPTH_BUFFER_BIT);
    checkClearError("RenderTextureProxy::onClearDepth", __LINE__, false);
    restoreDepthWrite(depthWriteChanged);
    glClearDepth(oldDepth);
}

GLuint RenderTextureProxy::bindForRead() {
    const GLuint previous = GL::getBoundFramebuffer();
    GL::bindFramebuffer(fbo_);
    // Both read-backs size their buffers as width x 4 bytes a row with no padding. An alignment of
    // 8 would pad a 3-pixel row from 12 to 16 bytes and overrun them. The alignment stays at 1
    // afterwards; the caller restores only the binding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return previous;
}

Image* RenderTextureProxy::newImage(bool flip, bool premultipliedAlpha) {
    if (!texture_) return nullptr;
    const int w = static_cast<int>(texture_->getContentSize().width);
    const int h = static_cast<int>(texture_->getContentSize().height);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4, bytes = rowBytes * h;
    auto* pixels = static_cast<std::uint8_t*>(std::malloc(bytes));
    if (!pixels) return nullptr;
    const GLuint previous = bindForRead();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    GL::bindFramebuffer(previous);
    if (const GLenum error = glGetError()) {
        logGLError("RenderTextureProxy::newImage glReadPixels error:0x%04X", error);
        std::free(pixels);
        return nullptr;
    }
    if (flip) {
        auto* flipped = static_cast<std::uint8_t*>(std::malloc(bytes));
        if (!flipped) {
            std::free(pixels);
            return nullptr;
        }
        // GL delivers the bottom row first, so the rows are copied in reverse: with three rows,
        // output row 0 comes from row 2 and row 1 stays in the middle.
        for (int row = 0; row < h; ++row)
            std::memcpy(flipped + rowBytes * row, pixels + rowBytes * (h - 1 - row), rowBytes);
        std::free(pixels);
        pixels = flipped;
    }
    auto* image = new Image();
    if (!image->initWithRawDataNoCopy(pixels, bytes, w, h, 32, premultipliedAlpha)) {
        image->release();
        return nullptr;
    }
    return image;
}

bool RenderTextureProxy::newImageDataQuick(int& width, int& height, bool flip, std::uint8_t* destination,
                                           std::size_t size) {
    if (!texture_) return false;
    if (!destination) {
        logError("%s %d destBuffer==nullptr!", "RenderTextureProxy::newImageDataQuick", __LINE__);
        return false;
    }
    if (flip) logError("%s %d not support flipImg = true", "RenderTextureProxy::newImageDataQuick", __LINE__);
    const int w = static_cast<int>(texture_->getContentSize().width);
    const int h = static_cast<int>(texture_->getContentSize().height);
    const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
    if (size < bytes) {
        logError("RenderTextureProxy::newImageDataQuick: the buffer holds %zu bytes, %zu needed", size, bytes);
        return false;
    }
    const GLuint previous = bindForRead();
    if (Configuration::getInstance()->supportsPBO()) {
        // Fresh buffers are needed on the first call and whenever the byte count changes, since
        // the old ones have the wrong size.
        const bool created = !pbos_[0] || pboBytes_ != bytes;
        if (created) {
            if (pbos_[0]) glDeleteBuffers(2, pbos_);
            glGenBuffers(2, pbos_);
            for (GLuint pbo : pbos_) {
                glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo);
                glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
            }
            pboBytes_ = bytes;
        }
        // The index alternates between the two buffers. The first call moves it from 0 to 1, then
        // reads into and maps buffer 1, waiting for its own pixels. The second call reads into
        // buffer 0 and maps buffer 1, which holds the first call's pixels.
        pboIndex_ = (pboIndex_ + 1) % 2;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pbos_[pboIndex_]);
        // With a pack buffer bound, the last argument is an offset into that buffer, so null means
        // its start.
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // From the second call on the buffer read by the call before is mapped, so this read
        // does not stall.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pbos_[created ? pboIndex_ : 1 - pboIndex_]);
        if (const void* mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY)) {
            copySwappingRedBlue(destination, static_cast<const std::uint8_t*>(mapped), bytes);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        // Left bound, this buffer would make a later glReadPixels, such as the one in newImage,
        // treat its memory pointer as an offset.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    } else {
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, destination);
        // Source and destination are the same memory here, so the swap has to work in place.
        copySwappingRedBlue(destination, destination, bytes);
    }
    GL::bindFramebuffer(previous);
    if (isDebugCheckEnabled())
        if (const GLenum error = glGetError()) logGLError("RenderTextureProxy::newImageDataQuick error:0x%04X", error);
    width = w;
    height = h;
    return true;
}

}  // namespace engine

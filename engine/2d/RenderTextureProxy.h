#pragma once
// The render-thread twin of a render texture: its frame buffer, depth and stencil buffers, the
// colour texture's twin, and the steps its records run (begin, end, clears, read-backs). The
// game side reaches it through one creation task, the records and functions posted back.
// Render thread only.
#include <cstddef>
#include <cstdint>

#include "engine/2d/NodeProxy.h"
#include "engine/base/DirectorMath.h"
#include "engine/kit/Math.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class Image;
class RenderTexture;
class Texture2DProxy;

// Called on the game thread when a capture has finished: (mode, image or null, width, height).
// Answering true in mode 1 releases the image; false keeps it for the callee.
using RenderTextureCaptureCallback = bool (*)(int mode, void* image, int width, int height);

class RenderTextureProxy : public NodeProxy {
public:
    RenderTextureProxy() = default;
    ~RenderTextureProxy() override;

    // Takes one reference to the texture twin (the previous one is released).
    void setTexture(Texture2DProxy* texture);
    Texture2DProxy* getTexture() const { return texture_; }
    bool initWithWidthAndHeight(int width, int height, int format, unsigned depthStencilFormat);

    void onBegin(const dmath::Mat4& projection, const dmath::Mat4& modelView, Rect designRect, bool keepMatrix);
    void onEnd();
    void onClear(std::uint32_t flags, const float colour[4], float depth, int stencil);
    void onClearDepth(float depth);

    // Pixels of the content (not the power-of-two padding) as a new RGBA8888 image, rows top-down
    // with flip (bottom-up without); null on failure. The caller releases it.
    Image* newImage(bool flip, bool premultipliedAlpha);
    // BGRA rows bottom-up into the caller's buffer of the given size; with pixel-pack buffers
    // each call delivers the pixels read by the call before. False (nothing written) when the
    // buffer is missing or smaller than width x height x 4.
    bool newImageDataQuick(int& width, int& height, bool flip, std::uint8_t* destination, std::size_t size);

    GLuint getFBO() const { return fbo_; }
    GLuint getDepthRenderBuffer() const { return depthRenderBuffer_; }
    RenderTexture* owner = nullptr;  // cleared on the render thread when the owner is released

private:
    void deleteDepthStencilBuffers();
    // Binds the frame buffer for a read-back; answers the previous binding.
    GLuint bindForRead();

    Texture2DProxy* texture_ = nullptr;
    Rect rtTextureRect_, fullRect_;
    Rect fullViewport_;
    int savedViewport_[4] = {};
    GLuint fbo_ = 0, depthRenderBuffer_ = 0, stencilRenderBuffer_ = 0, previousFBO_ = 0;
    int pboIndex_ = 0;
    GLuint pbos_[2] = {};
    std::size_t pboBytes_ = 0;
    int pixelFormat_ = 2;
    dmath::Mat4 savedModelView_, savedProjection_;
};

}  // namespace engine

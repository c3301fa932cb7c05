#pragma once
// A render-thread object that renders into a texture: a frame buffer whose colour target is the
// given texture twin, optionally a 4-sample frame buffer resolved into it at end, optional depth
// and stencil attachments, and the full-screen quad (the mesh twin's) that draws a texture through
// a program state.
// Also the environment-map generator: a cube texture or an equirectangular panorama turned into
// a dual-paraboloid texture (width s, height 2s per level, halving per level), optionally
// filtered by roughness per level. Render thread only.
#include <string>

#include "engine/base/Ref.h"
#include "engine/image/PixelFormat.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class FrameBufferProxy;
class GLProgram;
class GLProgramState;
class MeshProxy;
class Texture2DProxy;

// The full-screen quad of the render side: the mesh twin's screen quad, drawn at once with a
// program state under the fixed-function state its caller set up, which it leaves as it was.
class ScreenQuad : public RefProxy {
public:
    ~ScreenQuad() override;
    bool init();
    // The texture goes to unit 0 (the white texture without one); the state's own samplers
    // take later units.
    void drawNow(GLProgramState* state, Texture2DProxy* texture);
    MeshProxy* getMeshProxy() const { return quad_; }

private:
    MeshProxy* quad_ = nullptr;
};

class FboTexture : public RefProxy {
public:
    ~FboTexture() override;

    // Pixel size: the size times the view's scale and the content scale factor, rounded up to
    // powers of two without NPOT support.
    static void pixelSize(int width, int height, int& pixelWidth, int& pixelHeight);
    bool initWithSize(int width, int height, PixelFormat format, bool depthStencil, bool useDepthTexture);
    bool initWithTexture2DProxy(int width, int height, Texture2DProxy* texture, PixelFormat format, bool depthStencil,
                                bool useDepthTexture);
    // The size in pixels as it is.
    bool initWithPixelSize(int width, int height, PixelFormat format, bool depthStencil, bool useDepthTexture);
    void begin();
    virtual void beginWithClear(float r, float g, float b, float a, bool clear);
    // Clears only the frame buffer drawn into: for a caller that reads the texture after end()
    // alone, whose resolve writes every texel of it.
    void beginWithDrawnClear(float r, float g, float b, float a);
    // beginWithClear to transparent black for a caller whose next draw writes the colour of every
    // pixel in the viewport without blending: where that is the whole target, single-sampled,
    // only depth and stencil are cleared.
    void beginToCover();
    // beginToCover for a caller that also tests and writes no depth or stencil: where its draw
    // covers the whole single-sampled target, nothing is cleared.
    void beginToOverwrite();
    virtual void end();
    // Ends without the resolve: the caller reads the multisampled samples itself.
    void endUnresolved();
    void drawQuad();
    void setQuadProgramState(GLProgramState* state);
    void setUseOwnViewport(bool on) { useOwnViewport_ = on; }
    void setWantMultisample(bool on) { wantMultisample_ = on; }
    bool isMultisample() const { return multisample_; }
    FrameBufferProxy* getFrameBuffer() const { return frameBuffer_; }
    FrameBufferProxy* getMultisampleFrameBuffer() const { return multisampleFrameBuffer_; }
    Texture2DProxy* getTexture() const;
    // The multisampled colour texture (null when not multisampled).
    Texture2DProxy* getMultisampleTexture() const;

    // Builds `levels` levels into the destination from the source (a cube texture, or a
    // panorama); levels receives the number built. False on a null destination, a failed
    // program or quad, or when level 0 cannot be attached.
    static bool genEnvironmentMap(Texture2DProxy* destination, Texture2DProxy* source, int size, int& levels,
                                  Texture2DProxy* quadTexture, bool panorama, bool rgba, bool roughness);
    // Makes genEnvironmentMap the generator that textures below this layer reach.
    static void installEnvironmentMapGenerator();
    // The defines of the generator's program for a source kind and filtering, and the program
    // (autoreleased; null when it does not compile or link).
    static std::string environmentMapDefines(bool panorama, bool roughness);
    static GLProgram* createEnvironmentProgram(bool panorama, bool roughness);
    // Test seam: the level whose attachment fails (-1: none).
    static void failEnvironmentLevelForTest(int level) { s_failLevel = level; }

private:
    // Binds the target for a draw over every pixel of the viewport; false when it had to clear
    // it whole instead (a partial viewport or a multisampled target).
    bool beginCovered();
    bool initInPixels(int w, int h, Texture2DProxy* texture, PixelFormat format, bool depthStencil,
                      bool useDepthTexture);
    bool initMultisample(int w, int h, Texture2DProxy* texture, PixelFormat format, bool depthStencil);
    void applyTarget();
    void finish(bool resolve);

    FrameBufferProxy* frameBuffer_ = nullptr;
    ScreenQuad* quad_ = nullptr;
    GLProgramState* quadState_ = nullptr;
    FrameBufferProxy* multisampleFrameBuffer_ = nullptr;
    int savedViewport_[4] = {};
    bool useOwnViewport_ = false;
    bool wantMultisample_ = false;
    bool multisample_ = false;

    static inline int s_failLevel = -1;
};

}  // namespace engine

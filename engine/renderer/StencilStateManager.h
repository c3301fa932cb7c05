#pragma once
// The stencil work of clipping: each clipping region takes one bit (a layer) of the stencil
// buffer, clears it with a full-screen quad, lets its shape write it, restricts drawing to the
// pixels whose bit is set (or, inverted, not set) and puts the previous stencil state back.
// Layers nest through the process-wide current layer; the global effects take layers for whole
// frames through the used-layers mask. Every stencil change is written into the renderer's
// stencil cache. A layer beyond the stencil buffer's bits is refused with an error line: its
// shape draws nothing and its content draws clipped only by the layers around it.
// Render thread only.
#include <cstdint>

#include "engine/renderer/GLHeaders.h"

namespace engine {

struct StencilCache;

class StencilStateManager {
public:
    // Eight layers at most, fewer when the stencil buffer has fewer bits.
    static constexpr int kMaxLayers = 8;

    StencilStateManager();
    ~StencilStateManager();
    StencilStateManager(const StencilStateManager&) = delete;
    StencilStateManager& operator=(const StencilStateManager&) = delete;

    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    // The three steps of a clipping node's layer.
    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

    // A layer for a whole frame (global effects) and its per-draw steps.
    void acquireLayer();
    void releaseLayer();
    void clearStencilValue();
    void onBeginStencilDrawKeepContent();
    void onBeginStencilDrawNoRepeat();
    void onEndStencilTest();

    void drawFullScreenQuadClearStencil();
    void releaseGLObjects();

    int getLayer() const { return layer_; }
    std::uint32_t getMask() const { return mask_; }
    bool hasLayer() const { return hasLayer_; }

    // Process-wide layer bookkeeping.
    static int getCurrentLayer() { return s_currentLayer; }
    static std::uint8_t getUsedLayers() { return s_usedLayers; }
    // The usable layer count: min(stencil bits, 8), queried on first use.
    static int getLayerLimit();
    // No layer in use and the stencil bits unread: each render thread's context starts so.
    static void resetProcessState();

private:
    struct SavedStencil {
        bool enabled = false;
        GLint writeMask = -1;
        GLenum function = GL_ALWAYS;
        GLint reference = 0;
        GLint valueMask = -1;
        GLenum fail = GL_KEEP, depthFail = GL_KEEP, depthPass = GL_KEEP;
    };

    // The first layer above the current one that is not taken for the frame, or -1 (with an
    // error line) when it would lie beyond the stencil bits.
    static int findFreeLayerAbove(int current);
    // The highest layer below the given one that is not taken for the frame, or -1.
    static int highestFreeLayerBelow(int layer);
    static void queryStencilBits();

    void saveStencilState();
    void disableDepthWrite();
    void restoreDepthWrite();
    // Writes the GL stencil function, operations and write mask and mirrors them in the cache.
    void applyStencil(GLint writeMask, GLenum function, GLint reference, GLint valueMask, GLenum fail,
                      GLenum depthFail, GLenum depthPass);
    void enableStencilTest();
    // The mask becomes the frame layer's bit; the stencil state is saved and the test enabled.
    GLint beginFrameLayerDraw();
    void useAlphaTestProgram();

    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
    SavedStencil saved_;
    bool savedDepthWrite_ = true;
    std::uint32_t mask_ = 0;
    int layer_ = 0;
    // False while no layer is held, also after a refused one.
    bool hasLayer_ = false;
    GLuint quadVAO_ = 0;
    GLuint quadVBO_ = 0;
    GLint colorLocation_ = -1;
    GLint alphaValueLocation_ = -1;

    static int s_currentLayer;
    static std::uint8_t s_usedLayers;
    static int s_stencilBits;
    static bool s_firstUse;
};

// The renderer's stencil cache, which the manager keeps equal to GL.
StencilCache& rendererStencilCache();

}  // namespace engine

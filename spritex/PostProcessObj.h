#pragma once
// An off-screen picture with a filter: a frame buffer of a fixed size into which a texture is
// drawn through a blur, HSL or custom program; its colour texture can then be used like any
// texture. The game-side object never calls GL: it posts tasks and writes record 138 for its
// render-thread twin.
#include <string>

#include "engine/base/Fence.h"
#include "engine/base/Ref.h"
#include "spritex/PostProcess.h"

namespace engine {

class FrameBuffer;
class FrameBufferProxy;
class ScreenQuad;
class ShaderState;
class Texture2D;
class Texture2DProxy;

// The vertex program of the filters and of full-screen sprites.
const char* fullScreenVertexSource();

class CustomFBPostProcess : public PostProcess {
public:
    CustomFBPostProcess() : PostProcess(PostProcessKind::Base) {}
    ~CustomFBPostProcess() override;
    // The cached blur program ("Blur" + its defines) in a new state (autoreleased).
    static GLProgramState* initWithBlur(float radius, float sampleNum, int width, int height);
    static std::string blurDefines(float sampleNum);
    bool initWithHSL(FrameBufferProxy* frameBuffer, int hue, int saturation, int lightness);
    bool initWithParam(GLProgramState* state, FrameBufferProxy* frameBuffer);
    void renderTexture(Texture2DProxy* texture);

    FrameBufferProxy* frameBuffer = nullptr;
    ScreenQuad* quad = nullptr;
};

class PostProcessObj : public Ref {
public:
    PostProcessObj() = default;
    ~PostProcessObj() override;
    bool initWithWidthAndHeight(int width, int height);
    bool setBlurShader(float radius, float sampleNum);
    bool setHSLShader(int hue, int saturation, int lightness);
    bool setCustomShaderState(ShaderState* state);
    void renderFromTexture2D(Texture2D* texture);
    // The colour texture of the frame buffer, or null.
    Texture2D* getTexture() const;

    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

private:
    void initProxy();
    bool readyFor(const char* method) const;

    CustomFBPostProcess* proxy_ = nullptr;
    FrameBuffer* frameBuffer_ = nullptr;
    RenderFence fence_;
};

}  // namespace engine

#pragma once
// The shadow values one mesh twin draws with: the light camera's view-projection times the
// mesh's model transform, the shadow colour and fade factor, the light camera's frame buffer
// (its texture is the shadow map) and the focus length. Each group has its changed flag; the
// mesh's draw uploads a raised group and lowers its flag. Made and owned by the mesh twin.
// Render thread.
#include "engine/base/DirectorMath.h"
#include "engine/base/Ref.h"

namespace engine {

class FrameBufferProxy;

class ShadowTextureProxy : public RefProxy {
public:
    ~ShadowTextureProxy() override;
    // Retains the new frame buffer and releases the old one.
    void setFrameBuffer(FrameBufferProxy* frameBuffer);
    FrameBufferProxy* getFrameBuffer() const { return frameBuffer_; }

    dmath::Mat4 lightPVMMatrix = dmath::Mat4::identity();  // "u_lightPVMMatrix"
    float shadowColor[3] = {0.5f, 0.5f, 0.5f};             // "u_shadowColor"
    float shadowFactor = 0.0f;                              // "u_shadowFactor", set above 0.001
    float focusLength = 512.0f;                             // "u_shadowCamFocusLen"
    bool matrixChanged = false;
    bool colourChanged = false;
    bool focusChanged = false;

private:
    FrameBufferProxy* frameBuffer_ = nullptr;
};

}  // namespace engine

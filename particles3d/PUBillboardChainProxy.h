#pragma once
// The billboard chain's render-thread twin: its buffers, state block, program state and the one
// mesh command that draws the chain, routed like the particle renderers' twins. Made on the
// game thread, which only fills the owner link before posting init; afterwards render thread only.
#include <cstdint>

#include "engine/3d/MeshCommand.h"
#include "engine/base/Ref.h"
#include "engine/renderer/RenderState.h"
#include "particles3d/ParticleBufferRecords.h"

namespace engine {

class GLProgramState;
class PUBillboardChain;
class Texture2DProxy;

class PUBillboardChainProxy : public RefProxy, public ParticleBuffers {
public:
    ~PUBillboardChainProxy() override;
    bool init(Texture2DProxy* texture);
    // Record 90, its values already copied into the twin.
    void draw(const std::uint8_t* record);

    MeshCommand& getMeshCommand() { return meshCommand; }
    GLProgramState* getProgramState() const { return programState; }

    PUBillboardChain* owner = nullptr;  // cleared on the render thread before the twin goes
    MeshCommand meshCommand;
    StateBlock* stateBlock = nullptr;
    Texture2DProxy* texture = nullptr;  // not owned
    GLProgramState* programState = nullptr;
    std::uint32_t depthKey = 0;
    float globalZOrder = 0;
    std::uint8_t renderFlags = 0;
    std::uint8_t checkAABBVisible = 0;
};

}  // namespace engine

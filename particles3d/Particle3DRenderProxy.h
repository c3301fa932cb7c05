#pragma once
// Render-thread twins of the 3D particle renderers. The base twin holds the renderer's buffers,
// state block and the copies of its settings; the entity twin adds the particle program (with
// its HSL variant), the texture and one mesh command that draws the renderer's particles in one
// call, routed to the bloom and refraction passes as its render flags ask. Made on the game
// thread, which only fills the owner link before posting init; afterwards render thread only.
#include <cstdint>
#include <string>

#include "engine/3d/MeshCommand.h"
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"
#include "engine/renderer/RenderState.h"
#include "particles3d/ParticleBufferRecords.h"

namespace engine {

class GLProgramState;
class IndexBuffer;
class Particle3DRender;
class Texture2DProxy;
class VertexBuffer;

class Particle3DRenderProxy : public RefProxy, public ParticleBuffers {
public:
    ~Particle3DRenderProxy() override;
    virtual bool init(Texture2DProxy* texture);
    virtual void draw(const std::uint8_t* record) {}
    virtual void setHSL(bool enabled, std::int16_t hue, std::int16_t saturation, std::int16_t lightness);

    // Record 91: the other twin's block, shared from then on.
    void shareStateBlockOf(const Particle3DRenderProxy& source);

    Particle3DRender* owner = nullptr;  // cleared on the render thread before the twin goes
    StateBlock* stateBlock = nullptr;
    bool visible = true;
    Vec3 rendererScale{1, 1, 1};
    bool depthTest = true;
    bool depthWrite = false;
    bool drawLate = false;
    std::uint32_t depthKey = 0;
    float globalZOrder = 0;
    std::uint16_t renderFlags = 0;
    bool checkAABBVisible = true;
    std::int16_t hue = 0, saturation = 0, lightness = 0;
    bool hslEnabled = false;
};

class PUParticle3DEntityRenderProxy : public Particle3DRenderProxy {
public:
    ~PUParticle3DEntityRenderProxy() override;
    bool init(Texture2DProxy* texture) override;
    void draw(const std::uint8_t* record) override;
    void setHSL(bool enabled, std::int16_t hue, std::int16_t saturation, std::int16_t lightness) override;

    // "Shader3DParticleTexture" or "Shader3DParticleColor", "_HSL" appended when HSL is on.
    std::string programKey() const;
    GLProgramState* getProgramState() const { return programState_; }
    Texture2DProxy* getTexture() const { return texture_; }
    MeshCommand& getMeshCommand() { return meshCommand_; }

private:
    // A failed build keeps the program state there was.
    void buildProgram();
    void applyDepthState();

    MeshCommand meshCommand_;
    Texture2DProxy* texture_ = nullptr;  // not owned
    GLProgramState* programState_ = nullptr;
};

// Binds a_position, a_texCoord and a_color of the 36-byte particle vertex.
void bindParticle3DVertexAttributes(GLProgramState* state);

// The command of a particle twin's draw, handed to the renderer or, as the render flags ask and
// the post-processing chain allows, to the refraction pass alone or to the bloom pass as well.
struct Particle3DMeshDraw {
    GLuint texture = 0;
    GLProgramState* state = nullptr;
    StateBlock* block = nullptr;
    MeshDrawRange range;
    Mat4 transform;
    float globalZ = 0;
    std::uint32_t depth = 0;
    std::uint16_t renderFlags = 0;
    bool drawLate = false;
};
void SubmitParticle3DMesh(MeshCommand& command, const Particle3DMeshDraw& draw);

}  // namespace engine

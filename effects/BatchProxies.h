#pragma once
// Render-thread twins of the line, quad and ribbon batches: their buffers and program states,
// the routing of each frame's command to the renderer or a post-processing pass, and one draw
// call per batch with its textures, blend function and equation and depth state. Made on the
// game thread, which fills them only before posting their set-up; afterwards render thread only.
#include "effects/QuadBatches.h"
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/PostProcessRouting.h"

#include <cstdint>

namespace engine {
class GLProgramState;
class IndexBuffer;
class Texture2D;
class Texture2DProxy;
class UniformValue;
class VertexBuffer;
}  // namespace engine

namespace Eff3D {

class CEmitterRes;
class CQuadEmitterRes;
class CRibbonEmitterRes;
class CTexturedEmitterRes;

// The material as record 112 carries it.
struct EffectMaterialValues {
    std::int32_t hue = 0, saturation = 0, bright = 0;
    engine::Mat4 tColorMatrix;
    bool hslEnabled = false, tColorEnabled = false, useZQ2DShader = false;
};

// The shader flags of a layout's program with the material's switches.
std::uint32_t MaterialShaderFlags(std::uint32_t flags, const EffectMaterialValues& m);
// The blend equations of a kind (colour, alpha); kind 0 keeps GL's.
std::pair<GLenum, GLenum> BlendEquationsOf(int kind, bool minMaxSupported);

class EffectBatchProxy : public engine::RefProxy, public engine::RefractionClient {
public:
    ~EffectBatchProxy() override;
    // To the renderer; flag 1 with bloom on also to the bloom pass; flag 0x10 with refraction on
    // only to the refraction pass.
    void submit(const engine::Mat4& model, const engine::Mat4& view, const engine::Mat4& viewProjection,
                std::uint16_t batchFlags, std::uint32_t drawFlags);
    // Record 112: the programs rebuilt with the material's switches, its values set.
    void applyMaterial(const EffectMaterialValues& material);
    // Render thread: the program states of these shader flags.
    virtual void createProgramStates(std::uint32_t flags) = 0;
    // Whether the twin can draw at all (a line or quad twin needs its vertex buffer).
    virtual bool drawable() const { return true; }

    engine::CustomCommand command;
    engine::Mat4 modelMatrix, viewMatrix, viewProjMatrix;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    std::int32_t blendEquation = 0;
    float brightness = 1.0f;
    bool depthTest = false;
    bool refractionEnabled = false;
    engine::Vec4 displayColor{1, 1, 1, 1};
    EffectVertexLayout layout;
    engine::Texture2DProxy* texture = nullptr;
    engine::GLProgramState* programState = nullptr;
    engine::GLProgramState* refractionProgramState = nullptr;

protected:
    // Game thread: blend, equation, brightness, depth test and refraction of the resource, and
    // its main texture (clamped with linear filters when not a power of two).
    void takeResourceValues(const CTexturedEmitterRes& res);
    // Render thread, in the set-up task: the textures taken on the game thread, retained.
    virtual void adoptTextures();
    static void keepTexture(engine::Texture2DProxy*& slot, engine::Texture2DProxy* texture);
    // A program state of the family's program, retained, with the layout's attributes.
    engine::GLProgramState* buildState(int family, std::uint32_t flags) const;
    virtual void setAttributes(engine::GLProgramState* state) const = 0;
    void releaseStates();
    bool refracting() const { return refractionEnabled && refractionActive; }
    // The state of this draw: the refracting one inside the refraction pass, given its uniforms.
    engine::GLProgramState* stateOfDraw();
    // Unit 0: the pass's background, else the own texture with repeat.
    void bindMainTexture();
    void beginDrawState();
    void endDrawState();
    void finishDraw(std::uint32_t vertices, const char* function);

    engine::Texture2DProxy* m_PendingTexture = nullptr;

private:
    bool cullFaceBefore_ = false, depthTestBefore_ = false, depthWriteBefore_ = false, blendBefore_ = false;
};

class LineEmitterBatchProxy : public EffectBatchProxy {
public:
    ~LineEmitterBatchProxy() override;
    // Game thread: takes the resource's values and textures, makes the vertex buffer object and
    // posts the GL set-up; false when the vertex buffer cannot be initialised.
    bool initFromResource(const CTexturedEmitterRes& res, std::uint32_t capacity, const EffectVertexLayout& layout);
    // Render thread.
    void initBuffers(std::uint32_t capacity, std::uint32_t shaderFlags);
    void createProgramStates(std::uint32_t flags) override;
    bool drawable() const override { return vertexBuffer != nullptr; }
    void onDraw(std::int32_t quads);

    engine::VertexBuffer* vertexBuffer = nullptr;
    engine::IndexBuffer* indexBuffer = nullptr;
    std::int32_t gridColumns = 1, gridRows = 1;
    float edgeAttenuation = 0;

protected:
    // Game thread: the kind's own textures and values, before the set-up is posted.
    virtual void takeKindValues(const CTexturedEmitterRes& res);
    virtual void bindOwnTextures() {}
    virtual const char* drawFunction() const { return "engine::LineEmitterBatchProxy::onDraw"; }
    void setAttributes(engine::GLProgramState* state) const override;

private:
    engine::UniformValue* m_MatView = nullptr;
    engine::UniformValue* m_MatViewProj = nullptr;
    engine::UniformValue* m_Param0 = nullptr;
    engine::UniformValue* m_DisplayColor = nullptr;
    engine::UniformValue* m_EdgeAttenuation = nullptr;
};

class QuadEmitterBatchProxy : public LineEmitterBatchProxy {
public:
    ~QuadEmitterBatchProxy() override;

    engine::Texture2DProxy* maskTexture = nullptr;
    engine::Texture2DProxy* alphaCullingTexture = nullptr;

protected:
    void takeKindValues(const CTexturedEmitterRes& res) override;
    void adoptTextures() override;
    void bindOwnTextures() override;
    const char* drawFunction() const override { return "engine::QuadEmitterBatchProxy::onDraw"; }

private:
    engine::Texture2DProxy* m_PendingMask = nullptr;
    engine::Texture2DProxy* m_PendingAlphaCull = nullptr;
};

class RibbonEmitterBatchProxy : public EffectBatchProxy {
public:
    ~RibbonEmitterBatchProxy() override;
    // Game thread: the resource's values and textures; posts the set-up (program states and a
    // place among the users of the renderer's shared vertex pool).
    void initFromResource(const CRibbonEmitterRes& res, std::uint32_t shaderFlags);
    // Render thread.
    void createProgramStates(std::uint32_t flags) override;
    void onDraw(engine::VertexBuffer* buffer, std::int32_t vertices, std::int32_t first);

    engine::Texture2DProxy* secondTexture = nullptr;

protected:
    void setAttributes(engine::GLProgramState* state) const override;
    void adoptTextures() override;

private:
    engine::Texture2DProxy* m_PendingSecond = nullptr;
    engine::UniformValue* m_MatViewProj = nullptr;
    engine::UniformValue* m_DisplayColor = nullptr;
    engine::UniformValue* m_Brightness = nullptr;
    bool m_PoolUser = false;
};

}  // namespace Eff3D

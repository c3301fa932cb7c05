#pragma once
// The twin of the quad particle system: one quad per particle slot with its own 16-bit index
// array, the corners and colours rebuilt every update, texture coordinates written only when
// the rectangle or a particle's grid cell changes, and one quad command per draw (one per
// material holder with materials). Render thread (allocate: game thread while loading).
#include <cstdint>

#include "engine/renderer/QuadCommand.h"
#include "particles2d/ParticleSystemProxy.h"

namespace engine {

class RenderCommandSink;

class ParticleSystemQuadProxy : public ParticleSystemProxy {
public:
    explicit ParticleSystemQuadProxy(ParticleSystem* owner) : ParticleSystemProxy(owner) {}
    ~ParticleSystemQuadProxy() override;

    bool allocate(std::int32_t count, std::int32_t frameCount, bool gravityMode) override;
    void setTotalParticles(std::int32_t count) override;
    void updateQuads(const Mat4& transform, Vec2 position, const Color4F& colour) override;
    void updateParticleUV(std::int32_t index) override;
    void copyParticleUV(std::int32_t to, std::int32_t from) override;

    // Records 25 and 109.
    void draw(const std::uint8_t* record);
    void drawWithMaterials(const std::uint8_t* record);
    void setTextureWithRect(const Rect& rectInPoints, bool stretch);
    void initTexCoordsFromTexture();

    const V3F_C4B_T2F_Quad* quads() const { return quads_; }
    const std::uint16_t* indices() const { return indices_; }
    const Rect& textureRect() const { return textureRect_; }
    QuadCommand& command() { return command_; }

private:
    bool allocQuadBuffers(std::int32_t count);
    void initIndices();
    void submit(QuadCommand& command, GLProgramState* state, const BlendFunc& blend, std::uint8_t equation,
                float globalZ, std::uint32_t key, const std::uint8_t* transform, std::uint32_t flags,
                RenderCommandSink* canvas);

    V3F_C4B_T2F_Quad* quads_ = nullptr;
    std::uint16_t* indices_ = nullptr;
    QuadCommand command_;
    Rect textureRect_;
};

}  // namespace engine

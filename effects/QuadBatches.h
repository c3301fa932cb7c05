#pragma once
// Line and quad batches: the vertex layout decided by the first emitter, the vertex array of
// four vertices per unit with the corner texture coordinates written once, and the per-frame
// fill from the emitters' live units. Game thread only.
#include "effects/EffectRenderer.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace engine {
class ZQCommandBuffer;
}

namespace Eff3D {

class CEffectUnitStore;
class LineEmitterBatchProxy;

// Byte offsets of the optional attributes (-1 when absent), the stride and the program's flags.
struct EffectVertexLayout {
    std::int32_t offset = 16;
    std::int32_t rotation = -1;
    std::int32_t color = -1;
    std::int32_t uvAni = -1;
    std::int32_t alphaCulling = -1;
    std::int32_t stride = 28;
    std::uint32_t shaderFlags = 0;
    std::uint8_t attributeMask = 0;  // 8 colour, 0x10 UV animation, 0x20 rotation, 0x40 alpha culling
};

EffectVertexLayout LineVertexLayout(const CEmitter& first);
EffectVertexLayout QuadVertexLayout(const CEmitter& first);

// Quads one batch holds: 16-bit indices address 4 × 16,384 vertices.
constexpr std::uint32_t kMaxBatchQuads = 16384;

class QuadVertexBatch : public EffectBatch {
public:
    void releaseVertexData() override;
    // Sizes the vertex array from the emitters' capacities (cut to kMaxBatchQuads, reported).
    void createProxy() override;
    void draw(const engine::Mat4& model, const engine::Mat4& view, const engine::Mat4& viewProjection,
              std::uint16_t batchFlags, std::uint32_t drawFlags) override;
    // Quads written into the vertex array this frame.
    std::uint32_t updateVertices(const engine::Mat4& view) { return fill(view, nullptr); }
    // The same, followed by the vertex-buffer update record that ships them (none without
    // quads or vertex buffer), whose payload is copied from the array as it is filled.
    std::uint32_t recordVertices(engine::ZQCommandBuffer& buffer, const engine::Mat4& view);

    std::uint8_t* vertex(std::uint32_t index) { return vertices.get() + std::size_t(index) * layout.stride; }

    EffectVertexLayout layout;
    std::uint32_t capacity = 0;
    std::unique_ptr<std::uint8_t[]> vertices;

protected:
    virtual EffectVertexLayout computeLayout(const CEmitter& first) const = 0;
    virtual LineEmitterBatchProxy* newTwin() const = 0;
    virtual std::uint16_t drawRecordId() const = 0;
    void makeTwin();
    virtual const char* kindName() const = 0;
    // Fills the vertex array; with `copy`, the quads are also copied there while still in cache.
    virtual std::uint32_t fill(const engine::Mat4& view, std::uint8_t* copy) = 0;
    // The emitters that fit, each given its first quad and where in `copy` it goes (null
    // without); stops at the first that does not fit.
    template <class Fill>
    std::uint32_t fillEmitters(std::uint8_t* copy, Fill fill);
    // The quads fillEmitters writes.
    std::uint32_t fittingQuads() const;
};

class LineEmitterBatch : public QuadVertexBatch {
protected:
    std::uint32_t fill(const engine::Mat4& view, std::uint8_t* copy) override;
    EffectVertexLayout computeLayout(const CEmitter& first) const override { return LineVertexLayout(first); }
    LineEmitterBatchProxy* newTwin() const override;
    std::uint16_t drawRecordId() const override;
    const char* kindName() const override { return "line"; }
};

class QuadEmitterBatch : public QuadVertexBatch {
protected:
    std::uint32_t fill(const engine::Mat4& view, std::uint8_t* copy) override;
    EffectVertexLayout computeLayout(const CEmitter& first) const override { return QuadVertexLayout(first); }
    LineEmitterBatchProxy* newTwin() const override;
    std::uint16_t drawRecordId() const override;
    const char* kindName() const override { return "quad"; }
};

}  // namespace Eff3D

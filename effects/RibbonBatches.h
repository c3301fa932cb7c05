#pragma once
// Ribbon and joined-ribbon batches: one triangle strip for all their ribbons, each ribbon its
// own segment joined to its neighbours by repeated vertices, facing the camera, flat in XZ or
// upright. Game thread only.
#include "effects/EffectRenderer.h"
#include "engine/kit/Colors.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Eff3D {

struct RibbonVertex {
    engine::Vec3 position;
    float u, v;
    engine::Color4B color;
};
static_assert(sizeof(RibbonVertex) == 24);

class CRibbonEffectBase;

// One point of a strip as the fills write it.
struct RibbonStripPoint {
    engine::Vec3 position;
    float u;
    float vA, vB;
    float width;
    engine::Color4B color;
};

class RibbonBatch : public EffectBatch {
public:
    void releaseVertexData() override;
    // Sizes the vertex array from the emitters' capacities (64-bit sums, the life clamped).
    void createProxy() override;
    void draw(const engine::Mat4& model, const engine::Mat4& view, const engine::Mat4& viewProjection,
              std::uint16_t batchFlags, std::uint32_t drawFlags) override;
    // Vertices written from index 0; a face other than 0, 1 and 3 writes none.
    std::uint32_t fill(const engine::Mat4& view);

    std::uint64_t vertexCapacity = 0;
    std::unique_ptr<RibbonVertex[], decltype(&std::free)> vertices{nullptr, &std::free};

protected:
    // The vertices one emitter needs beside its points (B) and for them (A).
    virtual void addCapacity(const CEmitter& e, std::uint64_t& a, std::uint64_t& b) const = 0;
    // The ribbons drawn this frame, with their points loaded into `points` one at a time.
    virtual void collect(std::vector<const CRibbonEffectBase*>& out) const = 0;
    virtual void loadPoints(const CRibbonEffectBase& ribbon, std::vector<RibbonStripPoint>& out) const = 0;
    virtual const char* kindName() const = 0;
    virtual const char* failureLine() const = 0;
    // The shader flags the twin is made with.
    virtual std::uint32_t twinFlags() const { return 0; }
    bool reversed() const;

private:
    std::vector<const CRibbonEffectBase*> m_Ribbons;
    std::vector<RibbonStripPoint> m_Points;
    std::vector<engine::Vec3> m_Sides;
};

class RibbonEmitterBatch : public RibbonBatch {
protected:
    void addCapacity(const CEmitter& e, std::uint64_t& a, std::uint64_t& b) const override;
    void collect(std::vector<const CRibbonEffectBase*>& out) const override;
    void loadPoints(const CRibbonEffectBase& ribbon, std::vector<RibbonStripPoint>& out) const override;
    const char* kindName() const override { return "ribbon"; }
    const char* failureLine() const override { return "RibbonEmitterBatchProxy new failed!"; }
    std::uint32_t twinFlags() const override;
};

class RibbonEmitterJoinBatch : public RibbonBatch {
protected:
    void addCapacity(const CEmitter& e, std::uint64_t& a, std::uint64_t& b) const override;
    void collect(std::vector<const CRibbonEffectBase*>& out) const override;
    void loadPoints(const CRibbonEffectBase& ribbon, std::vector<RibbonStripPoint>& out) const override;
    const char* kindName() const override { return "ribbonJoin"; }
    const char* failureLine() const override {
        return "RibbonEmitterJoinBatch create RibbonEmitterBatchProxy new failed!";
    }
};

}  // namespace Eff3D

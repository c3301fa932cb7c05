#pragma once
// The emitter kinds drawn by quads and lines, the overlay emitter that drives the overlay of
// the 3D sprite carrying the effect, and the nested-gfx emitter whose units are Effect3D child
// nodes. Game thread only.
#include "effects/Emitter.h"

namespace engine {
class Texture2D;
}

namespace Eff3D {

class CQuadEmitterRes;
class CLineEmitterRes;
class COverlayEmitterRes;
class CGfxEmitterRes;

// A capacity drawn from the file, cut to what 16-bit indices address (0..65,536, reported).
std::uint32_t DrawUnitCapacity(const CEmitterRes& res);

// The arrays of kinds whose units are nodes placed by a world matrix (nested gfx, models).
void AllocNodeUnitArrays(CEffectUnitStore& s, const CEmitterRes& res);

// A kind's emitter with its drawn capacity and emit limit.
template <class Emitter, class Res>
CEmitter* MakeEmitter(CEffect* effect, Res* res) {
    const std::uint32_t capacity = DrawUnitCapacity(*res);
    const std::uint32_t limit = RandRange(res->m_EmitLimitMin, res->m_EmitLimitMax);
    return new Emitter(effect, res, capacity, limit);
}

class CQuadEmitter : public CEmitter {
public:
    CQuadEmitter(CEffect* effect, CQuadEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit);
    void Update(CEffect* effect, engine::Camera* camera) override;
    // The size the builders scale units by.
    engine::Vec3 QuadSize() const;
};

class CLineEmitter : public CEmitter {
public:
    CLineEmitter(CEffect* effect, CLineEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit);
    void Update(CEffect* effect, engine::Camera* camera) override;
    engine::Vec3 LineSize() const;

    engine::Vec3 m_LineStart, m_LineEnd;
};

class COverlayEmitter : public CEmitter {
public:
    COverlayEmitter(CEffect* effect, COverlayEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit);
    ~COverlayEmitter() override;
    void RefreshOverlay(CEffect* effect) override;
    void InitEffectUnit(CEffect* effect, const std::uint16_t*, std::size_t) override { RefreshOverlay(effect); }
    void Update(CEffect* effect, engine::Camera* camera) override;

    engine::Texture2D* m_OverlayTex = nullptr;
};

class CGfxEmitter : public CEmitter {
public:
    CGfxEmitter(CEffect* effect, CGfxEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit);
    void InitEffectUnit(CEffect* effect, const std::uint16_t* indices, std::size_t count) override;
    void ReleaseUnits(CEffect* effect, const std::uint16_t* indices, std::size_t count) override;
    void Update(CEffect* effect, engine::Camera* camera) override;
    void Pause(bool pause) override;
};

}  // namespace Eff3D

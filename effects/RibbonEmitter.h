#pragma once
// The two ribbon emitter kinds: every unit trailing its own ribbon, or one ribbon joining all
// live units in live-list order. Game thread only.
#include "effects/Emitter.h"
#include "effects/RibbonEffect.h"

#include <memory>

namespace Eff3D {

class CRibbonEmitterRes;
class CRibbonEmitterJoinRes;

class CRibbonEmitter : public CEmitter {
public:
    CRibbonEmitter(CEffect* effect, CRibbonEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit);
    ~CRibbonEmitter() override;
    void InitEffectUnit(CEffect* effect, const std::uint16_t* indices, std::size_t count) override;
    void ReleaseUnits(CEffect* effect, const std::uint16_t* indices, std::size_t count) override;
    void Update(CEffect* effect, engine::Camera* camera) override;
    void UpdateParticles(float step, CEffect* effect) override;
    void AdvanceRibbons(float dt, CEffect* effect, engine::Camera* camera);

    CRibbonEffect2* Ribbon(std::uint16_t unit) const { return static_cast<CRibbonEffect2*>(Store().m_Unit[unit]); }
};

class CRibbonEmitterJoin : public CEmitter {
public:
    CRibbonEmitterJoin(CEffect* effect, CRibbonEmitterJoinRes* res, std::uint32_t capacity, std::uint32_t emitLimit);
    void ReleaseUnits(CEffect* effect, const std::uint16_t* indices, std::size_t count) override;
    void Update(CEffect* effect, engine::Camera* camera) override;

    std::unique_ptr<CRibbonEffectJoin> m_Join;
    float m_UVScroll = 0;
};

}  // namespace Eff3D

#pragma once
// The run-time side of one emitter record: a fixed 16 ms clock, emission in bursts (delay,
// intervals, limits, loop), aging in four life modes, the per-step motion of the units and the
// per-frame refresh that builds what the drawing side reads. The kinds override the virtual
// operations (EmitterKinds.h). Game thread only.
#include "effects/UnitStore.h"

#include <cstdint>
#include <memory>

namespace engine {
class Camera;
}

namespace Eff3D {

class CEffect;
class CEmitterRes;

class CEmitter {
public:
    enum Kind { kQuad = 0, kModel = 1, kRibbon = 2, kLine = 4, kGfx = 5, kOverlay = 6, kRibbonJoin = 7 };
    enum LifeMode { kDie = 0, kRestart = 1, kClamp = 2, kWrap = 3 };
    static constexpr float kStep = 0.016666668f;

    // A capacity drawn above what 16-bit indices address is cut to 65,536 (reported).
    CEmitter(CEffect* effect, CEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit, int kind);
    CEmitter(const CEmitter&) = delete;
    CEmitter& operator=(const CEmitter&) = delete;

    virtual void EnableRenderFlag(std::uint16_t mask);
    virtual void DisableRenderFlag(std::uint16_t mask);
    virtual void RefreshOverlay(CEffect* effect) {}
    virtual ~CEmitter();
    virtual void InitEffectUnit(CEffect* effect, const std::uint16_t* indices, std::size_t count) {}
    virtual void ReleaseUnits(CEffect* effect, const std::uint16_t* indices, std::size_t count) {}
    virtual void Update(CEffect* effect, engine::Camera* camera) {}
    virtual void Pause(bool pause) {}
    virtual void UpdateParticles(float step, CEffect* effect);

    void Tick(float dt, bool emit);
    void Refresh(engine::Camera* camera);
    void Reset();
    void Prewarm();
    bool IsFinished() const;
    // Releases the live units' objects, then deletes the emitter.
    void Destroy();
    void SetIndex(int index) { m_Index = index; }

    std::size_t LiveCount() const { return m_Store->LiveCount(); }
    CEffectUnitStore& Store() { return *m_Store; }
    const CEffectUnitStore& Store() const { return *m_Store; }
    CEmitterRes* Res() const { return m_Res; }
    CEffect* Effect() const { return m_Effect; }
    int Kind() const { return m_Kind; }
    bool IsIndependent() const;
    // The step the clock takes for dt: 1/60 s, or the scheduler's slow-motion step.
    static float StepFor(float dt);

    int m_Kind;
    CEffect* m_Effect;
    std::unique_ptr<CEffectUnitStore> m_Store;
    CEmitterRes* m_Res;
    int m_LifeMode = 0;
    int m_Loop = 0;
    std::uint32_t m_NextInterval = 0;
    std::uint32_t m_LastEmit = 0;
    std::uint32_t m_EmitCount = 0;
    std::uint32_t m_EmitLimit;
    std::uint32_t m_UnitCapacity;
    bool m_Stopped = false;
    int m_Index = 0;
    std::uint16_t m_RenderFlags = 0;
    float m_StepRemainder = 0;
    std::uint32_t m_ElapsedMs = 0;
    float m_TimeDelta = 0;
    bool m_RenderFlagsDirty = true;

protected:
    void Emit();
    void AgeUnits(std::uint32_t stepMs);
    // The emitter resource's emitter actions on new (or, time 0 and reapplied only, restarted) units.
    void applyEmitterActions(const std::uint16_t* indices, std::size_t count, float time, bool restartedOnly);
    void updateHistory(CEffect* effect);
};

}  // namespace Eff3D

/*
 * Drives both kinds of ribbon from an emitter's live units. In the first kind InitEffectUnit
 * creates a trail for each new unit, held in the unit's slot, and ReleaseUnits deletes it.
 * AdvanceRibbons samples and ages these trails, called from Update while the owner runs and from
 * UpdateParticles otherwise, so the two routes do not both advance them. In the second kind the
 * emitter owns a single ribbon that stores no points; Update refreshes its matrix and bounds, and
 * the batch reads the units directly.
 */
#include "effects/RibbonEmitter.h"

#include "effects/Effect.h"
#include "effects/Effect3D.h"
#include "effects/EmitterKinds.h"
#include "effects/EmitterResKinds.h"
#include "effects/UnitBuilders.h"
#include "effects/UnitMath.h"

#include <algorithm>
#include <cmath>

namespace Eff3D {

using engine::Mat4;
using engine::Vec3;

namespace {

// Arrays for features the resource leaves off are not allocated here, so Update and the batches
// test those pointers before use. perUnit adds the slots that hold each unit's trail.
void allocRibbonArrays(CEffectUnitStore& s, const CEmitterRes& res, bool perUnit) {
    s.AllocPosition();
    s.AllocScale();
    s.AllocWorldPos();
    s.AllocWorldScale();
    if (perUnit) s.AllocUnit();
    if (res.m_Independent) s.AllocBirthMatrix();
    if (res.m_UseColor) s.AllocColor();
    if (res.m_UseVelocity) s.AllocVelocity();
    if (res.m_UseDirection) s.AllocDirection();
    if (res.m_UseTexGrid) s.AllocTexGrid();
    if (res.m_UseUVOffset) s.AllocUVOffset();
}

// World positions of the live units, with unit size.
void buildPoints(CEmitter& e, CEffect& effect) {
    if (e.Res()->m_Independent)
        CalcUnitsBirthPoints(e.Store(), {1, 1, 1}, effect);
    else
        CalcUnitsWorldPoints(e.Store(), {1, 1, 1}, effect.EffectMatrix());
}

// Trails advance through the update while the owner runs, else through the fixed steps.
bool ownerRunning(const CEffect& effect) {
    const Effect3D* owner = effect.m_Owner;
    return owner && owner->isEnabled() && !owner->isPaused();
}

void mergeBounds(CEffect& effect, const CRibbonEffectBase& ribbon) {
    if (ribbon.HasBounds()) effect.m_AABB.merge(engine::AABB(ribbon.boundsMin, ribbon.boundsMax));
}

}  // namespace

CEmitter* CRibbonEmitterRes::CreateEmitter(CEffect* effect) { return MakeEmitter<CRibbonEmitter>(effect, this); }
CEmitter* CRibbonEmitterJoinRes::CreateEmitter(CEffect* effect) {
    return MakeEmitter<CRibbonEmitterJoin>(effect, this);
}

// --- a ribbon per unit ---

CRibbonEmitter::CRibbonEmitter(CEffect* effect, CRibbonEmitterRes* res, std::uint32_t capacity,
                               std::uint32_t emitLimit)
    : CEmitter(effect, res, capacity, emitLimit, kRibbon) {
    allocRibbonArrays(Store(), *res, true);
}

// Visits live units only, relying on ReleaseUnits to have deleted the trails of those that left.
CRibbonEmitter::~CRibbonEmitter() {
    for (std::uint16_t i : Store().Live()) delete Ribbon(i);
}

void CRibbonEmitter::InitEffectUnit(CEffect* effect, const std::uint16_t* indices, std::size_t count) {
    CEffectUnitStore& s = Store();
    const auto& res = static_cast<const CRibbonEmitterRes&>(*m_Res);
    const bool mirror = effect && effect->IsReversed();
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint16_t i = indices[k];
        // m_Life is in milliseconds, the trail's lifetime in seconds: 500 becomes 0.5.
        auto* ribbon = new CRibbonEffect2(res.m_RibbonFace, float(s.m_Life[i]) / 1000.0f);
        ribbon->CopySettings(res);
        ribbon->resetDistanceSq = res.m_RibbonSegmentSq;
        if (IsIndependent() && s.m_BirthMatrix)
            ribbon->matrix = mirror ? unit_math::MirrorZ(s.m_BirthMatrix[i]) : s.m_BirthMatrix[i];
        // Frees a trail still held by a reused slot, so the slot must contain null or an owned
        // trail.
        delete Ribbon(i);
        s.m_Unit[i] = ribbon;
    }
}

void CRibbonEmitter::ReleaseUnits(CEffect*, const std::uint16_t* indices, std::size_t count) {
    CEffectUnitStore& s = Store();
    for (std::size_t k = 0; k < count; ++k) {
        delete Ribbon(indices[k]);
        // Cleared so that a later delete on this slot, in InitEffectUnit or the destructor, does
        // nothing.
        s.m_Unit[indices[k]] = nullptr;
    }
}

void CRibbonEmitter::AdvanceRibbons(float dt, CEffect* effect, engine::Camera*) {
    buildPoints(*this, *effect);
    CEffectUnitStore& s = Store();
    for (std::uint16_t i : s.Live()) {
        CRibbonEffect2* ribbon = Ribbon(i);
        if (!ribbon) continue;
        ribbon->AddPoint(s.m_WorldPos[i], s.m_Position[i], 50.0f * s.m_WorldScale[i].x, dt);
        ribbon->AgePoints(dt);
        mergeBounds(*effect, *ribbon);
    }
}

void CRibbonEmitter::Update(CEffect* effect, engine::Camera* camera) {
    if (ownerRunning(*effect)) AdvanceRibbons(m_TimeDelta, effect, camera);
    CEffectUnitStore& s = Store();
    const auto& res = static_cast<const CRibbonEmitterRes&>(*m_Res);
    // The product is widened against int overflow and kept at 1 or more for the divisions below. A
    // 4 by 2 grid has 8 frames, so frame 3 covers 0.375 to 0.5.
    const float frames = float(std::max<std::int64_t>(std::int64_t(res.m_GridColumns) * res.m_GridRows, 1));
    const bool independent = IsIndependent();
    for (std::uint16_t i : s.Live()) {
        CRibbonEffect2* ribbon = Ribbon(i);
        if (!ribbon) continue;
        if (!independent) ribbon->matrix = effect->EffectMatrix();
        if (s.m_Color) ribbon->color = s.m_Color[i];
        if (s.m_TexGrid) {
            ribbon->vStart = float(s.m_TexGrid[i].m_Frame) / frames;
            ribbon->vEnd = ribbon->vStart + 1.0f / frames;
        }
        ribbon->dirty = 1;
    }
}

void CRibbonEmitter::UpdateParticles(float step, CEffect* effect) {
    CEmitter::UpdateParticles(step, effect);
    if (!ownerRunning(*effect)) AdvanceRibbons(step, effect, nullptr);
}

// --- one ribbon through the live units ---

CRibbonEmitterJoin::CRibbonEmitterJoin(CEffect* effect, CRibbonEmitterJoinRes* res, std::uint32_t capacity,
                                       std::uint32_t emitLimit)
    : CEmitter(effect, res, capacity, emitLimit, kRibbonJoin) {
    allocRibbonArrays(Store(), *res, false);
    m_Join = std::make_unique<CRibbonEffectJoin>(res->m_RibbonFace, this);
    m_Join->CopySettings(*res);
    m_Join->hideDistanceSq = res->m_JoinDistanceSq;
}

void CRibbonEmitterJoin::ReleaseUnits(CEffect*, const std::uint16_t*, std::size_t count) {
    if (!m_Join->distanceUV) return;
    // When units leave the front of the live list the others move up, which would shift the
    // repeating texture; the scroll adds the same amount back. Whole repeats are then dropped:
    // with uvScale 0.01, releasing 3 units takes 0.98 to 1.01 and on to 0.01.
    m_UVScroll += float(count) * m_Join->uvScale;
    m_UVScroll -= std::trunc(m_UVScroll);
}

void CRibbonEmitterJoin::Update(CEffect* effect, engine::Camera*) {
    buildPoints(*this, *effect);
    if (!IsIndependent()) m_Join->matrix = effect->EffectMatrix();
    m_Join->dirty = 1;
    // Starts from the effect's own position, so the box is not empty even without live units. It
    // is rebuilt on every update, unlike a trail's box.
    m_Join->boundsMin = m_Join->boundsMax = unit_math::Translation(effect->m_World);
    CEffectUnitStore& s = Store();
    for (std::uint16_t i : s.Live()) m_Join->GrowBounds(s.m_WorldPos[i]);
    mergeBounds(*effect, *m_Join);
}

}  // namespace Eff3D

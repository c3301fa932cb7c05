/*
 * Runs one emitter's particles in steps on a millisecond clock. Tick splits frame time into steps,
 * and each step ages the live units, emits new ones and moves them all; Refresh later passes the
 * result to Update. Units are indexes into the parallel arrays of one CEffectUnitStore and move
 * between its live and free lists. InitEffectUnit and ReleaseUnits are told which indexes were
 * born or died, so every path that frees units must report them. Once Reset has stopped the
 * emitter, Tick, Refresh and Prewarm do nothing.
 */
#include "effects/Emitter.h"

#include "effects/Effect.h"
#include "effects/EffectRes.h"
#include "effects/EmitterRes.h"
#include "effects/UnitMath.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"

#include <algorithm>

namespace Eff3D {

using engine::Mat4;
using engine::Vec3;
using namespace unit_math;

namespace {

// Ages and lives are 16-bit milliseconds, so the longest life is about 65.5 seconds.
constexpr std::uint32_t kMaxMs = 0xFFFF;

std::uint16_t saturatedMs(std::uint64_t ms) { return std::uint16_t(std::min<std::uint64_t>(ms, kMaxMs)); }

// A range draw read as a signed 16-bit-bounded life: negative gives 0, above 65535 gives 65535.
std::uint16_t drawLife(const CEmitterRes& res) {
    const std::int64_t v = std::int32_t(RandRange(res.m_LifeMin, res.m_LifeMax));
    return std::uint16_t(std::clamp<std::int64_t>(v, 0, kMaxMs));
}

float schedulerTimeScale() {
    return engine::getGameScheduler()->getTimeScale();
}

}  // namespace

// The capacity is read back from the store after clamping, so m_Store must be declared before
// m_UnitCapacity in the class.
CEmitter::CEmitter(CEffect* effect, CEmitterRes* res, std::uint32_t capacity, std::uint32_t emitLimit, int kind)
    : m_Kind(kind),
      m_Effect(effect),
      m_Store(std::make_unique<CEffectUnitStore>(std::min(capacity, CEffectUnitStore::kMaxCapacity))),
      m_Res(res),
      m_EmitLimit(emitLimit),
      m_UnitCapacity(m_Store->m_Capacity) {}

CEmitter::~CEmitter() = default;

void CEmitter::EnableRenderFlag(std::uint16_t mask) {
    m_RenderFlags |= mask;
    m_RenderFlagsDirty = true;
}

void CEmitter::DisableRenderFlag(std::uint16_t mask) {
    m_RenderFlags &= std::uint16_t(~mask);
    m_RenderFlagsDirty = true;
}

bool CEmitter::IsIndependent() const { return m_Res->m_Independent; }

// In slow motion a frame shorter than kStep would advance nothing on many frames, so the step
// shrinks: at time scale 0.5 it is at least 1/120 s, and a dt of 0.01 is taken whole.
float CEmitter::StepFor(float dt) {
    const float ts = schedulerTimeScale();
    if (ts > 0 && ts < 1 && dt < kStep) return std::max(dt, ts / 60.0f);
    return kStep;
}

void CEmitter::Tick(float dt, bool emit) {
    if (m_Stopped) return;
    const float step = StepFor(dt);
    // Truncated to whole milliseconds: a step of 1/120 s counts as 8.
    const std::uint32_t stepMs = std::uint32_t(step * 1000.0f);
    float acc = m_StepRemainder + dt;
    while (acc >= step) {
        m_ElapsedMs += stepMs;
        acc -= step;
        m_TimeDelta += step;
        // Ageing comes first so slots of units that die can be reused by Emit in the same step,
        // and new units, which get their age in Emit, are not aged twice.
        AgeUnits(stepMs);
        if (emit) Emit();
        UpdateParticles(step, m_Effect);
    }
    m_StepRemainder = acc;
}

void CEmitter::applyEmitterActions(const std::uint16_t* indices, std::size_t count, float time, bool restartedOnly) {
    for (const CEmitterAction* action : m_Res->m_EmitterActions)
        if (!restartedOnly || action->ReapplyOnRestart()) action->Apply(*m_Store, indices, count, time);
}

void CEmitter::Emit() {
    const std::uint32_t delay = std::uint32_t(std::max(m_Res->m_Delay, 0));
    if (m_ElapsedMs < delay || !(m_Loop != 0 || m_EmitCount < m_EmitLimit)) return;
    const std::uint32_t local = m_ElapsedMs - delay;
    // Summed in 64 bits so a large interval cannot wrap round and look due.
    if (std::uint64_t(m_LastEmit) + m_NextInterval > local) return;
    CEffectUnitStore& store = *m_Store;
    // Catches up on every burst due since the last step: with m_LastEmit 0, a fixed interval of 10
    // and local 25, bursts at 10 and 20 start with ages 15 and 5.
    for (;;) {
        const std::uint32_t moment = m_LastEmit + m_NextInterval;
        const std::uint32_t burst = RandRange(m_Res->m_BurstMin, m_Res->m_BurstMax);
        // What does not fit is dropped, not postponed. The burst is not cut to the emit limit, so
        // the count can pass it, and the tests compare with >=.
        const std::size_t n = std::min<std::size_t>(burst, store.FreeCount());
        if (n > 0) {
            m_EmitCount += std::uint32_t(n);
            store.TakeFree(n);
            // The new units are the tail of the live list; this pointer reaches into it, so
            // nothing called in this round may resize the list.
            const std::uint16_t* fresh = store.Live().data() + store.LiveCount() - n;
            store.ResetSpawned(fresh, n);
            for (std::size_t k = 0; k < n; ++k) {
                const std::uint16_t i = fresh[k];
                store.m_Age[i] = saturatedMs(local - moment);
                store.m_Life[i] = drawLife(*m_Res);
                store.m_Random[i] = CUnitRandom::Draw();
            }
            if (m_Res->m_Independent && store.m_BirthMatrix) {
                // Independent units keep the transform of their birth and do not follow the effect
                // later.
                const Mat4& birth = m_Effect->GetRelativeTransform();
                for (std::size_t k = 0; k < n; ++k) store.m_BirthMatrix[fresh[k]] = birth;
            }
            applyEmitterActions(fresh, n, float(moment), false);
            InitEffectUnit(m_Effect, fresh, n);
        }
        m_LastEmit = moment;
        m_NextInterval = RandRange(m_Res->m_IntervalMin, m_Res->m_IntervalMax);
        if (m_Loop == 0 && m_EmitCount >= m_EmitLimit) break;
        if (std::uint64_t(m_LastEmit) + m_NextInterval > local) break;
        // Without spacing, a round that emits nothing (full store, empty burst) would repeat forever.
        if (n == 0 && m_NextInterval == 0) break;
    }
}

void CEmitter::AgeUnits(std::uint32_t stepMs) {
    CEffectUnitStore& store = *m_Store;
    if (store.LiveCount() == 0) return;
    switch (m_LifeMode) {
    case kDie: {
        // Dead units are appended to the free list, so this old size marks where they begin: with
        // 3 before and 5 after, entries 3 and 4 died in this step.
        const std::size_t freeBefore = store.FreeCount();
        std::vector<std::uint16_t>& previous = store.FlipLive();
        std::vector<std::uint16_t>& current = store.Live();
        for (std::uint16_t i : previous) {
            // Ages saturate, so a unit of the longest life still dies.
            const std::uint16_t age = saturatedMs(std::uint64_t(store.m_Age[i]) + stepMs);
            store.m_Age[i] = age;
            // A unit whose age equals its life dies.
            if (age < store.m_Life[i])
                current.push_back(i);
            else
                store.ReturnFree(i);
        }
        previous.clear();
        const std::size_t died = store.FreeCount() - freeBefore;
        if (died > 0) ReleaseUnits(m_Effect, store.FreeList().data() + freeBefore, died);
        break;
    }
    case kRestart: {
        std::vector<std::uint16_t> restarted;
        for (std::uint16_t i : store.Live()) {
            // Here a unit at exactly its life still lives one more step. The overshoot is not
            // carried over; the age restarts at 0.
            if (std::uint32_t(store.m_Age[i]) + stepMs > store.m_Life[i]) {
                restarted.push_back(i);
                store.m_Age[i] = 0;
            } else {
                store.m_Age[i] = saturatedMs(std::uint64_t(store.m_Age[i]) + stepMs);
            }
        }
        if (!restarted.empty()) {
            store.ResetRestarted(restarted.data(), restarted.size());
            applyEmitterActions(restarted.data(), restarted.size(), 0.0f, true);
        }
        break;
    }
    case kClamp:
        for (std::uint16_t i : store.Live())
            store.m_Age[i] = std::min(saturatedMs(std::uint64_t(store.m_Age[i]) + stepMs), store.m_Life[i]);
        break;
    case kWrap:
        for (std::uint16_t i : store.Live()) {
            // A life of 0 would divide by zero. With life 100, age 95 and a step of 16 the age
            // becomes 11.
            const std::uint32_t life = std::max<std::uint32_t>(store.m_Life[i], 1);
            store.m_Age[i] = std::uint16_t((std::uint32_t(store.m_Age[i]) + stepMs) % life);
        }
        break;
    default: break;
    }
}

void CEmitter::UpdateParticles(float step, CEffect* effect) {
    CEffectUnitStore& store = *m_Store;
    const std::size_t count = store.LiveCount();
    if (count == 0) return;
    const std::uint32_t stepMs = std::uint32_t(step * 1000.0f);
    // Pointer and count are taken once, so unit actions must not add or remove live units.
    const std::uint16_t* live = store.Live().data();
    for (const CEffectUnitAction* action : m_Res->m_UnitActions) action->Apply(stepMs, store, live, count, *m_Res);
    const float ms = float(stepMs);
    if (store.m_Velocity)
        for (std::size_t k = 0; k < count; ++k)
            store.m_Position[live[k]] = store.m_Position[live[k]] + store.m_Velocity[live[k]] * ms;
    if (store.m_Direction)
        for (std::size_t k = 0; k < count; ++k) {
            const engine::Vec4 d = store.m_Direction[live[k]];
            // xyz is the heading and w the speed per millisecond, as m_Velocity is also per
            // millisecond.
            store.m_Position[live[k]] = store.m_Position[live[k]] + Vec3{d.x, d.y, d.z} * (d.w * ms);
        }
    if (m_Res->m_OrientMode == 2 && store.m_HistCount) updateHistory(effect);
}

namespace {
// Per component: the previous direction where the motion has none, the normalised motion elsewhere.
Vec3 followMotion(Vec3 delta, Vec3 last) {
    // Components are mixed, so the result need not have unit length: motion (3, 0, 4) with last
    // (0, 1, 0) gives (0.6, 1, 0.8). A unit at rest keeps its last direction whole.
    const Vec3 q = Normalize(delta);
    return {delta.x == 0 ? last.x : q.x, delta.y == 0 ? last.y : q.y, delta.z == 0 ? last.z : q.z};
}
}  // namespace

void CEmitter::updateHistory(CEffect* effect) {
    CEffectUnitStore& store = *m_Store;
    const bool reversed = effect->IsReversed();
    const bool hasRelative = effect->m_RelativeNode != nullptr;
    const Mat4 relativeWorld = effect->GetRelativeNodeTransform();
    for (std::uint16_t i : store.Live()) {
        // Stops at 255, as wrapping to 0 would freeze the direction again for a while.
        store.m_HistCount[i] = std::uint8_t(std::min(store.m_HistCount[i] + 1, 255));
        const Vec3 p = store.m_Position[i];
        Vec3 point, delta;
        if (!m_Res->m_Independent) {
            point = m_Kind == kModel ? p : effect->EffectMatrix().transformPoint(p);
            delta = point - store.m_LastPos[i];
        } else {
            Mat4 m = store.m_BirthMatrix[i];
            Vec3 a;
            if (hasRelative) {
                a = m.transformPoint(p);
                m = relativeWorld * m;
            }
            if (reversed) m = MirrorZ(m);
            const Vec3 b = m.transformPoint(p);
            if (hasRelative) {
                // Both ends go through the node's present transform, so movement of the node
                // itself does not count as motion of the unit. That is why the point stored is the
                // one before that transform.
                delta = relativeWorld.transformPoint(a) - relativeWorld.transformPoint(store.m_LastPos[i]);
                delta.z = -delta.z;
                point = a;
            } else {
                delta = b - store.m_LastPos[i];
                point = b;
            }
        }
        // Until the count reaches 3 only the position is recorded, and the direction keeps its
        // starting value.
        if (store.m_HistCount[i] > 2) store.m_LastDir[i] = followMotion(delta, store.m_LastDir[i]);
        store.m_LastPos[i] = point;
    }
}

void CEmitter::Refresh(engine::Camera* camera) {
    if (m_Stopped) return;
    CEffect* effect = m_Effect;
    if (effect->m_ReanchorUnits && m_Res->m_Independent && LiveCount() > 0) {
        // Moves the effect first, then overwrites every live unit's birth transform, so
        // independent units jump along with it.
        effect->SetWorldTransform(effect->OwnerModelView());
        if (m_Store->m_BirthMatrix) {
            const Mat4& birth = effect->GetRelativeTransform();
            for (std::uint16_t i : m_Store->Live()) m_Store->m_BirthMatrix[i] = birth;
        }
    }
    // A frame in which no step ran and nothing moved needs no Update.
    if (m_TimeDelta > 0 || effect->m_TransformChanged) {
        Update(effect, camera);
        m_TimeDelta = 0;
    }
}

void CEmitter::Reset() {
    CEffectUnitStore& store = *m_Store;
    const std::size_t freeBefore = store.FreeCount();
    // Must be read before ReturnAllLive empties the list; it gives the length of the free list's
    // new tail.
    const std::size_t live = store.LiveCount();
    store.ReturnAllLive();
    if (live > 0) ReleaseUnits(m_Effect, store.FreeList().data() + freeBefore, live);
    m_Stopped = true;
    m_TimeDelta = 0;
    m_ElapsedMs = 0;
    m_StepRemainder = 0;
    m_NextInterval = 0;
    m_LastEmit = 0;
    m_EmitCount = 0;
}

void CEmitter::Prewarm() {
    if (m_Stopped) return;
    std::int64_t target = std::min(m_EmitLimit, m_UnitCapacity);
    // Without an interval bound the life ratio has no meaning: the smaller of limit and capacity.
    if (m_Res->m_IntervalMax != 0) target = std::min<std::int64_t>(target, m_Res->m_LifeMin / m_Res->m_IntervalMax);
    const float ts = schedulerTimeScale();
    const float step = ts > 0 && ts < 1 ? ts / 60.0f : kStep;
    for (int counter = 0; std::int64_t(LiveCount()) <= target; ++counter) {
        Tick(step, true);
        // Tested after the Tick, so 10 prewarm steps allow at most 12 Ticks. This ends the loop
        // when the target can't be exceeded, as with a target equal to the capacity.
        if (counter > m_Res->m_PrewarmSteps) break;
    }
}

bool CEmitter::IsFinished() const {
    // Apart from a stopped emitter, only one that doesn't loop and lets units die can finish; the
    // other life modes keep their units.
    return m_Stopped || (m_Loop == 0 && m_LifeMode == kDie && m_EmitCount >= m_EmitLimit && LiveCount() == 0);
}

void CEmitter::Destroy() {
    if (LiveCount() > 0) {
        // A copy, so the indexes stay valid even if the release changes the live list.
        const std::vector<std::uint16_t> live = m_Store->Live();
        ReleaseUnits(m_Effect, live.data(), live.size());
    }
    // The store goes with the emitter: the kinds' destructors still walk it.
    delete this;
}

}  // namespace Eff3D

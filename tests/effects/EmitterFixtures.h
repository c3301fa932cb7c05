/*
 * Builds emitters that a test drives by hand, one fixed step at a time. A test passes a QuadSetup
 * to make, which writes the timing into the shared resource and then builds a new emitter on it;
 * steps advances the clock and ages reads the store back. The random state is seeded before a test
 * and the scheduler's time scale is put back after it, because both outlive the fixture.
 */
#pragma once
// Emitters on hand-filled resources: a quad resource whose timing fields a test sets, and an
// effect instance without a node to own the emitters.
#include "effects/Effect.h"
#include "effects/EmitterKinds.h"
#include "effects/EmitterResKinds.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Random.h"
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Eff3D::testing {

struct QuadSetup {
    int lifeMin = 1000, lifeMax = 1000;
    int intervalMin = 100, intervalMax = 100;
    int burstMin = 1, burstMax = 1;
    int delay = 0;
    int loop = 0;
    int lifeMode = 0;
    std::uint32_t capacity = 16;
    std::uint32_t limit = 100;
};

// One burst of `burst` units living `life` ms, the next a second later.
inline void SetOneBurst(CEmitterRes& r, int life, int burst) {
    r.m_LifeMin = r.m_LifeMax = life;
    r.m_IntervalMin = r.m_IntervalMax = 1000;
    r.m_BurstMin = r.m_BurstMax = burst;
}

// Counts the units handed to ReleaseUnits.
class CountingQuadEmitter : public CQuadEmitter {
public:
    using CQuadEmitter::CQuadEmitter;
    // Does not call the base version. The indices are copied, so a test can compare them after the
    // store has reused the slots.
    void ReleaseUnits(CEffect*, const std::uint16_t* indices, std::size_t count) override {
        ++releaseCalls;
        released.insert(released.end(), indices, indices + count);
    }
    int releaseCalls = 0;
    std::vector<std::uint16_t> released;
};

class EmitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::srand15(1);
        SetRandRangeState(0);
        res.m_UseShape = false;
    }
    void TearDown() override {
        engine::getGameScheduler()->setTimeScale(1.0f);
    }

    // Replaces the emitter of an earlier call, so references to that one dangle. Fields missing
    // from QuadSetup, such as m_Prewarm, keep what the test put in res.
    CountingQuadEmitter& make(const QuadSetup& q) {
        res.m_LifeMin = q.lifeMin, res.m_LifeMax = q.lifeMax;
        res.m_IntervalMin = q.intervalMin, res.m_IntervalMax = q.intervalMax;
        res.m_BurstMin = q.burstMin, res.m_BurstMax = q.burstMax;
        res.m_Delay = q.delay;
        res.m_Loop = q.loop;
        res.m_LifeMode = q.lifeMode;
        emitter = std::make_unique<CountingQuadEmitter>(&effect, &res, q.capacity, q.limit);
        emitter->m_Loop = q.loop;
        emitter->m_LifeMode = q.lifeMode;
        return *emitter;
    }
    void steps(int n) {
        for (int k = 0; k < n; ++k) emitter->Tick(CEmitter::kStep, true);
    }
    std::vector<int> ages() const {
        std::vector<int> a;
        for (std::uint16_t i : emitter->Store().Live()) a.push_back(emitter->Store().m_Age[i]);
        return a;
    }

    // The emitter points at effect and res, so it is declared after them and destroyed first.
    CEffect effect{nullptr};
    CQuadEmitterRes res{nullptr, 1};
    std::unique_ptr<CountingQuadEmitter> emitter;
};

}  // namespace Eff3D::testing

/*
 * Manages the slots of an emitter's units and the random numbers they use. Indices move from the
 * free stack to the current live list and back, while the data arrays stay in place. A die step
 * flips the lists and sorts the previous one into survivors and freed slots.
 */
#include "effects/UnitStore.h"

#include "engine/base/Random.h"

namespace Eff3D {

namespace {

// Shared by all callers of RandRange, so each result depends on the calls made before it.
std::uint32_t g_RandState = 0;

float draw15() { return float(engine::rand15()) / 32767.0f; }

engine::Vec3 drawVec3() {
    engine::Vec3 v;
    // Separate statements fix the order of the draws; another order would give other vectors from
    // the same generator state.
    v.z = draw15();
    v.y = draw15();
    v.x = draw15();
    return v;
}

}  // namespace

CUnitRandom CUnitRandom::Draw() {
    CUnitRandom r;
    r.m_Rand0 = drawVec3();
    r.m_Rand1 = drawVec3();
    r.m_Rand2 = draw15();
    r.m_Rand3 = drawVec3();
    r.m_Rand4 = draw15();
    r.m_Rand5 = drawVec3();
    r.m_Rand6 = draw15();
    r.m_Rand7 = draw15();
    r.m_Rand8 = draw15();
    return r;
}

std::uint32_t RandRange(int a, int b) {
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    // Zero would stay zero under multiplication, so it is replaced by a start value.
    if (g_RandState == 0) g_RandState = 2491234;
    g_RandState = (g_RandState * 10807u) >> 1;
    const std::uint32_t span = std::uint32_t(hi) - std::uint32_t(lo) + 1u;
    // The full 32-bit range wraps the span to 0: every state is then in range.
    if (span == 0) return std::uint32_t(lo) + g_RandState;
    // Both ends are included and may come in either order. State 2 with 5 and 10 becomes 10807,
    // the span is 6, the remainder 1 and the result 6.
    return std::uint32_t(lo) + g_RandState % span;
}

void SetRandRangeState(std::uint32_t state) { g_RandState = state; }

CEffectUnitStore::CEffectUnitStore(std::uint32_t capacity) : m_Capacity(capacity) {
    for (auto& live : m_Live) live.reserve(capacity);
    m_Free.reserve(capacity);
    alloc(m_Life, std::uint16_t(0));
    alloc(m_Age, std::uint16_t(0));
    m_Random.reset(new CUnitRandom[capacity ? capacity : 1]);
    // Drawn once per slot; neither reset function draws again, so a reused slot keeps its numbers.
    for (std::uint32_t i = 0; i < capacity; ++i) m_Random[i] = CUnitRandom::Draw();
    // Indices have 16 bits, so a capacity above kMaxCapacity would repeat slots. The highest index
    // is taken first.
    for (std::uint32_t i = 0; i < capacity; ++i) m_Free.push_back(std::uint16_t(i));
}

// n must not exceed FreeCount(), as an empty list is not checked for. A free list of 0, 1, 2 with
// n = 2 appends 2, then 1 to the live list.
void CEffectUnitStore::TakeFree(std::size_t n) {
    std::vector<std::uint16_t>& live = Live();
    for (std::size_t k = 0; k < n; ++k) {
        live.push_back(m_Free.back());
        m_Free.pop_back();
    }
}

std::vector<std::uint16_t>& CEffectUnitStore::FlipLive() {
    std::vector<std::uint16_t>& previous = m_Live[m_CurList];
    m_CurList ^= 1;
    m_Live[m_CurList].clear();
    // The caller must put each index from this list into Live() or ReturnFree(), because the next
    // flip but one clears it.
    return previous;
}

void CEffectUnitStore::ReturnAllLive() {
    std::vector<std::uint16_t>& live = Live();
    m_Free.insert(m_Free.end(), live.begin(), live.end());
    live.clear();
}

void CEffectUnitStore::ResetSpawned(const std::uint16_t* indices, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint16_t i = indices[k];
        m_Position[i] = {};
        m_Scale[i] = {1, 1, 1};
        if (m_Angle) m_Angle[i] = 0;
        if (m_Euler) m_Euler[i] = {};
        if (m_Color) m_Color[i] = {255, 255, 255, 255};
        if (m_Velocity) m_Velocity[i] = {};
        if (m_Direction) m_Direction[i] = {};
        if (m_TexGrid) m_TexGrid[i] = {};
        // The pointer is only forgotten, since the store does not own what it points to.
        if (m_Unit) m_Unit[i] = nullptr;
        if (m_LastPos) {
            m_LastPos[i] = {};
            m_LastDir[i] = {};
            m_HistCount[i] = 0;
        }
        if (m_UVOffset) m_UVOffset[i] = {};
    }
}

// Angle, Euler angles, texture frame, unit pointer and UV offset are left as they were, unlike on
// a spawn.
void CEffectUnitStore::ResetRestarted(const std::uint16_t* indices, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint16_t i = indices[k];
        m_Position[i] = {};
        // Invisible until a scale action writes it.
        m_Scale[i] = {};
        if (m_Color) m_Color[i] = {255, 255, 255, 255};
        if (m_Velocity) m_Velocity[i] = {};
        if (m_Direction) m_Direction[i] = {};
        if (m_LastPos) {
            m_LastPos[i] = {};
            m_LastDir[i] = {};
            m_HistCount[i] = 0;
        }
    }
}

}  // namespace Eff3D

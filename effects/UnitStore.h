#pragma once
// The fixed-capacity structure of per-unit arrays a running emitter owns: mandatory and optional
// arrays indexed by slot, two live index lists (one current, one scratch for the die step) and
// a free list used as a stack. Game thread only.
#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Eff3D {

// 17 numbers in [0, 1] drawn from the 15-bit generator, in field order, each Vec3 z, y, x.
struct CUnitRandom {
    engine::Vec3 m_Rand0, m_Rand1;
    float m_Rand2 = 0;
    engine::Vec3 m_Rand3;
    float m_Rand4 = 0;
    engine::Vec3 m_Rand5;
    float m_Rand6 = 0, m_Rand7 = 0, m_Rand8 = 0;
    static CUnitRandom Draw();
};

struct TexGridState {
    std::uint16_t m_Delay = 0;
    std::uint16_t m_Elapsed = 0;  // tenths of a ms toward the next frame
    std::uint8_t m_Frame = 0;
};

// The process-wide range generator of the emitters (capacities, limits, bursts, lives, intervals).
std::uint32_t RandRange(int a, int b);
// Test hook: the generator's state (0 starts it afresh).
void SetRandRangeState(std::uint32_t state);

class CEffectUnitStore {
public:
    static constexpr std::uint32_t kMaxCapacity = 65536;

    explicit CEffectUnitStore(std::uint32_t capacity);

    void AllocPosition() { alloc(m_Position, engine::Vec3{}); }
    void AllocScale() { alloc(m_Scale, engine::Vec3{}); }
    void AllocVelocity() { alloc(m_Velocity, engine::Vec3{}); }
    void AllocDirection() { alloc(m_Direction, engine::Vec4{}); }
    void AllocAngle() { alloc(m_Angle, 0.0f); }
    void AllocEuler() { alloc(m_Euler, engine::Vec3{}); }
    void AllocBirthMatrix() { alloc(m_BirthMatrix, engine::Mat4{}); }
    void AllocTexGrid() { alloc(m_TexGrid, TexGridState{}); }
    void AllocUnit() { alloc(m_Unit, static_cast<void*>(nullptr)); }
    void AllocColor() { alloc(m_Color, engine::Color4B{0, 0, 0, 0}); }
    void AllocUVOffset() { alloc(m_UVOffset, engine::Vec2{}); }
    void AllocOriginMatrix() { alloc(m_OriginMatrix, engine::Mat4{}); }
    void AllocHistory() {
        alloc(m_HistCount, std::uint8_t(0));
        alloc(m_LastDir, engine::Vec3{});
        alloc(m_LastPos, engine::Vec3{});
    }
    void AllocWorldPos() { alloc(m_WorldPos, engine::Vec3{}); }
    void AllocWorldScale() { alloc(m_WorldScale, engine::Vec3{}); }
    void AllocWorldMatrix() { alloc(m_WorldMatrix, engine::Mat4{}); }
    void AllocAlphaCull() { alloc(m_AlphaCull, 0.0f); }

    void ResetSpawned(const std::uint16_t* indices, std::size_t count);
    void ResetRestarted(const std::uint16_t* indices, std::size_t count);

    std::vector<std::uint16_t>& Live() { return m_Live[m_CurList]; }
    const std::vector<std::uint16_t>& Live() const { return m_Live[m_CurList]; }
    std::size_t LiveCount() const { return m_Live[m_CurList].size(); }
    std::size_t FreeCount() const { return m_Free.size(); }
    // Moves n indices from the end of the free list (last first) to the end of the live list.
    void TakeFree(std::size_t n);
    // The other live list becomes current and is emptied; answers the previous one.
    std::vector<std::uint16_t>& FlipLive();
    void ReturnFree(std::uint16_t index) { m_Free.push_back(index); }
    // Every live index back to the free list, in live order; the live list emptied.
    void ReturnAllLive();
    const std::vector<std::uint16_t>& FreeList() const { return m_Free; }

    std::unique_ptr<std::uint16_t[]> m_Life;
    std::unique_ptr<std::uint16_t[]> m_Age;
    std::unique_ptr<CUnitRandom[]> m_Random;
    std::unique_ptr<engine::Vec3[]> m_Velocity;
    std::unique_ptr<engine::Vec4[]> m_Direction;
    std::unique_ptr<engine::Vec3[]> m_Position;
    std::unique_ptr<engine::Vec3[]> m_Scale;
    std::unique_ptr<float[]> m_Angle;
    std::unique_ptr<engine::Vec3[]> m_Euler;
    std::unique_ptr<engine::Mat4[]> m_BirthMatrix;
    std::unique_ptr<TexGridState[]> m_TexGrid;
    std::unique_ptr<void*[]> m_Unit;
    std::unique_ptr<engine::Color4B[]> m_Color;
    std::unique_ptr<engine::Vec2[]> m_UVOffset;
    std::unique_ptr<engine::Mat4[]> m_OriginMatrix;
    std::unique_ptr<std::uint8_t[]> m_HistCount;
    std::unique_ptr<engine::Vec3[]> m_LastDir;
    std::unique_ptr<engine::Vec3[]> m_LastPos;
    std::unique_ptr<engine::Vec3[]> m_WorldPos;
    std::unique_ptr<engine::Vec3[]> m_WorldScale;
    std::unique_ptr<engine::Mat4[]> m_WorldMatrix;
    std::unique_ptr<float[]> m_AlphaCull;
    int m_AreaCursor = 0;
    int m_CurList = 0;
    std::uint32_t m_Capacity = 0;

private:
    template <class T>
    void alloc(std::unique_ptr<T[]>& array, const T& value) {
        array.reset(new T[m_Capacity ? m_Capacity : 1]);
        for (std::uint32_t i = 0; i < m_Capacity; ++i) array[i] = value;
    }

    std::vector<std::uint16_t> m_Live[2];
    std::vector<std::uint16_t> m_Free;
};

}  // namespace Eff3D

// The pass with SSE2, which every x86-64 processor has.
#include <immintrin.h>

#include <cstdint>

#include "engine/base/TimerLanesPass.h"

namespace engine::timer_lanes {

namespace {

// Operation set the shared templates take as V. With four floats a register, a block's sixteen
// lanes fill four registers. Comparisons answer masks whose lanes are all ones or all zeros, and
// both, either, but and select rely on that, being plain bitwise operations.
struct Sse2 {
    static constexpr std::size_t kWidth = 4;
    static __m128 broadcast(float x) { return _mm_set1_ps(x); }
    // The address must be a multiple of 16 bytes, or the instruction faults; reads that start at
    // an arbitrary block index, as those of the dues, go through loadUnaligned.
    static __m128 load(const float* p) { return _mm_load_ps(p); }
    static void store(float* p, __m128 v) { _mm_store_ps(p, v); }
    static __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
    static __m128 sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
    static __m128 min(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
    // Folds the halves together, then the neighbours: {4, 1, 3, 2} against {3, 2, 4, 1} gives {3,
    // 1, 3, 1}, and against its swapped pairs 1 in every lane.
    static float lowest(__m128 v) {
        v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    static __m128 less(__m128 a, __m128 b) { return _mm_cmplt_ps(a, b); }
    static __m128 both(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
    static bool all(__m128 m) { return _mm_movemask_ps(m) == 0xF; }
    // Bit i is lane i's mask, so callers shift by v * kWidth to line up the registers of a block
    // in one word.
    static unsigned bits(__m128 m) { return static_cast<unsigned>(_mm_movemask_ps(m)); }
    static __m128 loadUnaligned(const float* p) { return _mm_loadu_ps(p); }
    static __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
    static __m128 div(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
    // Toward zero, for values within the 32-bit integers.
    static __m128 trunc(__m128 v) { return _mm_cvtepi32_ps(_mm_cvttps_epi32(v)); }
    static __m128 select(__m128 m, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
    static __m128 equal(__m128 a, __m128 b) { return _mm_cmpeq_ps(a, b); }
    static __m128 lessEqual(__m128 a, __m128 b) { return _mm_cmple_ps(a, b); }
    static __m128 either(__m128 a, __m128 b) { return _mm_or_ps(a, b); }
    // The intrinsic inverts its first operand, hence the swapped order: a where b is not set.
    static __m128 but(__m128 a, __m128 b) { return _mm_andnot_ps(b, a); }
    // The power of two at or below each positive normal float.
    static __m128 binade(__m128 v) { return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7F800000))); }
};

}  // namespace

std::size_t advanceBlocksSse2(const TimerLanes::Blocks& blocks, std::size_t block, std::size_t end, float step,
                              TimerLanes::Soon& soon) {
    return advanceBlocksWith<Sse2>(blocks, block, end, step, soon);
}

void startBlocksSse2(const TimerLanes::Blocks& blocks, std::size_t end) { startBlocksWith<Sse2>(blocks, end); }

float roomSse2(const TimerLanes::Block& lanes, const TimerLanes::Block& limits) {
    return roomWith<Sse2>(lanes, limits);
}

void payBlockSse2(TimerLanes::Block& lanes, std::uint64_t& paid, const TimerLanes::Steps& ring, std::uint64_t upTo) {
    payWith<Sse2>(lanes, paid, ring, upTo);
}

}  // namespace engine::timer_lanes

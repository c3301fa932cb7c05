// The pass with AVX; built with -mavx and run only where the processor has it.
#include <immintrin.h>

#include <cstdint>

#include "engine/base/TimerLanesPass.h"

namespace engine::timer_lanes {

namespace {

// Supplies the eight-lane arithmetic and comparisons that the shared pass templates are
// instantiated with, and exposes each instantiation as a plain function. TimerLanes reaches these
// functions through its table of function pointers, so the choice of width costs an indirect call
// but nothing inside the loops. A comparison yields a vector whose lanes are all ones or all
// zeros, and the mask helpers rely on that form.
struct Avx {
    static constexpr std::size_t kWidth = 8;
    static __m256 broadcast(float x) { return _mm256_set1_ps(x); }
    // Needs a 32-byte aligned address; the 64-byte alignment of a Block gives it to both of its
    // eight-lane halves.
    static __m256 load(const float* p) { return _mm256_load_ps(p); }
    static void store(float* p, __m256 v) { _mm256_store_ps(p, v); }
    static __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
    static __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
    static __m256 min(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
    static float lowest(__m256 v) {
        // Folds eight lanes to four, then two, then one: {5,3,8,6 | 7,2,9,4} becomes {5,2,8,4},
        // then {5,2,5,2}, then 2.
        __m128 m = _mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
        m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    // Ordered, so a NaN sum compares false and counts as not below its limit, as in the scalar
    // test of advanceLanes.
    static __m256 less(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    static __m256 both(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
    static bool all(__m256 m) { return _mm256_movemask_ps(m) == 0xFF; }
    static unsigned bits(__m256 m) { return static_cast<unsigned>(_mm256_movemask_ps(m)); }
    static __m256 loadUnaligned(const float* p) { return _mm256_loadu_ps(p); }
    static __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
    static __m256 div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
    static __m256 trunc(__m256 v) { return _mm256_round_ps(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    // The blend takes its second operand where the mask is set, hence b before a.
    static __m256 select(__m256 m, __m256 a, __m256 b) { return _mm256_blendv_ps(b, a, m); }
    static __m256 equal(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    static __m256 lessEqual(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
    static __m256 either(__m256 a, __m256 b) { return _mm256_or_ps(a, b); }
    // The intrinsic inverts its first operand, so the swapped arguments give a and not b.
    static __m256 but(__m256 a, __m256 b) { return _mm256_andnot_ps(b, a); }
    // The power of two at or below each positive normal float.
    static __m256 binade(__m256 v) { return _mm256_and_ps(v, _mm256_castsi256_ps(_mm256_set1_epi32(0x7F800000))); }
};

}  // namespace

std::size_t advanceBlocksAvx(const TimerLanes::Blocks& blocks, std::size_t block, std::size_t end, float step,
                             TimerLanes::Soon& soon) {
    // An answer short of end names a block that TimerLanes::pass then takes lane by lane.
    return advanceBlocksWith<Avx>(blocks, block, end, step, soon);
}

void startBlocksAvx(const TimerLanes::Blocks& blocks, std::size_t end) { startBlocksWith<Avx>(blocks, end); }

float roomAvx(const TimerLanes::Block& lanes, const TimerLanes::Block& limits) {
    return roomWith<Avx>(lanes, limits);
}

void payBlockAvx(TimerLanes::Block& lanes, std::uint64_t& paid, const TimerLanes::Steps& ring, std::uint64_t upTo) {
    payWith<Avx>(lanes, paid, ring, upTo);
}

}  // namespace engine::timer_lanes

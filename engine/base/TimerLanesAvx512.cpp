// The pass with AVX-512; built with -mavx512f and run only where the processor has it.
// GCC 12's AVX-512 header builds some intrinsics (the min reduction, roundscale, the 256-bit
// extract) on a deliberately undefined vector, which its own -Wuninitialized flags once inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include <cstdint>

#include "engine/base/TimerLanesPass.h"

namespace engine::timer_lanes {

namespace {

// Supplies the sixteen-lane operations for the same shared pass templates, so that one vector
// holds a whole block of timers. Comparisons give a 16-bit mask with one bit a lane instead of a
// vector, and the helpers that combine or test masks are therefore plain integer operations. The
// functions at the end bind the templates to this type, with the signatures that the function
// table in TimerLanes expects.
struct Avx512 {
    static constexpr std::size_t kWidth = 16;
    static __m512 broadcast(float x) { return _mm512_set1_ps(x); }
    // Faults on an address that is not 64-byte aligned, so the alignas(64) on Block must stay.
    static __m512 load(const float* p) { return _mm512_load_ps(p); }
    static void store(float* p, __m512 v) { _mm512_store_ps(p, v); }
    static __m512 add(__m512 a, __m512 b) { return _mm512_add_ps(a, b); }
    static __m512 sub(__m512 a, __m512 b) { return _mm512_sub_ps(a, b); }
    static __m512 min(__m512 a, __m512 b) { return _mm512_min_ps(a, b); }
    static float lowest(__m512 v) { return _mm512_reduce_min_ps(v); }
    static __mmask16 less(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OS); }
    static __mmask16 both(__mmask16 a, __mmask16 b) { return a & b; }
    // All sixteen bits must be set; a single lane at or past its limit, or NaN, makes a mask from
    // less fail here.
    static bool all(__mmask16 m) { return m == 0xFFFF; }
    static unsigned bits(__mmask16 m) { return m; }
    static __m512 loadUnaligned(const float* p) { return _mm512_loadu_ps(p); }
    static __m512 mul(__m512 a, __m512 b) { return _mm512_mul_ps(a, b); }
    static __m512 div(__m512 a, __m512 b) { return _mm512_div_ps(a, b); }
    // The upper four bits of the immediate are zero, which keeps no fraction bits: 2.75 becomes 2
    // and -2.75 becomes -2.
    static __m512 trunc(__m512 v) { return _mm512_roundscale_ps(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    // A set bit picks the last operand, so a goes last.
    static __m512 select(__mmask16 m, __m512 a, __m512 b) { return _mm512_mask_blend_ps(m, b, a); }
    static __mmask16 equal(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_EQ_OQ); }
    static __mmask16 lessEqual(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OS); }
    static __mmask16 either(__mmask16 a, __mmask16 b) { return a | b; }
    // The complement is computed as an int, with its upper bits set; the cast brings it back to
    // sixteen lanes. With a = 0b0111 and b = 0b0010 the result is 0b0101.
    static __mmask16 but(__mmask16 a, __mmask16 b) { return a & static_cast<__mmask16>(~b); }
    // The power of two at or below each positive normal float.
    static __m512 binade(__m512 v) {
        // Keeps only the exponent bits, so 6.5 gives 4. The masking goes through integer vectors
        // because the float form of this AND needs AVX-512DQ, while the build flag and
        // TimerLanes::supports cover only AVX-512F.
        return _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(v), _mm512_set1_epi32(0x7F800000)));
    }
};

}  // namespace

std::size_t advanceBlocksAvx512(const TimerLanes::Blocks& blocks, std::size_t block, std::size_t end, float step,
                                TimerLanes::Soon& soon) {
    return advanceBlocksWith<Avx512>(blocks, block, end, step, soon);
}

// TimerLanes::startStep calls this only when a step differs in its bits from the one before, not
// on every frame.
void startBlocksAvx512(const TimerLanes::Blocks& blocks, std::size_t end) { startBlocksWith<Avx512>(blocks, end); }

float roomAvx512(const TimerLanes::Block& lanes, const TimerLanes::Block& limits) {
    return roomWith<Avx512>(lanes, limits);
}

void payBlockAvx512(TimerLanes::Block& lanes, std::uint64_t& paid, const TimerLanes::Steps& ring, std::uint64_t upTo) {
    payWith<Avx512>(lanes, paid, ring, upTo);
}

}  // namespace engine::timer_lanes

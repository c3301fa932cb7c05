// The pass with SSE2, which every x86-64 processor has.
#include <immintrin.h>

#include <cstdint>

#include "engine/base/TimerLanesPass.h"

namespace engine::timer_lanes {

namespace {

struct Sse2 {
    static constexpr std::size_t kWidth = 4;
    static __m128 broadcast(float x) { return _mm_set1_ps(x); }
    static __m128 load(const float* p) { return _mm_load_ps(p); }
    static void store(float* p, __m128 v) { _mm_store_ps(p, v); }
    static __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
    static __m128 sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
    static __m128 min(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
    static float lowest(__m128 v) {
        v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    static __m128 less(__m128 a, __m128 b) { return _mm_cmplt_ps(a, b); }
    static __m128 both(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
    static bool all(__m128 m) { return _mm_movemask_ps(m) == 0xF; }
    static unsigned bits(__m128 m) { return static_cast<unsigned>(_mm_movemask_ps(m)); }
    static __m128 loadUnaligned(const float* p) { return _mm_loadu_ps(p); }
};

}  // namespace

std::size_t advanceBlocksSse2(const TimerLanes::Blocks& blocks, std::size_t block, std::size_t end, float step,
                              TimerLanes::Soon& soon) {
    return advanceBlocksWith<Sse2>(blocks, block, end, step, soon);
}

void startBlocksSse2(const TimerLanes::Blocks& blocks, std::size_t end) { startBlocksWith<Sse2>(blocks, end); }

void payBlockSse2(TimerLanes::Block& lanes, std::uint64_t& paid, const TimerLanes::Steps& ring, std::uint64_t upTo) {
    payWith<Sse2>(lanes, paid, ring, upTo);
}

}  // namespace engine::timer_lanes

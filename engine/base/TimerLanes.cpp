#include "engine/base/TimerLanes.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <limits>

namespace engine {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One set of vector operations per width; the pass is written once over them. The wider sets
// only run inlined into functions built for their instructions, so the vector return types'
// calling convention never applies.
#pragma GCC diagnostic ignored "-Wpsabi"
#define ZQ_AVX __attribute__((target("avx")))
#define ZQ_AVX512 __attribute__((target("avx512f")))

struct Sse2 {
    static constexpr std::size_t kWidth = 4;
    static __m128 broadcast(float x) { return _mm_set1_ps(x); }
    static __m128 load(const float* p) { return _mm_load_ps(p); }
    static void store(float* p, __m128 v) { _mm_store_ps(p, v); }
    static __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
    static __m128 less(__m128 a, __m128 b) { return _mm_cmplt_ps(a, b); }
    static __m128 both(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
    static bool all(__m128 m) { return _mm_movemask_ps(m) == 0xF; }
    static unsigned bits(__m128 m) { return static_cast<unsigned>(_mm_movemask_ps(m)); }
};

struct Avx {
    static constexpr std::size_t kWidth = 8;
    ZQ_AVX static __m256 broadcast(float x) { return _mm256_set1_ps(x); }
    ZQ_AVX static __m256 load(const float* p) { return _mm256_load_ps(p); }
    ZQ_AVX static void store(float* p, __m256 v) { _mm256_store_ps(p, v); }
    ZQ_AVX static __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
    ZQ_AVX static __m256 less(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    ZQ_AVX static __m256 both(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
    ZQ_AVX static bool all(__m256 m) { return _mm256_movemask_ps(m) == 0xFF; }
    ZQ_AVX static unsigned bits(__m256 m) { return static_cast<unsigned>(_mm256_movemask_ps(m)); }
};

struct Avx512 {
    static constexpr std::size_t kWidth = 16;
    ZQ_AVX512 static __m512 broadcast(float x) { return _mm512_set1_ps(x); }
    ZQ_AVX512 static __m512 load(const float* p) { return _mm512_load_ps(p); }
    ZQ_AVX512 static void store(float* p, __m512 v) { _mm512_store_ps(p, v); }
    ZQ_AVX512 static __m512 add(__m512 a, __m512 b) { return _mm512_add_ps(a, b); }
    ZQ_AVX512 static __mmask16 less(__m512 a, __m512 b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OS); }
    ZQ_AVX512 static __mmask16 both(__mmask16 a, __mmask16 b) { return a & b; }
    ZQ_AVX512 static bool all(__mmask16 m) { return m == 0xFFFF; }
    ZQ_AVX512 static unsigned bits(__mmask16 m) { return m; }
};

// A block's sums are kept in registers and stored only when none of them reaches its limit,
// so the lanes of a block that needs a timer still hold the times the timers start from. A
// quiet block that one more such step would stop is noted in `soon`. Answers the block it
// stopped at, or `end`.
template <class V>
std::size_t advanceBlocksWith(TimerLanes::Block* blocks, std::size_t block, std::size_t end, float step,
                              TimerLanes::Soon& soon) {
    constexpr std::size_t kVectors = TimerLanes::kBlockLanes / V::kWidth;
    const auto s = V::broadcast(step);
    for (; block < end; ++block) {
        float* elapsed = blocks[block].elapsed;
        const float* limits = blocks[block].limits;
        decltype(V::add(s, s)) sums[kVectors];
        sums[0] = V::add(V::load(elapsed), s);
        auto quiet = V::less(sums[0], V::load(limits));
        auto quietNext = V::less(V::add(sums[0], s), V::load(limits));
#pragma GCC unroll 4
        for (std::size_t v = 1; v < kVectors; ++v) {
            sums[v] = V::add(V::load(elapsed + v * V::kWidth), s);
            quiet = V::both(quiet, V::less(sums[v], V::load(limits + v * V::kWidth)));
            quietNext = V::both(quietNext, V::less(V::add(sums[v], s), V::load(limits + v * V::kWidth)));
        }
        if (!V::all(quiet)) break;
#pragma GCC unroll 4
        for (std::size_t v = 0; v < kVectors; ++v) V::store(elapsed + v * V::kWidth, sums[v]);
        if (!V::all(quietNext) && soon.count < TimerLanes::Soon::kBlocks) {
            unsigned stopping = 0;
#pragma GCC unroll 4
            for (std::size_t v = 0; v < kVectors; ++v)
                stopping |= (~V::bits(V::less(V::add(sums[v], s), V::load(limits + v * V::kWidth))) &
                             ((1u << V::kWidth) - 1))
                            << (v * V::kWidth);
            soon.blocks[soon.count] = block;
            soon.lanes[soon.count++] = stopping;
        }
    }
    return block;
}

using AdvanceBlocks = std::size_t (*)(TimerLanes::Block*, std::size_t, std::size_t, float, TimerLanes::Soon&);

std::size_t advanceBlocksSse2(TimerLanes::Block* blocks, std::size_t block, std::size_t end, float step,
                              TimerLanes::Soon& soon) {
    return advanceBlocksWith<Sse2>(blocks, block, end, step, soon);
}
__attribute__((target("avx"), flatten)) std::size_t advanceBlocksAvx(TimerLanes::Block* blocks, std::size_t block,
                                                                     std::size_t end, float step,
                                                                     TimerLanes::Soon& soon) {
    return advanceBlocksWith<Avx>(blocks, block, end, step, soon);
}
__attribute__((target("avx512f"), flatten)) std::size_t advanceBlocksAvx512(TimerLanes::Block* blocks,
                                                                            std::size_t block, std::size_t end,
                                                                            float step, TimerLanes::Soon& soon) {
    return advanceBlocksWith<Avx512>(blocks, block, end, step, soon);
}

AdvanceBlocks blocksFor(TimerLanes::Vectors vectors) {
    switch (vectors) {
        case TimerLanes::Vectors::Avx512: return advanceBlocksAvx512;
        case TimerLanes::Vectors::Avx: return advanceBlocksAvx;
        case TimerLanes::Vectors::Sse2: break;
    }
    return advanceBlocksSse2;
}

AdvanceBlocks widestBlocks() {
    for (auto vectors : {TimerLanes::Vectors::Avx512, TimerLanes::Vectors::Avx})
        if (TimerLanes::supports(vectors)) return blocksFor(vectors);
    return advanceBlocksSse2;
}

AdvanceBlocks advanceBlocks = widestBlocks();

}  // namespace

bool TimerLanes::supports(Vectors vectors) {
    __builtin_cpu_init();
    switch (vectors) {
        case Vectors::Avx512: return __builtin_cpu_supports("avx512f");
        case Vectors::Avx: return __builtin_cpu_supports("avx");
        case Vectors::Sse2: break;
    }
    return true;
}

void TimerLanes::use(Vectors vectors) { advanceBlocks = blocksFor(vectors); }

void TimerLanes::clear() {
    blocks_.clear();
    size_ = 0;
    soon_.count = 0;
}

void TimerLanes::reserve(std::size_t lanes) { blocks_.reserve((lanes + kBlockLanes - 1) / kBlockLanes); }

float* TimerLanes::add(float elapsed) {
    // Unused lanes of the last block stay quiet for any step below infinity.
    if (size_ % kBlockLanes == 0) {
        Block& block = blocks_.emplace_back();
        std::fill(std::begin(block.elapsed), std::end(block.elapsed), -kInfinity);
        std::fill(std::begin(block.limits), std::end(block.limits), kInfinity);
    }
    float* lane = &blocks_.back().elapsed[size_ % kBlockLanes];
    *lane = elapsed;
    ++size_;
    return lane;
}

void TimerLanes::swap(TimerLanes& other) {
    blocks_.swap(other.blocks_);
    std::swap(size_, other.size_);
    std::swap(soon_, other.soon_);
}

std::size_t TimerLanes::advanceLanes(std::size_t lane, std::size_t end, float step) {
    for (; lane < end; ++lane) {
        float& elapsed = blocks_[lane / kBlockLanes].elapsed[lane % kBlockLanes];
        const float sum = elapsed + step;
        if (!(sum < blocks_[lane / kBlockLanes].limits[lane % kBlockLanes])) return lane;
        elapsed = sum;
    }
    return end;
}

std::size_t TimerLanes::advance(std::size_t first, float step) {
    // The rest of the block `first` is in goes lane by lane, then whole blocks, then the lanes
    // of the block that stopped.
    const std::size_t blockEnd = (first + kBlockLanes - 1) / kBlockLanes * kBlockLanes;
    if (blockEnd >= size_) return advanceLanes(first, size_, step);
    const std::size_t lane = advanceLanes(first, blockEnd, step);
    if (lane < blockEnd) return lane;
    const std::size_t stopped = advanceBlocks(blocks_.data(), blockEnd / kBlockLanes, blocks_.size(), step, soon_);
    return advanceLanes(std::min(stopped * kBlockLanes, size_), size_, step);
}

std::size_t TimerLanes::takeSoon(std::size_t* lanes, std::size_t capacity) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < soon_.count; ++i)
        for (unsigned bits = soon_.lanes[i]; bits != 0 && count < capacity; bits &= bits - 1)
            lanes[count++] = soon_.blocks[i] * kBlockLanes + static_cast<std::size_t>(std::countr_zero(bits));
    soon_.count = 0;
    return count;
}

}  // namespace engine

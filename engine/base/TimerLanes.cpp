#include "engine/base/TimerLanes.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "engine/base/TimerLanesPass.h"

namespace engine {

namespace {

using namespace timer_lanes;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

AdvanceBlocks blocksFor(TimerLanes::Vectors vectors) {
    switch (vectors) {
        case TimerLanes::Vectors::Avx512: return advanceBlocksAvx512;
        case TimerLanes::Vectors::Avx: return advanceBlocksAvx;
        case TimerLanes::Vectors::Sse2: break;
    }
    return advanceBlocksSse2;
}

AdvanceBlocks advanceBlocks = blocksFor(TimerLanes::widest());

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

TimerLanes::Vectors TimerLanes::widest() {
    for (Vectors vectors : {Vectors::Avx512, Vectors::Avx})
        if (supports(vectors)) return vectors;
    return Vectors::Sse2;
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

std::size_t TimerLanes::pass(std::size_t first, float step) {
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

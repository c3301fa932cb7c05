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
    elapsed_.clear();
    limits_.clear();
    dues_.clear();
    size_ = 0;
    clock_ = 0.0;
    steps_ = 0.0;
    largestLimit_ = 0.0f;
    soon_.count = 0;
}

void TimerLanes::reserve(std::size_t lanes) {
    const std::size_t blocks = (lanes + kBlockLanes - 1) / kBlockLanes;
    elapsed_.reserve(blocks);
    limits_.reserve(blocks);
    dues_.reserve(blocks);
}

float* TimerLanes::add(float elapsed) {
    // Unused lanes of the last block stay quiet for any step below infinity.
    if (size_ % kBlockLanes == 0) {
        std::fill(std::begin(elapsed_.emplace_back().lanes), std::end(elapsed_.back().lanes), -kInfinity);
        std::fill(std::begin(limits_.emplace_back().lanes), std::end(limits_.back().lanes), kInfinity);
        dues_.push_back(-kInfinity);
    }
    float* lane = &elapsed_.back().lanes[size_ % kBlockLanes];
    *lane = elapsed;
    ++size_;
    return lane;
}

void TimerLanes::swap(TimerLanes& other) {
    elapsed_.swap(other.elapsed_);
    limits_.swap(other.limits_);
    dues_.swap(other.dues_);
    std::swap(size_, other.size_);
    std::swap(clock_, other.clock_);
    std::swap(steps_, other.steps_);
    std::swap(largestLimit_, other.largestLimit_);
    std::swap(soon_, other.soon_);
}

std::size_t TimerLanes::advanceLanes(std::size_t lane, std::size_t end, float step) {
    for (; lane < end; ++lane) {
        float& elapsed = elapsed_[lane / kBlockLanes].lanes[lane % kBlockLanes];
        const float sum = elapsed + step;
        if (!(sum < limit(lane))) return lane;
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
    // While its sums stay below its limit, each float addition to a lane rounds by at most half
    // a unit of the limit's last place, 2^-24 of it; the margin takes 2^-20 of the largest
    // limit, and 2^-20 more for the rounding of the clock's double sums. It only grows until
    // the lanes are cleared, which keeps earlier dues sound.
    const double margin = (static_cast<double>(largestLimit_) + 1.0) * 0x1p-20;
    // Rounded up, as the dues are rounded down.
    const auto ahead = [&](double steps) {
        const double side = clock_ + steps * static_cast<double>(step) + (steps_ + steps) * margin;
        return static_cast<float>(side + side * 0x1p-22);
    };
    const Blocks blocks{elapsed_.data(), limits_.data(), dues_.data(), ahead(1.0), clock_, steps_, margin};
    const std::size_t stopped = advanceBlocks(blocks, blockEnd / kBlockLanes, elapsed_.size(), step, soon_);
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

#include "engine/base/TimerLanes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "engine/base/TimerLanesPass.h"

namespace engine {

namespace {

using namespace timer_lanes;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Pass {
    AdvanceBlocks advanceBlocks;
    StartBlocks startBlocks;
    PayBlock payBlock;
    Room room;
};

Pass passFor(TimerLanes::Vectors vectors) {
    switch (vectors) {
        case TimerLanes::Vectors::Avx512: return {advanceBlocksAvx512, startBlocksAvx512, payBlockAvx512, roomAvx512};
        case TimerLanes::Vectors::Avx: return {advanceBlocksAvx, startBlocksAvx, payBlockAvx, roomAvx};
        case TimerLanes::Vectors::Sse2: break;
    }
    return {advanceBlocksSse2, startBlocksSse2, payBlockSse2, roomSse2};
}

Pass vectorPass = passFor(TimerLanes::widest());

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

void TimerLanes::use(Vectors vectors) { vectorPass = passFor(vectors); }

void TimerLanes::clear() {
    elapsed_.clear();
    limits_.clear();
    dues_.clear();
    paid_.clear();
    size_ = 0;
    passed_ = std::numeric_limits<std::size_t>::max();
    ring_.count = 0;
    ring_.runs = 0;
    clock_ = 0.0;
    largestLimit_ = 0.0f;
    soon_.count = 0;
}

void TimerLanes::reserve(std::size_t lanes) {
    const std::size_t blocks = (lanes + kBlockLanes - 1) / kBlockLanes;
    elapsed_.reserve(blocks);
    limits_.reserve(blocks);
    dues_.reserve(blocks);
    paid_.reserve(blocks);
}

float* TimerLanes::add(float elapsed) {
    // Unused lanes of the last block stay quiet for any step below infinity.
    if (size_ % kBlockLanes == 0) {
        std::fill(std::begin(elapsed_.emplace_back().lanes), std::end(elapsed_.back().lanes), -kInfinity);
        std::fill(std::begin(limits_.emplace_back().lanes), std::end(limits_.back().lanes), kInfinity);
        dues_.push_back(-kInfinity);
        paid_.push_back(ring_.count);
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
    paid_.swap(other.paid_);
    std::swap(size_, other.size_);
    std::swap(passed_, other.passed_);
    std::swap(ring_, other.ring_);
    std::swap(clock_, other.clock_);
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

void TimerLanes::startStep(float step) {
    clock_ += step;
    passed_ = 0;
    if (ring_.add(step)) vectorPass.startBlocks(blocksFor(step), elapsed_.size());
}

void TimerLanes::payBlock(std::size_t block, std::uint64_t upTo) {
    vectorPass.payBlock(elapsed_[block], paid_[block], ring_, upTo);
}

TimerLanes::Blocks TimerLanes::blocksFor(float step) {
    // While its sums stay below its limit, each float addition to a lane rounds by at most half
    // a unit of the limit's last place, 2^-24 of it; the margin takes 2^-20 of the largest
    // limit, and 2^-20 more for the rounding of the clock's double sums. It only grows until
    // the lanes are cleared, which keeps earlier dues sound.
    const double margin = (static_cast<double>(largestLimit_) + 1.0) * 0x1p-20;
    const auto steps = static_cast<double>(ring_.count);
    // Rounded up, as the dues are rounded down.
    const auto ahead = [&](double more) {
        const double side = clock_ + more * static_cast<double>(step) + (steps + more) * margin;
        return static_cast<float>(side + side * 0x1p-22);
    };
    return {elapsed_.data(), limits_.data(), dues_.data(), paid_.data(), &ring_, ahead(1.0), clock_, steps, margin};
}

void TimerLanes::finishBlock(const Blocks& blocks, std::size_t block) {
    paid_[block] = ring_.count;
    // Bounded now, while its lanes are at hand, rather than checked again on the next step.
    const float room = vectorPass.room(elapsed_[block], limits_[block]);
    dues_[block] = dueFor(blocks, room);
}

std::size_t TimerLanes::pass(std::size_t first, float step) {
    // The rest of the block the pass stopped in goes lane by lane, then whole blocks, then the
    // lanes of a block that stops.
    const std::size_t blockCount = elapsed_.size();
    const Blocks blocks = blocksFor(step);
    std::size_t block = passed_;
    if (first > block * kBlockLanes) {
        const std::size_t end = std::min((block + 1) * kBlockLanes, size_);
        const std::size_t lane = advanceLanes(first, end, step);
        if (lane < end) return lane;
        finishBlock(blocks, block++);
    }
    while (block < blockCount) {
        block = vectorPass.advanceBlocks(blocks, block, blockCount, step, soon_);
        passed_ = block;
        if (block == blockCount) break;
        const std::size_t end = std::min((block + 1) * kBlockLanes, size_);
        const std::size_t lane = advanceLanes(block * kBlockLanes, end, step);
        if (lane < end) return lane;
        finishBlock(blocks, block++);
    }
    passed_ = blockCount;
    return size_;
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

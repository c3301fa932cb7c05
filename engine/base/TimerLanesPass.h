#pragma once
// The vector pass over timer lanes, written once over a set of vector operations. Each
// instruction set has a file of its own built for that set (see CMakeLists.txt) defining its
// operations and its entry, so vector values never cross a function built without their
// instructions: that would change the calling convention, and clang refuses it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

#include "engine/base/TimerLanes.h"

namespace engine::timer_lanes {

using AdvanceBlocks = std::size_t (*)(const TimerLanes::Blocks&, std::size_t, std::size_t, float, TimerLanes::Soon&);
std::size_t advanceBlocksSse2(const TimerLanes::Blocks& blocks, std::size_t block, std::size_t end, float step,
                              TimerLanes::Soon& soon);
std::size_t advanceBlocksAvx(const TimerLanes::Blocks& blocks, std::size_t block, std::size_t end, float step,
                             TimerLanes::Soon& soon);
std::size_t advanceBlocksAvx512(const TimerLanes::Blocks& blocks, std::size_t block, std::size_t end, float step,
                                TimerLanes::Soon& soon);
// A run's start: every block pays what it owes once in kOwed runs, so the runs kept cover what
// any block owes; the blocks due at this run pay.
using StartBlocks = void (*)(const TimerLanes::Blocks&, std::size_t);
void startBlocksSse2(const TimerLanes::Blocks& blocks, std::size_t end);
void startBlocksAvx(const TimerLanes::Blocks& blocks, std::size_t end);
void startBlocksAvx512(const TimerLanes::Blocks& blocks, std::size_t end);
// The least room a block's lanes have below their limits.
using Room = float (*)(const TimerLanes::Block&, const TimerLanes::Block&);
float roomSse2(const TimerLanes::Block& lanes, const TimerLanes::Block& limits);
float roomAvx(const TimerLanes::Block& lanes, const TimerLanes::Block& limits);
float roomAvx512(const TimerLanes::Block& lanes, const TimerLanes::Block& limits);
// Adds the steps a block owes up to a step.
using PayBlock = void (*)(TimerLanes::Block&, std::uint64_t&, const TimerLanes::Steps&, std::uint64_t);
void payBlockSse2(TimerLanes::Block& lanes, std::uint64_t& paid, const TimerLanes::Steps& ring, std::uint64_t upTo);
void payBlockAvx(TimerLanes::Block& lanes, std::uint64_t& paid, const TimerLanes::Steps& ring, std::uint64_t upTo);
void payBlockAvx512(TimerLanes::Block& lanes, std::uint64_t& paid, const TimerLanes::Steps& ring, std::uint64_t upTo);

// The value of a positive normal float's lowest set bit, or 0.
inline float lowestBit(float x) {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    const int exponent = static_cast<int>(bits >> 23) - 23 + std::countr_zero((bits & 0x7FFFFFu) | 0x800000u);
    return x > 0.0f && x < std::numeric_limits<float>::infinity() && bits >> 23 != 0 && exponent >= 1
               ? std::bit_cast<float>(static_cast<std::uint32_t>(exponent) << 23)
               : 0.0f;
}

// Adds a run of `count` equal steps to each lane of a block's sums, giving what as many float
// additions one after the other give. Within a lane's binade [2^E, 2^(E+1)) every addition of
// the step rounds it to the same multiple q of the unit in the last place (unless the step lies
// halfway between two such multiples, where ties go to even), so k additions that stay in the
// binade give x + k*q exactly: each round is one real addition, then such a jump to the
// binade's last float. Lanes where that does not hold (below the normal floats, a step above
// the sum, halfway steps) go one addition a round.
template <class V, std::size_t kVectors, class Vec>
void addRun(Vec (&sums)[kVectors], float step, std::uint64_t count) {
    const auto s = V::broadcast(step);
    const auto zero = V::broadcast(0.0f);
    const auto one = V::broadcast(1.0f);
    const auto unit = V::broadcast(0x1p-23f);
    const auto smallest = V::broadcast(0x1p-126f);
    const auto largest = V::broadcast(0x1p127f);
    const auto unused = V::broadcast(-std::numeric_limits<float>::infinity());
    // Counts up to 2^24 stay exact in floats.
    constexpr std::uint64_t kChunk = std::uint64_t{1} << 24;
    for (; count > 0; count -= std::min(count, kChunk)) {
        const auto steps = V::broadcast(static_cast<float>(std::min(count, kChunk)));
        // Unused lanes (-infinity) stay as they are.
        Vec left[kVectors];
        for (std::size_t v = 0; v < kVectors; ++v) left[v] = V::select(V::equal(sums[v], unused), zero, steps);
        // Where a sum of zero or more is a multiple of the step's lowest bit u and stays below
        // 2^24 u, every addition is exact: the run adds at once.
        if (const float bit = lowestBit(step); bit >= 0x1p-100f && step < 0x1p64f) {
            const auto inverse = V::broadcast(1.0f / bit);
            const auto below = V::broadcast(0x1p24f * bit);
            for (std::size_t v = 0; v < kVectors; ++v) {
                const auto total = V::add(sums[v], V::mul(left[v], s));
                const auto units = V::mul(sums[v], inverse);
                const auto exact = V::both(V::both(V::lessEqual(zero, sums[v]), V::less(total, below)),
                                           V::equal(V::trunc(units), units));
                sums[v] = V::select(exact, total, sums[v]);
                left[v] = V::select(exact, zero, left[v]);
            }
        }
        for (;;) {
            unsigned live = 0;
            for (std::size_t v = 0; v < kVectors; ++v) live |= V::bits(V::less(zero, left[v]));
            if (live == 0) break;
#pragma GCC unroll 4
            for (std::size_t v = 0; v < kVectors; ++v) {
                const auto taking = V::less(zero, left[v]);
                const auto x = V::select(taking, V::add(sums[v], s), sums[v]);
                left[v] = V::sub(left[v], V::select(taking, one, zero));
                const auto binade = V::binade(x);
                const auto ulp = V::mul(binade, unit);
                // Both exact: q lies within half a unit of the step, the room is a multiple of
                // the unit below 2^E.
                const auto q = V::sub(V::add(x, s), x);
                const auto room = V::sub(V::sub(V::add(binade, binade), ulp), x);
                const auto off = V::sub(s, q);
                const auto halfway = V::either(V::equal(V::add(off, off), ulp), V::equal(V::add(off, off), V::sub(zero, ulp)));
                const auto jumps = V::but(V::both(V::both(taking, V::less(smallest, x)),
                                                  V::both(V::less(x, largest), V::lessEqual(s, x))),
                                          halfway);
                // The quotient may round up to the next whole number: then one fewer.
                auto k = V::trunc(V::min(V::div(room, q), left[v]));
                k = V::sub(k, V::select(V::less(room, V::mul(k, q)), one, zero));
                k = V::select(jumps, k, zero);
                sums[v] = V::add(x, V::select(jumps, V::mul(k, q), zero));
                left[v] = V::sub(left[v], k);
            }
        }
    }
}

// The owed steps go one after the other, as the pass would have added them, with the sums of
// the blocks in registers; long runs of equal steps jump. The blocks come in the order of what
// they hold, fewest steps first: the first adds its steps alone until the second's are reached,
// and so on, so that the additions of several blocks are in flight at once.
template <class V, std::size_t kBlocks>
void payWith(TimerLanes::Block* const (&blocks)[kBlocks], const std::uint64_t (&paid)[kBlocks],
             const TimerLanes::Steps& ring, std::uint64_t upTo) {
    constexpr std::size_t kVectors = TimerLanes::kBlockLanes / V::kWidth;
    // Below this many steps, one addition a step costs less than the jumps.
    constexpr std::uint64_t kLongRun = 24;
    decltype(V::broadcast(0.0f)) sums[kBlocks][kVectors];
#pragma GCC unroll 8
    for (std::size_t b = 0; b < kBlocks; ++b)
#pragma GCC unroll 4
        for (std::size_t v = 0; v < kVectors; ++v) sums[b][v] = V::load(blocks[b]->lanes + v * V::kWidth);
#pragma GCC unroll 8
    for (std::size_t joined = 0; joined < kBlocks; ++joined) {
        const std::uint64_t last = joined + 1 < kBlocks ? paid[joined + 1] : upTo;
        ring.forRuns(paid[joined] + 1, last, [&](float step, std::uint64_t count) {
            if (count >= kLongRun) {
                for (std::size_t b = 0; b <= joined; ++b) addRun<V>(sums[b], step, count);
                return;
            }
            const auto s = V::broadcast(step);
            for (; count > 0; --count)
#pragma GCC unroll 8
                for (std::size_t b = 0; b <= joined; ++b)
#pragma GCC unroll 4
                    for (std::size_t v = 0; v < kVectors; ++v) sums[b][v] = V::add(sums[b][v], s);
        });
    }
#pragma GCC unroll 8
    for (std::size_t b = 0; b < kBlocks; ++b)
#pragma GCC unroll 4
        for (std::size_t v = 0; v < kVectors; ++v) V::store(blocks[b]->lanes + v * V::kWidth, sums[b][v]);
}

template <class V>
void payWith(TimerLanes::Block& block, std::uint64_t& paid, const TimerLanes::Steps& ring, std::uint64_t upTo) {
    TimerLanes::Block* const blocks[] = {&block};
    const std::uint64_t held[] = {paid};
    payWith<V>(blocks, held, ring, upTo);
    paid = upTo;
}

// Bit i set when block + i is quiet, for sixteen blocks.
template <class V>
unsigned quietBlocks(const TimerLanes::Blocks& blocks, std::size_t block) {
    const auto aheads = V::broadcast(blocks.ahead);
    unsigned quiet = 0;
#pragma GCC unroll 4
    for (std::size_t v = 0; v < TimerLanes::kBlockLanes / V::kWidth; ++v)
        quiet |= V::bits(V::less(aheads, V::loadUnaligned(blocks.dues + block + v * V::kWidth))) << (v * V::kWidth);
    return quiet;
}

// The blocks that pay at a run's start pay in groups that keep eight vectors of sums.
template <class V>
void startBlocksWith(const TimerLanes::Blocks& blocks, std::size_t end) {
    constexpr std::size_t kOwed = TimerLanes::Steps::kOwed;
    constexpr std::size_t kGroup = 8 * V::kWidth / TimerLanes::kBlockLanes;
    const std::uint64_t upTo = blocks.ring->count - 1;
    std::size_t block = (blocks.ring->runs - 1) % kOwed;
    for (; block + (kGroup - 1) * kOwed < end; block += kGroup * kOwed) {
        TimerLanes::Block* group[kGroup];
        std::uint64_t paid[kGroup];
        // In the order of the steps they hold (an insertion sort of a few).
        for (std::size_t i = 0; i < kGroup; ++i) {
            const std::size_t member = block + i * kOwed;
            std::size_t at = i;
            for (; at > 0 && paid[at - 1] > blocks.paid[member]; --at) {
                group[at] = group[at - 1];
                paid[at] = paid[at - 1];
            }
            group[at] = blocks.elapsed + member;
            paid[at] = blocks.paid[member];
        }
        payWith<V>(group, paid, *blocks.ring, upTo);
        for (std::size_t i = 0; i < kGroup; ++i) blocks.paid[block + i * kOwed] = upTo;
    }
    for (; block < end; block += kOwed)
        if (blocks.paid[block] != upTo) payWith<V>(blocks.elapsed[block], blocks.paid[block], *blocks.ring, upTo);
}

// A float below a block's due from the least room its lanes have (each room a float subtraction
// from a limit of at most the largest, which rounds by far less than one margin).
inline float dueFor(const TimerLanes::Blocks& blocks, float room) {
    const double due = static_cast<double>(room) + blocks.clock + (blocks.steps - 1.0) * blocks.margin;
    return static_cast<float>(due - std::abs(due) * 0x1p-22);
}

// The least room a block's sums have below their limits. A limit of infinity is reached only
// where a sum overflows, past the largest float; unused lanes (-infinity) have infinite room.
template <class V, class Vec, std::size_t kVectors>
float lowestRoom(const Vec (&sums)[kVectors], const float* limits) {
    const auto largest = V::broadcast(std::numeric_limits<float>::max());
    auto room = V::sub(V::min(V::load(limits), largest), sums[0]);
#pragma GCC unroll 4
    for (std::size_t v = 1; v < kVectors; ++v)
        room = V::min(room, V::sub(V::min(V::load(limits + v * V::kWidth), largest), sums[v]));
    return V::lowest(room);
}

template <class V>
float roomWith(const TimerLanes::Block& lanes, const TimerLanes::Block& limits) {
    decltype(V::broadcast(0.0f)) sums[TimerLanes::kBlockLanes / V::kWidth];
    for (std::size_t v = 0; v < std::size(sums); ++v) sums[v] = V::load(lanes.lanes + v * V::kWidth);
    return lowestRoom<V>(sums, limits.lanes);
}

// A block whose bound holds for this step and the next owes the step. Any other block first
// pays what it owes; its sums are kept in registers and stored only when none of them reaches
// its limit, so the lanes of a block that needs a timer still hold the times the timers start
// from; a quiet block that one more such step would stop is noted in `soon`, and the block is
// bounded again. Answers the block it stopped at, or `end`.
template <class V>
std::size_t advanceBlocksWith(const TimerLanes::Blocks& blocks, std::size_t block, std::size_t end, float step,
                              TimerLanes::Soon& soon) {
    constexpr std::size_t kVectors = TimerLanes::kBlockLanes / V::kWidth;
    const auto s = V::broadcast(step);
    TimerLanes::Block* const lanes = blocks.elapsed;
    const TimerLanes::Block* const limitLanes = blocks.limits;
    const float* const dues = blocks.dues;
    const float ahead = blocks.ahead;
    const std::uint64_t owedUpTo = blocks.ring->count - 1;
    for (; block < end; ++block) {
        // Sixteen blocks at a time while they are quiet: only their dues are read.
        if (block + TimerLanes::kBlockLanes <= end) {
            const unsigned quiet = quietBlocks<V>(blocks, block);
            if (quiet == 0xFFFFu) {
                block += TimerLanes::kBlockLanes - 1;
                continue;
            }
            block += static_cast<std::size_t>(std::countr_one(quiet));
        } else if (ahead < dues[block]) {
            continue;
        }
        float* elapsed = lanes[block].lanes;
        if (blocks.paid[block] != owedUpTo) payWith<V>(lanes[block], blocks.paid[block], *blocks.ring, owedUpTo);
        const float* limits = limitLanes[block].lanes;
        decltype(V::add(s, s)) sums[kVectors];
        sums[0] = V::add(V::load(elapsed), s);
        auto quiet = V::less(sums[0], V::load(limits));
#pragma GCC unroll 4
        for (std::size_t v = 1; v < kVectors; ++v) {
            sums[v] = V::add(V::load(elapsed + v * V::kWidth), s);
            quiet = V::both(quiet, V::less(sums[v], V::load(limits + v * V::kWidth)));
        }
        if (!V::all(quiet)) break;
#pragma GCC unroll 4
        for (std::size_t v = 0; v < kVectors; ++v) V::store(elapsed + v * V::kWidth, sums[v]);
        blocks.paid[block] = owedUpTo + 1;
        unsigned stopping = 0;
#pragma GCC unroll 4
        for (std::size_t v = 0; v < kVectors; ++v)
            stopping |= (~V::bits(V::less(V::add(sums[v], s), V::load(limits + v * V::kWidth))) &
                         ((1u << V::kWidth) - 1))
                        << (v * V::kWidth);
        if (stopping != 0 && soon.count < TimerLanes::Soon::kBlocks) {
            soon.blocks[soon.count] = block;
            soon.lanes[soon.count++] = stopping;
        }
        blocks.dues[block] = dueFor(blocks, lowestRoom<V>(sums, limits));
    }
    return block;
}

}  // namespace engine::timer_lanes

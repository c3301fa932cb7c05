#pragma once
// The vector pass over timer lanes, written once over a set of vector operations. Each
// instruction set has a file of its own built for that set (see CMakeLists.txt) defining its
// operations and its entry, so vector values never cross a function built without their
// instructions: that would change the calling convention, and clang refuses it.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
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
// A frame's start: every block pays what it owes once in kOwed steps, so the steps kept cover
// what any block owes; the blocks due at this step pay.
using StartBlocks = void (*)(const TimerLanes::Blocks&, std::size_t);
void startBlocksSse2(const TimerLanes::Blocks& blocks, std::size_t end);
void startBlocksAvx(const TimerLanes::Blocks& blocks, std::size_t end);
void startBlocksAvx512(const TimerLanes::Blocks& blocks, std::size_t end);
// Adds the steps a block owes up to a step.
using PayBlock = void (*)(TimerLanes::Block&, std::uint64_t&, const TimerLanes::Steps&, std::uint64_t);
void payBlockSse2(TimerLanes::Block& lanes, std::uint64_t& paid, const TimerLanes::Steps& ring, std::uint64_t upTo);
void payBlockAvx(TimerLanes::Block& lanes, std::uint64_t& paid, const TimerLanes::Steps& ring, std::uint64_t upTo);
void payBlockAvx512(TimerLanes::Block& lanes, std::uint64_t& paid, const TimerLanes::Steps& ring, std::uint64_t upTo);

// The owed steps go one after the other, as the pass would have added them, with the sums of
// the blocks in registers. The blocks come in the order of what they hold, fewest steps first:
// the first adds its steps alone until the second's are reached, and so on, so that the
// additions of several blocks are in flight at once.
template <class V, std::size_t kBlocks>
void payWith(TimerLanes::Block* const (&blocks)[kBlocks], const std::uint64_t (&paid)[kBlocks],
             const TimerLanes::Steps& ring, std::uint64_t upTo) {
    constexpr std::size_t kVectors = TimerLanes::kBlockLanes / V::kWidth;
    decltype(V::broadcast(0.0f)) sums[kBlocks][kVectors];
#pragma GCC unroll 8
    for (std::size_t b = 0; b < kBlocks; ++b)
#pragma GCC unroll 4
        for (std::size_t v = 0; v < kVectors; ++v) sums[b][v] = V::load(blocks[b]->lanes + v * V::kWidth);
#pragma GCC unroll 8
    for (std::size_t joined = 0; joined < kBlocks; ++joined) {
        const float* step = ring.from(paid[joined] + 1);
        const float* const last = step + ((joined + 1 < kBlocks ? paid[joined + 1] : upTo) - paid[joined]);
        for (; step != last; ++step) {
            const auto s = V::broadcast(*step);
#pragma GCC unroll 8
            for (std::size_t b = 0; b <= joined; ++b)
#pragma GCC unroll 4
                for (std::size_t v = 0; v < kVectors; ++v) sums[b][v] = V::add(sums[b][v], s);
        }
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

// The blocks that pay at a step pay in groups that keep eight vectors of sums.
template <class V>
void startBlocksWith(const TimerLanes::Blocks& blocks, std::size_t end) {
    constexpr std::size_t kOwed = TimerLanes::Steps::kOwed;
    constexpr std::size_t kGroup = 8 * V::kWidth / TimerLanes::kBlockLanes;
    const std::uint64_t upTo = blocks.ring->count - 1;
    std::size_t block = upTo % kOwed;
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
    // A limit of infinity is reached only where a sum overflows, past the largest float.
    const auto largest = V::broadcast(std::numeric_limits<float>::max());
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
        // Unused lanes (-infinity) have infinite room.
        auto room = V::sub(V::min(V::load(limits), largest), sums[0]);
#pragma GCC unroll 4
        for (std::size_t v = 1; v < kVectors; ++v)
            room = V::min(room, V::sub(V::min(V::load(limits + v * V::kWidth), largest), sums[v]));
        blocks.dues[block] = dueFor(blocks, V::lowest(room));
    }
    return block;
}

}  // namespace engine::timer_lanes

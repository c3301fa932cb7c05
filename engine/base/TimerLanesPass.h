#pragma once
// The vector pass over timer lanes, written once over a set of vector operations. Each
// instruction set has a file of its own built for that set (see CMakeLists.txt) defining its
// operations and its entry, so vector values never cross a function built without their
// instructions: that would change the calling convention, and clang refuses it.
#include <cmath>
#include <cstddef>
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

// A float below a block's due from the least room its lanes have (each room a float subtraction
// from a limit of at most the largest, which rounds by far less than one margin).
inline float dueFor(const TimerLanes::Blocks& blocks, float room) {
    const double due = static_cast<double>(room) + blocks.clock + (blocks.steps - 1.0) * blocks.margin;
    return static_cast<float>(due - std::abs(due) * 0x1p-22);
}

// A block whose bound holds for this step and the next only adds. Any other block's sums are
// kept in registers and stored only when none of them reaches its limit, so the lanes of a
// block that needs a timer still hold the times the timers start from; a quiet block that one
// more such step would stop is noted in `soon`, and the block is bounded again. Answers the
// block it stopped at, or `end`.
template <class V>
std::size_t advanceBlocksWith(const TimerLanes::Blocks& blocks, std::size_t block, std::size_t end, float step,
                              TimerLanes::Soon& soon) {
    constexpr std::size_t kVectors = TimerLanes::kBlockLanes / V::kWidth;
    const auto s = V::broadcast(step);
    TimerLanes::Block* const lanes = blocks.elapsed;
    const TimerLanes::Block* const limitLanes = blocks.limits;
    const float* const dues = blocks.dues;
    const float ahead = blocks.ahead;
    // A limit of infinity is reached only where a sum overflows, past the largest float.
    const auto largest = V::broadcast(std::numeric_limits<float>::max());
    for (; block < end; ++block) {
        float* elapsed = lanes[block].lanes;
        if (ahead < dues[block]) [[likely]] {
#pragma GCC unroll 4
            for (std::size_t v = 0; v < kVectors; ++v)
                V::store(elapsed + v * V::kWidth, V::add(V::load(elapsed + v * V::kWidth), s));
            continue;
        }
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

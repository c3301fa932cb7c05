#pragma once
// The vector pass over timer lanes, written once over a set of vector operations. Each
// instruction set has a file of its own built for that set (see CMakeLists.txt) defining its
// operations and its entry, so vector values never cross a function built without their
// instructions: that would change the calling convention, and clang refuses it.
#include <cstddef>

#include "engine/base/TimerLanes.h"

namespace engine::timer_lanes {

using AdvanceBlocks = std::size_t (*)(TimerLanes::Block*, std::size_t, std::size_t, float, TimerLanes::Soon&);
std::size_t advanceBlocksSse2(TimerLanes::Block* blocks, std::size_t block, std::size_t end, float step,
                              TimerLanes::Soon& soon);
std::size_t advanceBlocksAvx(TimerLanes::Block* blocks, std::size_t block, std::size_t end, float step,
                             TimerLanes::Soon& soon);
std::size_t advanceBlocksAvx512(TimerLanes::Block* blocks, std::size_t block, std::size_t end, float step,
                                TimerLanes::Soon& soon);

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

}  // namespace engine::timer_lanes

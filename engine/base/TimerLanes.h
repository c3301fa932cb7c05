#pragma once
// The scheduler's timers as flat arrays in the order it walks them: each timer's elapsed time
// and the value below which a frame's step only adds to it. One pass adds the frame's step to
// every lane and stops at the lanes that need their timer's own code. Each block of lanes keeps
// a bound on how far the steps can go before one of its sums nears its limit: until then the
// pass does not touch its lanes, and the block owes the steps, which are added (giving what the
// same float additions in the same order give) when its bound runs out or one of its lanes is read.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class TimerLanes {
public:
    // The vectors the pass uses: the widest the processor has unless set (tests and
    // benchmarks compare them).
    enum class Vectors { Sse2, Avx, Avx512 };
    static bool supports(Vectors vectors);
    static Vectors widest();
    static void use(Vectors vectors);

    std::size_t size() const { return size_; }
    void clear();
    void reserve(std::size_t lanes);
    // Answers the lane's elapsed storage, which stays put while no more lanes are added than
    // were reserved. It holds the lane's elapsed time after a settle of the lane.
    float* add(float elapsed);
    // Adds the steps the lane's block owes: before its storage is read or written from outside
    // the pass.
    void settle(std::size_t lane) { settleBlock(lane / kBlockLanes); }
    float limit(std::size_t lane) const { return limits_[lane / kBlockLanes].lanes[lane % kBlockLanes]; }
    void setLimit(std::size_t lane, float limit) {
        limits_[lane / kBlockLanes].lanes[lane % kBlockLanes] = limit;
        dues_[lane / kBlockLanes] = -std::numeric_limits<float>::infinity();
        largestLimit_ = std::max(largestLimit_, std::min(limit, std::numeric_limits<float>::max()));
    }
    void swap(TimerLanes& other);

    // Starts a frame's steps: every lane takes this step once before the next start.
    void startStep(float step);

    // Adds step (zero or more) to each lane from `first` on while the sum stays below the
    // lane's limit, or has the lane's block owe it, and answers the first lane whose sum would
    // reach it (left as it was), or size(). The sums are the same float additions the timers make.
    std::size_t advance(std::size_t first, float step) {
        // A lane that stops at once (a timer that fires on every step) needs no pass; within the
        // block the pass stopped in, the lanes owe nothing.
        if (first % kBlockLanes != 0 && first < size_ &&
            !(elapsed_[first / kBlockLanes].lanes[first % kBlockLanes] + step < limit(first)))
            return first;
        return pass(first, step);
    }
    // The lanes (up to `capacity`) the last passes found one more of their step short of
    // stopping, and forgets them. The caller warms their timers before the next pass.
    std::size_t takeSoon(std::size_t* lanes, std::size_t capacity);

    static constexpr std::size_t kBlockLanes = 16;
    struct alignas(64) Block {
        float lanes[kBlockLanes];
    };
    // The last runs of bit-equal steps, the steps numbered from 1 since the lanes were cleared.
    // A block pays what it owes at the latest kOwed runs after it last paid, so the runs kept
    // cover what any block owes: under an unchanging step a quiet block pays nothing.
    struct Steps {
        static constexpr std::uint64_t kKept = 64;
        static constexpr std::uint64_t kOwed = 32;
        std::array<float, kKept> steps;
        // Each run's first step.
        std::array<std::uint64_t, kKept> firsts;
        std::uint64_t count = 0;
        std::uint64_t runs = 0;
        // Answers whether the step starts a run.
        bool add(float step) {
            ++count;
            if (runs > 0 && std::bit_cast<std::uint32_t>(steps[(runs - 1) % kKept]) == std::bit_cast<std::uint32_t>(step))
                return false;
            steps[runs % kKept] = step;
            firsts[runs % kKept] = count;
            ++runs;
            return true;
        }
        // Calls add(step, count) for each run of the steps from `first` to `last`, in order.
        template <class Add>
        void forRuns(std::uint64_t first, std::uint64_t last, Add add) const {
            if (first > last) return;
            std::uint64_t run = runs - 1;
            while (firsts[run % kKept] > first) --run;
            for (; first <= last; ++run) {
                const std::uint64_t end = run + 1 < runs ? std::min(firsts[(run + 1) % kKept] - 1, last) : last;
                add(steps[run % kKept], end - first + 1);
                first = end + 1;
            }
        }
    };
    // A block's steps stay quiet while clock + steps * margin stays below its due (the clock
    // and the step count as after the frame's start): the margin covers each float sum's
    // rounding and the clock's. -infinity until the block's lanes are checked one by one.
    // What a pass reads: that test's left side one step ahead, rounded up, so that a block
    // passing it is quiet this step and the next.
    struct Blocks {
        Block* elapsed;
        const Block* limits;
        float* dues;
        // The number of steps each block's lanes hold.
        std::uint64_t* paid;
        const Steps* ring;
        float ahead;
        double clock;
        double steps;
        double margin;
    };

    struct Soon {
        static constexpr std::size_t kBlocks = 32;
        std::size_t blocks[kBlocks];
        // One bit a lane of the block.
        unsigned lanes[kBlocks];
        std::size_t count = 0;
    };

private:
    std::size_t pass(std::size_t first, float step);
    std::size_t advanceLanes(std::size_t lane, std::size_t end, float step);
    // Blocks before `passed_` have taken this frame's step, or owe it.
    void settleBlock(std::size_t block) {
        const std::uint64_t upTo = block < passed_ ? ring_.count : ring_.count - 1;
        if (paid_[block] != upTo) payBlock(block, upTo);
    }
    void payBlock(std::size_t block, std::uint64_t upTo);
    // The pass has taken the block's lanes one by one to its end: they hold this step.
    void finishBlock(const Blocks& blocks, std::size_t block);
    // What the vector pass reads, for a frame's step.
    Blocks blocksFor(float step);

    std::vector<Block> elapsed_;
    std::vector<Block> limits_;
    std::vector<float> dues_;
    std::vector<std::uint64_t> paid_;
    std::size_t size_ = 0;
    // The blocks the pass has finished this frame; all of them between frames.
    std::size_t passed_ = std::numeric_limits<std::size_t>::max();
    Steps ring_;
    // The steps since the lanes were cleared, summed in double; the largest limit set since,
    // which the margin follows.
    double clock_ = 0.0;
    float largestLimit_ = 0.0f;
    Soon soon_;
};

}  // namespace engine

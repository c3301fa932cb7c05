#pragma once
// The scheduler's timers as flat arrays in the order it walks them: each timer's elapsed time
// and the value below which a frame's step only adds to it. One pass adds the frame's step to
// every lane and stops at the lanes that need their timer's own code. Each block of lanes keeps
// a bound on how far the steps can go before one of its sums nears its limit: until then the
// pass only adds, without reading the limits.
#include <algorithm>
#include <cstddef>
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
    // were reserved.
    float* add(float elapsed);
    float limit(std::size_t lane) const { return limits_[lane / kBlockLanes].lanes[lane % kBlockLanes]; }
    void setLimit(std::size_t lane, float limit) {
        limits_[lane / kBlockLanes].lanes[lane % kBlockLanes] = limit;
        dues_[lane / kBlockLanes] = -std::numeric_limits<float>::infinity();
        largestLimit_ = std::max(largestLimit_, std::min(limit, std::numeric_limits<float>::max()));
    }
    void swap(TimerLanes& other);

    // Starts a frame's steps: every lane takes this step once before the next start.
    void startStep(float step) {
        clock_ += step;
        ++steps_;
    }

    // Adds step (zero or more) to each lane from `first` on while the sum stays below the
    // lane's limit, and answers the first lane whose sum would reach it (left as it was), or
    // size(). The sums are the same float additions the timers make.
    std::size_t advance(std::size_t first, float step) {
        // A lane that stops at once (a timer that fires on every step) needs no pass.
        if (first < size_ && !(elapsed_[first / kBlockLanes].lanes[first % kBlockLanes] + step < limit(first)))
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
    // A block's steps stay quiet while clock + steps * margin stays below its due (the clock
    // and the step count as after the frame's start): the margin covers each float sum's
    // rounding and the clock's. -infinity until the block's lanes are checked one by one.
    // What a pass reads: that test's left side one step ahead, rounded up, so that a block
    // passing it is quiet this step and the next.
    struct Blocks {
        Block* elapsed;
        const Block* limits;
        float* dues;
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

    std::vector<Block> elapsed_;
    std::vector<Block> limits_;
    std::vector<float> dues_;
    std::size_t size_ = 0;
    // The steps since the lanes were cleared, summed in double, and their count; the largest
    // limit set since, which the margin follows.
    double clock_ = 0.0;
    double steps_ = 0.0;
    float largestLimit_ = 0.0f;
    Soon soon_;
};

}  // namespace engine

#pragma once
// The scheduler's timers as flat arrays in the order it walks them: each timer's elapsed time
// and the value below which a frame's step only adds to it. One pass adds the frame's step to
// every lane and stops at the lanes that need their timer's own code.
#include <cstddef>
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
    float limit(std::size_t lane) const { return blocks_[lane / kBlockLanes].limits[lane % kBlockLanes]; }
    void setLimit(std::size_t lane, float limit) {
        blocks_[lane / kBlockLanes].limits[lane % kBlockLanes] = limit;
    }
    void swap(TimerLanes& other);

    // Adds step (zero or more) to each lane from `first` on while the sum stays below the
    // lane's limit, and answers the first lane whose sum would reach it (left as it was), or
    // size(). The sums are the same float additions the timers make.
    std::size_t advance(std::size_t first, float step) {
        // A lane that stops at once (a timer that fires on every step) needs no pass.
        if (first < size_) {
            const Block& block = blocks_[first / kBlockLanes];
            if (!(block.elapsed[first % kBlockLanes] + step < block.limits[first % kBlockLanes])) return first;
        }
        return pass(first, step);
    }
    // The lanes (up to `capacity`) the last passes found one more of their step short of
    // stopping, and forgets them. The caller warms their timers before the next pass.
    std::size_t takeSoon(std::size_t* lanes, std::size_t capacity);

    static constexpr std::size_t kBlockLanes = 16;
    struct alignas(64) Block {
        float elapsed[kBlockLanes];
        float limits[kBlockLanes];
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

    std::vector<Block> blocks_;
    std::size_t size_ = 0;
    Soon soon_;
};

}  // namespace engine

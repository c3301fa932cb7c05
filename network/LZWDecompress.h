#pragma once
// The classic protocol's LZW decoder: codes of codeWidth bits (11 by default) packed most
// significant bit first, 256 literals, dictionary entries from 256 up to 2^width - 2 and the
// end code 2^width - 1. The dictionary carries over from frame to frame; once full, codes
// only count, and after resetCount of them the dictionary starts again at 256.
#include <cstddef>
#include <cstdint>

namespace engine::net {

class CLZWDecompress {
public:
    static constexpr int kTableSize = 2053;

    enum class Failure { None, BadCode, OutputFull };

    CLZWDecompress();
    virtual ~CLZWDecompress() = default;

    virtual void Init(int width, int resetCount);
    void Reset();
    // The output length, or -1 (a code that expands to nothing valid, or output beyond the
    // capacity: "dec size exceed!" is written once and nothing beyond the capacity).
    virtual int Decompress(const uint8_t* input, size_t inputLength, uint8_t* output, size_t outputCapacity);
    Failure lastFailure() const { return failure_; }

    int codeWidth() const { return codeWidth_; }
    int nextCode() const { return nextCode_; }

private:
    int readCode();
    // Expands the code into the decode stack; false on a broken chain.
    bool expand(int code, uint8_t*& top);
    virtual void Push(uint8_t byte);

    int codeWidth_ = 11;
    int endCode_ = 2047;
    int maxCode_ = 2046;
    int resetCount_ = 5000;
    int nextCode_ = 256;
    int fullCount_ = 0;
    int32_t prefix_[kTableSize];
    uint8_t suffix_[kTableSize];

    const uint8_t* input_ = nullptr;
    size_t inputLength_ = 0;
    size_t inputPos_ = 0;
    uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
    uint8_t* output_ = nullptr;
    size_t outputCapacity_ = 0;
    size_t outputLength_ = 0;
    Failure failure_ = Failure::None;
};

}  // namespace engine::net

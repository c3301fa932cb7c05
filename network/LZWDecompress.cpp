/*
 * Decodes a stream of fixed-width codes into the caller's buffer. Decompress pulls codes from
 * readCode, expand unrolls each one backwards into a local stack, and Push writes the bytes out.
 * The bit reader, output and failure state start afresh with each call, while the dictionary and
 * fullCount_ persist, so frames must be decoded in order.
 */
#include "network/LZWDecompress.h"

#include <algorithm>

#include "network/NetLog.h"

namespace engine::net {
namespace {
// The longest expansion is 2046 suffixes, one literal and the repeated byte, 2048 in all, so it
// fits.
constexpr int kDecodeStack = 4000;
}

CLZWDecompress::CLZWDecompress() { Reset(); }

void CLZWDecompress::Init(int width, int resetCount) {
    // Wider codes would index past the tables.
    codeWidth_ = std::clamp(width, 9, 11);
    // Width 11 gives end code 2047 and last entry 2046.
    endCode_ = (1 << codeWidth_) - 1;
    maxCode_ = (1 << codeWidth_) - 2;
    resetCount_ = resetCount;
    Reset();
}

void CLZWDecompress::Reset() {
    fullCount_ = 0;
    nextCode_ = 256;
    // A prefix of -1 marks an undefined entry, which expand rejects.
    std::fill(std::begin(prefix_), std::end(prefix_), -1);
    std::fill(std::begin(suffix_), std::end(suffix_), 0);
}

int CLZWDecompress::readCode() {
    // Refills while a whole byte still fits, keeping unread bits at the top. At width 11 the bytes
    // 08 3F FC give 65, then the end code 2047.
    while (bitCount_ < 25 && inputPos_ < inputLength_) {
        bitBuffer_ |= static_cast<uint32_t>(input_[inputPos_++]) << (24 - bitCount_);
        bitCount_ += 8;
    }
    // Too few bits for a code count as the end, so padding bits are dropped.
    if (bitCount_ < codeWidth_) return endCode_;
    const int code = static_cast<int>(bitBuffer_ >> (32 - codeWidth_));
    bitBuffer_ <<= codeWidth_;
    bitCount_ -= codeWidth_;
    return code;
}

bool CLZWDecompress::expand(int code, uint8_t*& top) {
    int steps = 0;
    while (code > 255) {
        // The step limit stops a chain that loops and never reaches a literal.
        if (code >= kTableSize || prefix_[code] < 0 || ++steps > maxCode_) return false;
        *--top = suffix_[code];
        code = prefix_[code];
    }
    *--top = static_cast<uint8_t>(code);
    return true;
}

void CLZWDecompress::Push(uint8_t byte) {
    if (outputLength_ >= outputCapacity_) {
        if (failure_ != Failure::OutputFull) netError("dec size exceed!");
        failure_ = Failure::OutputFull;
        return;
    }
    output_[outputLength_++] = byte;
}

int CLZWDecompress::Decompress(const uint8_t* input, size_t inputLength, uint8_t* output, size_t outputCapacity) {
    input_ = input;
    inputLength_ = inputLength;
    inputPos_ = 0;
    bitBuffer_ = 0;
    bitCount_ = 0;
    output_ = output;
    outputCapacity_ = outputCapacity;
    outputLength_ = 0;
    failure_ = Failure::None;

    uint8_t stack[kDecodeStack + 1];
    uint8_t* const bottom = stack + sizeof(stack);
    auto emit = [&](const uint8_t* from) {
        for (const uint8_t* at = from; at < bottom && failure_ == Failure::None; ++at) Push(*at);
    };

    int old = readCode();
    uint8_t* top = bottom;
    // Empty input gives the end code here, which has no entry, so the result is -1.
    if (!expand(old, top)) {
        failure_ = Failure::BadCode;
        return -1;
    }
    uint8_t lastChar = *top;
    emit(top);
    for (;;) {
        if (failure_ != Failure::None) return -1;
        const int code = readCode();
        if (code == endCode_) break;
        top = bottom;
        // Only the entry being defined may be named before it exists; a code beyond it is
        // corrupt data, not a string.
        if (code > nextCode_) {
            failure_ = Failure::BadCode;
            return -1;
        }
        // The code names the entry about to be defined: old's string plus its own first byte.
        // After 65, code 256 gives "AA".
        if (code == nextCode_) {
            *--top = lastChar;
            if (!expand(old, top)) {
                failure_ = Failure::BadCode;
                return -1;
            }
        } else if (!expand(code, top)) {
            failure_ = Failure::BadCode;
            return -1;
        }
        lastChar = *top;
        emit(top);
        if (nextCode_ > maxCode_) {
            // With resetCount_ 5000, 5001 codes are counted on a full dictionary and the next one
            // resets it.
            if (fullCount_ > resetCount_)
                Reset();
            else
                ++fullCount_;
        } else {
            prefix_[nextCode_] = old;
            suffix_[nextCode_] = lastChar;
            ++nextCode_;
        }
        old = code;
    }
    return failure_ == Failure::None ? static_cast<int>(outputLength_) : -1;
}

}  // namespace engine::net

/*
 * Compresses frames into 11-bit codes while mirroring the decoder's dictionary step by step. Each
 * code is the longest match known so far, and the entry it completes is added only afterwards.
 * Dictionary and counters outlive a call, so frames must be decoded in the order they were
 * encoded.
 */
#include "LzwEncoder.h"

#include <vector>

namespace engine::net::testing {
namespace {
constexpr int kMaxCode = 2046;
constexpr int kResetCount = 5000;
}  // namespace

void LzwEncoder::reset() {
    entries_.clear();
    nextCode_ = 256;
    fullCount_ = 0;
}

std::string LzwEncoder::packCodes(const std::vector<int>& codes, int width) {
    std::string out;
    uint64_t bits = 0;
    int count = 0;
    for (int code : codes) {
        // Bits already written may drop off the top; only the lowest count bits are still needed.
        bits = bits << width | static_cast<uint64_t>(code);
        count += width;
        while (count >= 8) {
            out.push_back(static_cast<char>(bits >> (count - 8)));
            count -= 8;
        }
    }
    if (count > 0) out.push_back(static_cast<char>(bits << (8 - count)));
    return out;
}

std::string LzwEncoder::encode(const std::string& data) {
    std::vector<int> codes;
    size_t at = 0;
    while (at < data.size()) {
        const size_t start = at;
        int code = static_cast<uint8_t>(data[at++]);
        while (at < data.size()) {
            auto found = entries_.find(static_cast<uint32_t>(code) << 8 | static_cast<uint8_t>(data[at]));
            if (found == entries_.end()) break;
            code = found->second;
            ++at;
        }
        // The decoder's table step for this code, taken after it expanded the code (a frame's
        // first code takes none).
        if (!codes.empty()) {
            if (nextCode_ > kMaxCode) {
                if (fullCount_ > kResetCount)
                    reset();
                else
                    ++fullCount_;
            } else {
                // The entry joins the previous code to this match's first byte, and a pair already
                // present takes the newer number. Fresh, "aaaa" gives 97, 97, 256.
                entries_[static_cast<uint32_t>(codes.back()) << 8 | static_cast<uint8_t>(data[start])] = nextCode_++;
            }
        }
        codes.push_back(code);
    }
    return packCodes(codes);
}

}  // namespace engine::net::testing

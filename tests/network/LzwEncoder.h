#pragma once
// The server side's LZW encoder, following the client's decoder rules: 11-bit codes packed
// most significant bit first, entries defined one code late (so the encoder never needs the
// entry being defined), the dictionary counted while full and reset on the same code as the
// decoder. Its state carries over from frame to frame, like the decoder's.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::net::testing {

class LzwEncoder {
public:
    LzwEncoder() { reset(); }
    std::string encode(const std::string& data);
    void reset();
    int nextCode() const { return nextCode_; }

    // Packs raw codes (for bad-input fixtures).
    static std::string packCodes(const std::vector<int>& codes, int width = 11);

private:
    std::unordered_map<uint32_t, int> entries_;  // (prefix code << 8 | byte) -> code
    int nextCode_ = 256;
    int fullCount_ = 0;
};

}  // namespace engine::net::testing

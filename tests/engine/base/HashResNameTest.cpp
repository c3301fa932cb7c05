#include "engine/base/HashResName.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(HashResName, KnownValues) {
    EXPECT_EQ(HashResName(""), 0x514FF88Fu);
    EXPECT_EQ(HashResName("abc"), 0x10E668B5u);
}

TEST(HashResName, OnlyBytesBeforeTheNulAreMixed) {
    const char padded[] = {'a', 'b', 'c', '\0', 'x', 'y'};
    EXPECT_EQ(HashResName(padded), HashResName("abc"));
    // A full group ends the text exactly: no empty partial group is mixed.
    EXPECT_NE(HashResName("abcd"), HashResName("abc"));
    EXPECT_NE(HashResName("abcd"), HashResName("abcde"));
    EXPECT_NE(HashResName("EngineLog.txt"), HashResName("enginelog.txt"));
}

// The hash as first written, a byte at a time: every length and byte value hashes the same.
uint32_t hashByteByByte(const char* text) {
    uint32_t a = 0x37A8470E, b = 0x7758B42B, r = 0xE9F51251;
    auto mix = [&](uint32_t w) {
        const uint32_t k = r ^ 0x267B0B11u;
        b ^= w;
        a ^= w;
        const uint32_t m1 = ((k + b) & 0xBFEF7FDFu) | 0x02040801u;
        const uint32_t m2 = ((k + a) & 0x7D7EBBDEu) | 0x00804021u;
        const uint64_t p = uint64_t(m1) * a;
        const uint64_t ph = p >> 32, pl = p & 0xFFFFFFFFu;
        const uint64_t ps = (pl + ph + (ph != 0 ? 1 : 0)) & 0x1FFFFFFFFull;
        a = uint32_t(ps + (ps >> 32));
        const uint64_t q = uint64_t(m2) * b;
        const uint64_t qh = q >> 32, ql = q & 0xFFFFFFFFu;
        const uint64_t qs = (((2 * qh) & 0xFFFFFFFFu) + ql + (qh >> 31)) & 0x3FFFFFFFFull;
        b = uint32_t(uint32_t(qs) + (qs >= (1ull << 32) ? 2u : 0u));
        r = (r << 1) | (r >> 31);
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (;;) {
        uint32_t word = 0;
        int taken = 0;
        while (taken < 4 && bytes[taken] != 0) word |= uint32_t(bytes[taken]) << (8 * taken), ++taken;
        if (taken > 0) mix(word);
        if (taken < 4) break;
        bytes += 4;
    }
    mix(0x9BE74448u);
    mix(0x66F42C48u);
    return a ^ b;
}

TEST(HashResName, EveryLengthAndByteHashesAsTheByteLoop) {
    std::string text;
    for (int length = 0; length < 70; ++length) {
        EXPECT_EQ(HashResName(text.c_str()), hashByteByByte(text.c_str())) << length;
        text += char(1 + (length * 97 + 31) % 255);  // high bytes too, never a NUL
    }
    EXPECT_EQ(HashResName(nullptr), hashByteByByte(""));
}

}  // namespace
}  // namespace engine

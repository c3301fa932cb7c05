// The keystream's continuity and the LZW decoder's dictionary rules, against the test
// server's encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LzwEncoder.h"
#include "network/LZWDecompress.h"
#include "network/NetCipher.h"
#include "network/NetLog.h"

namespace engine::net {
namespace {

NetKeystream seededStream(uint32_t seed) {
    NetKeystream receive, send;
    NetCipher_SetUp(seed, receive, send);
    return receive;
}

std::string decode(CLZWDecompress& decoder, const std::string& packed, size_t capacity = 1 << 20) {
    std::vector<uint8_t> out(capacity);
    const int length = decoder.Decompress(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out.data(), out.size());
    return length < 0 ? "<failed>" : std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(length));
}

TEST(NetCipher, StreamRunsOnAcrossCallSizes)
{
    NetKeystream whole = seededStream(0x12345678);
    NetKeystream pieces = seededStream(0x12345678);
    std::vector<uint8_t> a(5000, 0), b(5000, 0);
    NetCipher_Xor(whole, a.data(), a.size());
    NetCipher_Xor(pieces, b.data(), 1);
    NetCipher_Xor(pieces, b.data() + 1, 4095);
    NetCipher_Xor(pieces, b.data() + 4096, 904);
    EXPECT_EQ(a, b);
    // A keystream, not zeros, and the two directions differ.
    EXPECT_NE(std::count(a.begin(), a.end(), 0), 5000);
    NetKeystream receive, send;
    NetCipher_SetUp(0x12345678, receive, send);
    std::vector<uint8_t> c(64, 0), d(64, 0);
    NetCipher_Xor(receive, c.data(), c.size());
    NetCipher_Xor(send, d.data(), d.size());
    EXPECT_NE(c, d);
    // Consuming without data keeps the pairing.
    NetKeystream skipped = seededStream(0x12345678);
    std::vector<uint8_t> tail(904, 0);
    NetCipher_Xor(skipped, nullptr, 4096);
    NetCipher_Xor(skipped, tail.data(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), a.begin() + 4096));
}

// The block as the register makes it, one bit per step: the definition the fast generator keeps.
std::vector<uint32_t> blockStepByStep(uint32_t reg) {
    std::vector<uint32_t> words;
    for (int word = 0; word < 1024; ++word) {
        for (int step = 0; step < 32; ++step) reg = reg << 1 | static_cast<uint32_t>(__builtin_parity(reg & 0x80200003u));
        words.push_back(reg);
    }
    return words;
}

TEST(NetCipher, BlocksAreTheRegisterSteppedBitByBit)
{
    for (const uint32_t reg : {0x00000001u, 0x80000000u, 0xFFFFFFFFu, 0x6D2B79F5u, 0x2468ACE1u, 0x00000000u}) {
        NetKeystream state;
        state.reg = reg;
        const std::vector<uint32_t> expected = blockStepByStep(reg);
        EXPECT_EQ(NetCipher_Generate(state), expected.back()) << std::hex << reg;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), state.block)) << std::hex << reg;
        EXPECT_EQ(state.reg, expected.back());
    }
}

TEST(NetCipher, Seed2SwapsTheMiddleBytesAfterTheMask)
{
    const uint32_t seed = NetCipher_Seed2ToSeed(0x11223344u ^ 0x5AC3E17Bu);
    EXPECT_EQ(seed, 0x11332244u);
}

TEST(ClassicLzw, RoundTripsAcrossFramesWithOneDictionary)
{
    testing::LzwEncoder encoder;
    CLZWDecompress decoder;
    std::string text;
    for (int i = 0; i < 400; ++i) text += "frame payload " + std::to_string(i % 17) + " ";
    for (int frame = 0; frame < 5; ++frame) {
        const std::string body = text.substr(frame * 100, 2000 + frame);
        const std::string packed = encoder.encode(body);
        EXPECT_EQ(decode(decoder, packed), body) << frame;
        EXPECT_EQ(decoder.nextCode(), encoder.nextCode());
    }
    EXPECT_LT(encoder.encode(text).size(), text.size() / 2);
}

TEST(ClassicLzw, FullDictionaryCountsThenResets)
{
    testing::LzwEncoder encoder;
    CLZWDecompress decoder;
    // Pseudo-random bytes fill the table fast; keep going well past 5001 codes while full.
    std::string data;
    uint32_t state = 12345;
    while (data.size() < 60000) {
        state = state * 214013u + 2531011u;
        data.push_back(static_cast<char>('a' + (state >> 16) % 20));
    }
    bool sawFull = false, sawReset = false;
    for (size_t at = 0; at < data.size(); at += 3000) {
        const std::string body = data.substr(at, 3000);
        ASSERT_EQ(decode(decoder, encoder.encode(body)), body) << at;
        sawFull = sawFull || decoder.nextCode() == 2047;
        sawReset = sawReset || (sawFull && decoder.nextCode() < 2047);
    }
    EXPECT_TRUE(sawFull);
    EXPECT_TRUE(sawReset);

    // The exact rule: 1791 new entries fill the table, 5001 codes only count, and the code
    // after them is expanded and then resets, so the next entry is 256 again.
    CLZWDecompress exact;
    std::vector<int> codes(1 + 1791 + 5001 + 1, 'a');
    EXPECT_EQ(decode(exact, testing::LzwEncoder::packCodes(std::vector<int>(codes.begin(), codes.begin() + 1792))).size(), 1792u);
    EXPECT_EQ(exact.nextCode(), 2047);
    CLZWDecompress exact2;
    EXPECT_EQ(decode(exact2, testing::LzwEncoder::packCodes(codes)).size(), codes.size());
    EXPECT_EQ(exact2.nextCode(), 256);
}

TEST(ClassicLzw, BadInputFails)
{
    std::vector<std::string> errors;
    NetClientInitCallbacks(
        {nullptr, nullptr, nullptr, nullptr, [&](const std::string& line) { errors.push_back(line); }, nullptr});
    struct Case {
        const char* name;
        std::string packed;
    };
    const std::vector<Case> cases = {
        {"empty body", ""},
        {"first code undefined", testing::LzwEncoder::packCodes({300})},
        {"code beyond the next entry", testing::LzwEncoder::packCodes({'a', 'b', 700})},
    };
    for (const Case& c : cases) {
        CLZWDecompress decoder;
        EXPECT_EQ(decode(decoder, c.packed), "<failed>") << c.name;
        EXPECT_EQ(decoder.lastFailure(), CLZWDecompress::Failure::BadCode) << c.name;
    }
    // Output refused at the capacity, never written past it.
    CLZWDecompress decoder;
    std::vector<uint8_t> out(8, 0xEE);
    testing::LzwEncoder encoder;
    const std::string packed = encoder.encode(std::string(100, 'z'));
    EXPECT_EQ(decoder.Decompress(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out.data(), 4), -1);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "zzzz");
    EXPECT_EQ(out[4], 0xEE);
    EXPECT_EQ(errors, std::vector<std::string>{"dec size exceed!"});
    NetClientInitCallbacks({});
}

}  // namespace
}  // namespace engine::net

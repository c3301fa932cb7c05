// The ZNet codec: the cipher against the openssl command, the counters' IVs, the seed
// transforms, and both decoders with their capacity and bad-code refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "LzwEncoder.h"
#include "Lzw12Encoder.h"
#include "network/CityHash.h"
#include "network/ZNetCodec.h"
#include "network/ZNetScheme.h"

namespace ZNet {
namespace {

using Bytes = std::vector<uint8_t>;

std::string hex(const uint8_t* data, size_t length) {
    std::string out;
    char two[3];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", data[i]);
        out += two;
    }
    return out;
}

// AES-128-OFB by the openssl command, independent of our EVP calls.
Bytes opensslOfb(const uint8_t key[16], const uint8_t iv[16], const Bytes& input) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("znet-ofb-" + std::to_string(::getpid()))).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), input.size());
    const std::string command = "openssl enc -aes-128-ofb -K " + hex(key, 16) + " -iv " + hex(iv, 16) + " -in " + path;
    FILE* pipe = ::popen(command.c_str(), "r");
    Bytes out;
    for (int c; pipe && (c = std::fgetc(pipe)) != EOF;) out.push_back(uint8_t(c));
    if (pipe) ::pclose(pipe);
    std::filesystem::remove(path);
    return out;
}

Bytes randomBytes(size_t length, unsigned seed) {
    std::mt19937 random(seed);
    Bytes out(length);
    for (uint8_t& b : out) b = uint8_t(random());
    return out;
}

TEST(ZNetCrypto, MatchesOpensslOfbWithTheSeedKeysAndCounterIvs)
{
    const uint32_t seed = 0x12345678;
    CCrypto client(true);
    ASSERT_EQ(client.SetKey(seed), 0);
    EXPECT_EQ(client.SetKey(seed), -1);  // keyed once

    uint8_t sendKey[16], receiveKey[16], iv7[16];
    CityHashWord(seed + Scheme::kSendAddend, sendKey);
    CityHashWord(seed + Scheme::kReceiveAddend, receiveKey);
    CityHashWord(7, iv7);
    for (size_t length : {size_t(1), size_t(16), size_t(1000)}) {
        SCOPED_TRACE(length);
        const Bytes plain = randomBytes(length, unsigned(length));
        Bytes sent(length), received(length);
        ASSERT_EQ(client.Process(CCrypto::Send, 7, sent.data(), plain.data(), length), 0);
        ASSERT_EQ(client.Process(CCrypto::Receive, 7, received.data(), plain.data(), length), 0);
        EXPECT_EQ(sent, opensslOfb(sendKey, iv7, plain));
        EXPECT_EQ(received, opensslOfb(receiveKey, iv7, plain));
    }
}

TEST(ZNetCrypto, ServerSideMirrorsTheKeysAndCountersPickTheIv)
{
    CCrypto client(true), server(false);
    ASSERT_EQ(client.SetKey(0), 0);  // the default seed stands in
    ASSERT_EQ(server.SetKey(Scheme::kDefaultSeed), 0);
    const Bytes plain = randomBytes(300, 1);
    Bytes wire(300), back(300);
    client.Process(CCrypto::Send, 1, wire.data(), plain.data(), plain.size());
    EXPECT_NE(wire, plain);
    server.Process(CCrypto::Receive, 1, back.data(), wire.data(), wire.size());
    EXPECT_EQ(back, plain);
    // In place, and with the wrong counter the frame does not come back.
    Bytes inPlace = wire;
    server.Process(CCrypto::Receive, 2, inPlace.data(), inPlace.data(), inPlace.size());
    EXPECT_NE(inPlace, plain);
    Bytes again(300);
    client.Process(CCrypto::Send, 1, again.data(), plain.data(), plain.size());
    EXPECT_EQ(again, wire);

    uint8_t iv1[16], iv2[16], iv1Again[16];
    CityHashWord(1, iv1);
    CityHashWord(2, iv2);
    CityHashWord(1, iv1Again);
    EXPECT_NE(hex(iv1, 16), hex(iv2, 16));
    EXPECT_EQ(hex(iv1, 16), hex(iv1Again, 16));

    CCrypto unkeyed;
    EXPECT_EQ(unkeyed.Process(CCrypto::Send, 1, back.data(), plain.data(), plain.size()), -1);
}

TEST(ZNetCodec, SeedTransformsByCipherType)
{
    const uint32_t seed = 0x11223344;
    const uint32_t t1 = seed ^ Scheme::kType1Xor;
    EXPECT_EQ(CClientCodec::TransformSeed(1, seed), (t1 & 0xFF0000FF) | ((t1 >> 8) & 0xFF00) | ((t1 << 8) & 0xFF0000));
    const uint32_t t3 = seed ^ Scheme::kType3Xor;
    const uint32_t shift = t3 % Scheme::kType3Rotation;
    EXPECT_EQ(CClientCodec::TransformSeed(3, seed), shift ? (t3 << shift | t3 >> (32 - shift)) : t3);
    EXPECT_EQ(CClientCodec::TransformSeed(0, seed), seed);
    EXPECT_EQ(CClientCodec::TransformSeed(2, seed), seed);

    CClientCodec codec;
    EXPECT_EQ(codec.InitCrypto(1, 0), -1);
    EXPECT_FALSE(codec.hasCipher());
    EXPECT_EQ(codec.InitCrypto(7, seed), 0);  // every type ciphers
    EXPECT_TRUE(codec.hasCipher());
}

TEST(ZNetCodec, CiphersFramesWithAdvancingCountersBothWays)
{
    CClientCodec codec;
    ASSERT_EQ(codec.InitCrypto(3, 0xCAFE), 0);
    CCrypto server(false);
    server.SetKey(CClientCodec::TransformSeed(3, 0xCAFE));

    const std::string text = "a frame body";
    Bytes out(64);
    for (uint32_t counter = 1; counter <= 2; ++counter) {
        ASSERT_EQ(codec.Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out.data(), out.size()),
                  int(text.size()));
        Bytes plain(text.size());
        server.Process(CCrypto::Receive, counter, plain.data(), out.data(), text.size());
        EXPECT_EQ(std::string(plain.begin(), plain.end()), text);

        Bytes wire(text.begin(), text.end());
        server.Process(CCrypto::Send, counter, wire.data(), wire.data(), wire.size());
        Bytes decoded(64);
        ASSERT_EQ(codec.Decode(wire.data(), wire.size(), decoded.data(), decoded.size()), int(text.size()));
        EXPECT_EQ(std::string(decoded.begin(), decoded.begin() + text.size()), text);
    }
    EXPECT_EQ(codec.sendCounter(), 3u);
    EXPECT_EQ(codec.receiveCounter(), 3u);
    EXPECT_EQ(codec.Encode(out.data(), 65, out.data(), out.size()), -1);
}

TEST(ZNetCodec, AnEmptyPlainBodyWithoutABufferIsEmpty)
{
    CClientCodec codec;
    Bytes out(8);
    EXPECT_EQ(codec.Decode(nullptr, 0, out.data(), out.size()), 0);
    EXPECT_EQ(codec.Encode(nullptr, 0, out.data(), out.size()), 0);
}

int decode12(LZW12Decompress& decoder, const std::string& body, std::string& out, size_t capacity = 1 << 20) {
    std::vector<uint8_t> buffer(capacity + 1);
    const int n = decoder.Decompress(reinterpret_cast<const uint8_t*>(body.data()), body.size(), buffer.data(), capacity);
    out.assign(reinterpret_cast<char*>(buffer.data()), n > 0 ? size_t(n) : 0);
    return n;
}

TEST(ZNetLzw12, DecodesAcrossFramesWithOneDictionaryAndStoredBodiesRestartIt)
{
    testing::Lzw12Encoder encoder;
    LZW12Decompress decoder;
    for (std::string frame : std::vector<std::string>{"abababababababab", "abababab cdcdcdcdcdcd", std::string(3000, 'x')}) {
        // An even code count, so no code is left in a half group.
        while (testing::Lzw12Encoder(encoder).codes(frame).size() % 2) frame += '.';
        SCOPED_TRACE(frame.substr(0, 20));
        std::string out;
        EXPECT_EQ(decode12(decoder, encoder.encode(frame), out), int(frame.size()));
        EXPECT_EQ(out, frame);
    }
    EXPECT_GT(decoder.entryCount(), 256);

    std::string out;
    EXPECT_EQ(decode12(decoder, encoder.store("plain"), out), 5);
    EXPECT_EQ(out, "plain");
    EXPECT_EQ(decoder.entryCount(), 256);
    EXPECT_EQ(decode12(decoder, std::string(1, '\1'), out), 0);
    EXPECT_EQ(decode12(decoder, encoder.encode("zzz"), out), 3);  // z, then the new entry zz
    EXPECT_EQ(out, "zzz");
}

TEST(ZNetLzw12, RefusesWhatDoesNotFitAndCodesBeyondTheNextEntry)
{
    struct Case {
        const char* name;
        std::string body;
        size_t capacity;
        int result;
        std::string text;
    };
    const std::string abc = testing::Lzw12Encoder::pack({'a', 'b', 'c', 'd'});
    const Case cases[] = {
        {"exact capacity", abc, 4, 4, "abcd"},
        {"one short", abc, 3, -1, ""},
        {"stored exact", std::string("\1xyz"), 3, 3, "xyz"},
        {"stored one over", std::string("\1xyz"), 2, -1, ""},
        {"first code unknown", testing::Lzw12Encoder::pack({300, 'a'}), 100, -1, ""},
        {"code beyond next entry", testing::Lzw12Encoder::pack({'a', 258}), 100, -1, ""},
        {"code equal to next entry", testing::Lzw12Encoder::pack({'a', 256}), 100, 3, "aaa"},
        {"odd code count drops the stump", testing::Lzw12Encoder::pack({'a', 'b', 'c'}), 100, 2, "ab"},
        {"empty body", std::string(), 100, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LZW12Decompress decoder;
        std::string out;
        EXPECT_EQ(decode12(decoder, c.body, out, c.capacity), c.result);
        EXPECT_EQ(out, c.text);
    }
}

TEST(ZNetCodec, VariableWidthDecoderAndPlainCopiesKeepTheCapacity)
{
    CClientCodec lzw;
    lzw.InitCompress(2);
    engine::net::testing::LzwEncoder encoder;
    const std::string text = "to be or not to be, that is the question; to be or not";
    std::string packed = encoder.encode(text);
    Bytes body(packed.begin(), packed.end()), out(text.size());
    ASSERT_EQ(lzw.Decode(body.data(), body.size(), out.data(), out.size()), int(text.size()));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);

    packed = encoder.encode(text);
    body.assign(packed.begin(), packed.end());
    EXPECT_EQ(lzw.Decode(body.data(), body.size(), out.data(), out.size() - 1), -1);

    CClientCodec plain;
    Bytes raw = randomBytes(10, 3), copy(10);
    EXPECT_EQ(plain.Decode(raw.data(), raw.size(), copy.data(), copy.size()), 10);
    EXPECT_EQ(copy, raw);
    EXPECT_EQ(plain.Decode(raw.data(), raw.size(), copy.data(), 9), -1);
    EXPECT_EQ(plain.receiveCounter(), 1u);  // no cipher, no counting
}

}  // namespace
}  // namespace ZNet

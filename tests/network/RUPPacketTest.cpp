// RUP packets as bytes on the wire: the layout, the check word's coverage and the parser's
// refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/RUPPacket.h"

namespace ZNet {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kKey = 0x0BADF00D;
constexpr uint32_t kToken = 0x11223344;

// The header's length is set from the payload here, so callers leave it 0. The buffer has room for
// the largest packet and is then cut to the size BuildRUPPacket answers.
Bytes build(RUPHeader header, const std::string& payload, uint32_t key = kKey) {
    header.length = uint16_t(payload.size());
    Bytes out(kRUPMaxPacket);
    out.resize(BuildRUPPacket(header, reinterpret_cast<const uint8_t*>(payload.data()), key, out.data()));
    return out;
}

TEST(RUPPacket, LaysOutTheFieldsLittleEndianWithTheCheckWordBehind)
{
    // 20 header bytes, 6 payload bytes and 4 bytes of check word make the 30, so the check word
    // starts at 20 + 6 = 26.
    const Bytes packet = build({RUP_DATA, kRUPResent, 0, kToken, 0x01020304, 0x05060708, 0x0A0B0C0D}, "abcdef");
    ASSERT_EQ(packet.size(), 30u);
    const Bytes head(packet.begin(), packet.begin() + 20);
    EXPECT_EQ(head, (Bytes{5, 1, 6, 0, 0x44, 0x33, 0x22, 0x11, 4, 3, 2, 1, 8, 7, 6, 5, 0x0D, 0x0C, 0x0B, 0x0A}));
    // Of the payload, just the first 4 bytes enter the check, so "ef" is left out. The rest is the
    // key and the header read as five little-endian words, all joined by XOR.
    uint32_t check = kKey ^ ReadLE32(packet.data() + 20);  // "abcd"
    for (int at = 0; at < 20; at += 4) check ^= ReadLE32(packet.data() + at);
    EXPECT_EQ(ReadLE32(packet.data() + 26), check);

    // A payload of at most 3 bytes leaves the check word to the header and the key.
    const Bytes shortOne = build({RUP_QUICK_ACK, 0, 0, kToken, 0, 9, 0}, std::string(2, '\0'));
    uint32_t headerOnly = kKey;
    for (int at = 0; at < 20; at += 4) headerOnly ^= ReadLE32(shortOne.data() + at);
    EXPECT_EQ(ReadLE32(shortOne.data() + 22), headerOnly);

    Bytes room(kRUPMaxPacket);
    // Goes to BuildRUPPacket directly, because build() would overwrite the length with the
    // payload's size. 253 is one more than the 252 bytes that the next test sends, and the answer
    // is 0 bytes.
    RUPHeader tooLong{RUP_DATA};
    tooLong.length = 253;
    EXPECT_EQ(BuildRUPPacket(tooLong, room.data(), kKey, room.data()), 0u);
}

TEST(RUPPacket, ParserRefusesWhatDoesNotCheck)
{
    const Bytes good = build({RUP_DATA, 0, 0, kToken, 7, 6, 100}, std::string(252, 'x'));
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t expectedToken;
        RUPParse result;
    };
    auto changed = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    auto tail = [&](size_t drop) { return Bytes(good.begin(), good.end() - long(drop)); };
    // With a second packet behind it, the parser must still answer the size of the first alone,
    // 276 and not 552.
    Bytes twoPackets = good;
    twoPackets.insert(twoPackets.end(), good.begin(), good.end());
    // Expected token 0 accepts whatever token the packet carries. Byte 21 lies in the covered
    // first payload word, and byte 8 is the low byte of the sequence number. Bytes 2 and 3 are the
    // length: a 1 in byte 3 turns 0x00FC into 0x01FC, which is 508. The 23 bytes are one short of
    // a header plus check word.
    const Case cases[] = {
        {"whole", good, kToken, RUPParse::Ok},
        {"followed by another", twoPackets, kToken, RUPParse::Ok},
        {"any token while unknown", good, 0, RUPParse::Ok},
        {"other token", good, kToken + 1, RUPParse::WrongToken},
        {"first payload word changed", changed(21, 'y'), kToken, RUPParse::BadCheck},
        {"sequence number changed", changed(8, 8), kToken, RUPParse::BadCheck},
        {"check word changed", changed(good.size() - 1, good.back() ^ 1), kToken, RUPParse::BadCheck},
        {"cut short", tail(1), kToken, RUPParse::Short},
        {"below a header", Bytes(good.begin(), good.begin() + 23), kToken, RUPParse::Short},
        {"type 0", changed(0, 0), kToken, RUPParse::BadType},
        {"type 14", changed(0, 14), kToken, RUPParse::BadType},
        {"length 253", changed(2, 253), kToken, RUPParse::BadLength},
        {"length over a byte", changed(3, 1), kToken, RUPParse::BadLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RUPHeader header;
        size_t size = 0;
        EXPECT_EQ(ParseRUPPacket(c.bytes.data(), c.bytes.size(), c.expectedToken, kKey, header, size), c.result);
        if (c.result == RUPParse::Ok) {
            EXPECT_EQ(size, good.size());
            EXPECT_EQ(header.sn, 7u);
            EXPECT_EQ(header.time, 100u);
        }
    }
}

TEST(RUPPacket, TheHelloIsSealedWithoutTheKey)
{
    // Built with key 0, yet accepted by a parser that is given kKey. The explicit length 9 keeps
    // the zero bytes, which would otherwise end the string after one byte.
    const Bytes hello = build({RUP_HELLO, 0, 0, kKey, 0, 0, 1024}, std::string("\1\0\0\0\1\3\1\3\xff", 9), 0);
    RUPHeader header;
    size_t size = 0;
    EXPECT_EQ(ParseRUPPacket(hello.data(), hello.size(), 0, kKey, header, size), RUPParse::Ok);
    EXPECT_EQ(header.time, 1024u);
    // A hello-ack is sealed with the key. The expected token is 0 in both calls, so the wrong key
    // alone turns Ok into BadCheck.
    const Bytes keyed = build({RUP_HELLO_ACK, 0, 0, kToken, 0, 0, 0}, std::string(4, '\x10'));
    EXPECT_EQ(ParseRUPPacket(keyed.data(), keyed.size(), 0, kKey, header, size), RUPParse::Ok);
    EXPECT_EQ(ParseRUPPacket(keyed.data(), keyed.size(), 0, kKey + 1, header, size), RUPParse::BadCheck);
}

}  // namespace
}  // namespace ZNet

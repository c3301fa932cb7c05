// The RUP windows: the send ring's order, fullness and acknowledged pops; the receive ring's
// placement by sequence number, duplicates and the scratch slot of control packets.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "network/RUPPacketBuff.h"
#include "network/ZNetLog.h"

namespace ZNet {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kKey = 77;
constexpr uint32_t kToken = 99;

Bytes packet(uint8_t type, uint32_t sn, const std::string& payload = "data") {
    RUPHeader header{type, 0, uint16_t(payload.size()), kToken, sn, 0, 0};
    Bytes out(kRUPMaxPacket);
    out.resize(BuildRUPPacket(header, reinterpret_cast<const uint8_t*>(payload.data()), kKey, out.data()));
    return out;
}

void fill(RUPSlot* slot, uint32_t sn) {
    const Bytes bytes = packet(RUP_DATA, sn);
    std::copy(bytes.begin(), bytes.end(), slot->packet);
    slot->type = RUP_DATA;
}

TEST(RUPPacketBuff, WindowSizesOutsideTheRangeAssert)
{
    std::vector<std::string> asserts;
    SetAssertFunc([&](int, const char* message) { asserts.emplace_back(message); });
    testing::internal::CaptureStdout();
    CRUPPacketSendBuff ring;
    EXPECT_FALSE(ring.Init(0));
    EXPECT_FALSE(ring.Init(65534));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(asserts, (std::vector<std::string>{"CRUPPacketBuff Init fail size=0", "CRUPPacketBuff Init fail size=65534"}));
    uint32_t sn = 0;
    EXPECT_EQ(ring.Push(sn), nullptr);
    EXPECT_TRUE(ring.Init(1));
    EXPECT_TRUE(ring.Init(65533));
    SetAssertFunc({});
}

TEST(RUPPacketBuff, SendRingNumbersInOrderFillsAndFreesUpToTheAcknowledgedNumber)
{
    std::vector<std::string> warnings;
    SetFileLogFunc([&](const char* file, const char* line) { warnings.push_back(std::string(file) + " " + line); });
    CRUPPacketSendBuff ring;
    ring.Init(4);
    EXPECT_EQ(ring.FreeSpace(), 4u * 252);
    for (uint32_t expected = 0; expected < 4; ++expected) {
        uint32_t sn = 99;
        RUPSlot* slot = ring.Push(sn);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(sn, expected);
        fill(slot, sn);
    }
    uint32_t sn = 0;
    EXPECT_EQ(ring.Push(sn), nullptr);
    EXPECT_EQ(ring.FreeSpace(), 0u);
    EXPECT_NE(ring.Find(2), nullptr);
    EXPECT_EQ(ring.Find(4), nullptr);

    EXPECT_EQ(ring.PopAck(1), 2);  // frees 0 and 1
    EXPECT_EQ(ring.Find(1), nullptr);
    EXPECT_EQ(ring.PopAck(0), 0);  // below what was popped
    EXPECT_EQ(ring.PopAck(9), 0);  // beyond what was sent
    EXPECT_EQ(ring.FreeSlots(), 2);
    ASSERT_NE(ring.Push(sn), nullptr);
    EXPECT_EQ(sn, 4u);  // reuses slot 0
    EXPECT_TRUE(warnings.empty());
    // The slot of 4 was never filled: its number does not match.
    EXPECT_EQ(ring.PopAck(4), 0);
    EXPECT_EQ(warnings, (std::vector<std::string>{"znet.txt [WARN ]popackpacket err 4 0"}));
    EXPECT_EQ(ring.PopAck(3), 2);
    EXPECT_EQ(ring.Used(), 1);
    SetFileLogFunc({});
    SetLibraryLogFunc({});
}

TEST(RUPPacketBuff, ReceiveRingPlacesBySequenceNumberAndRefusesDuplicatesAndBadPackets)
{
    CRUPPacketRecvBuff ring;
    ring.Init(8);
    struct Step {
        Bytes bytes;
        RUPPlace result;
    };
    Bytes broken = packet(RUP_DATA, 5);
    broken[20] ^= 1;
    const Step steps[] = {
        {packet(RUP_DATA, 3), RUPPlace::Placed},
        {packet(RUP_DATA, 3), RUPPlace::Duplicate},
        {packet(RUP_DATA, 11), RUPPlace::Duplicate},  // same slot, 11 % 8
        {packet(RUP_PING, 4, std::string(12, '\0')), RUPPlace::Placed},
        {packet(RUP_DATA_ACK, 0, std::string(10, '\0')), RUPPlace::Scratch},
        {packet(RUP_DATA_ACK, 0, std::string(10, '\0')), RUPPlace::Scratch},  // never a duplicate
        {packet(RUP_PATH_PROBE, 3, ""), RUPPlace::Scratch},
        {broken, RUPPlace::Refused},
    };
    for (const Step& step : steps) {
        RUPSlot* slot = nullptr;
        size_t size = 0;
        EXPECT_EQ(ring.Parse(step.bytes.data(), step.bytes.size(), kToken, kKey, slot, size), step.result);
        if (step.result != RUPPlace::Refused) {
            EXPECT_EQ(size, step.bytes.size());
        }
    }
    EXPECT_EQ(ring.At(3)->type, RUP_DATA);
    EXPECT_EQ(ring.At(4)->type, RUP_PING);
    EXPECT_EQ(ring.At(5)->type, 0);  // the broken packet touched nothing
    ring.Release(3);
    RUPSlot* slot = nullptr;
    size_t size = 0;
    const Bytes next = packet(RUP_DATA, 11, "later");
    EXPECT_EQ(ring.Parse(next.data(), next.size(), kToken, kKey, slot, size), RUPPlace::Placed);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(slot->packet + 20), 5), "later");
}

}  // namespace
}  // namespace ZNet

// The RUP packet manager between two peers: the hello's layout, the in-order point across
// reordering, duplicates, the window bound, the data-ack bitmap and what it tells the sender,
// re-hellos kept newest-only, and the round-trip report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/RUPMgr.h"
#include "network/ZNetLog.h"

namespace ZNet {
namespace {

using Lines = std::vector<std::string>;
constexpr uint32_t kClientKey = 0x1234ABCD;
constexpr uint32_t kServerToken = 0x00C0FFEE;

class RUPPeers : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogLevel(LOG_INFO);
        SetLibraryLogFunc([this](const char* channel, const char* line) { lines.push_back(std::string(channel) + " " + line); });
        SetFileLogFunc([this](const char* file, const char* line) { lines.push_back(std::string(file) + " " + line); });
        for (CRUPMgr* mgr : {&client, &server}) {
            ASSERT_TRUE(mgr->Init(1024));
            mgr->SetKey(kClientKey);
            mgr->SetToken(kServerToken);
        }
    }
    void TearDown() override {
        SetLibraryLogFunc({});
        SetFileLogFunc({});
        SetLibraryLogFunc({});
        SetAssertFunc({});
    }
    // Hands a packet to the other side's receive ring and manager.
    RUPRecv deliver(CRUPMgr& to, const uint8_t* bytes, size_t size) {
        RUPSlot* slot = nullptr;
        size_t used = 0;
        const RUPPlace place = to.RecvRing().Parse(bytes, size, kServerToken, kClientKey, slot, used);
        if (place == RUPPlace::Refused) return RUPRecv::Refused;
        if (place == RUPPlace::Duplicate) return RUPRecv::Duplicate;
        return to.RecvPacket(*slot, 5000);
    }
    RUPRecv send(CRUPMgr& from, CRUPMgr& to, uint32_t sn) {
        RUPSlot* slot = from.SendRing().Find(sn);
        return slot ? deliver(to, slot->packet, kRUPMinPacket + slot->packet[2]) : RUPRecv::Refused;
    }
    CRUPMgr client, server;
    Lines lines;
};

TEST_F(RUPPeers, HelloCarriesTheWindowTheClientFlagAndTheOfferedCipherTypes)
{
    CRUPMgr fresh;
    fresh.Init(1024);
    fresh.SetKey(kClientKey);
    const uint8_t offered[] = {1, 3, 0xFF};
    RUPSlot* hello = fresh.AddHelloPacket(1, 1024, true, offered, sizeof offered, 77);
    ASSERT_NE(hello, nullptr);
    const RUPHeader header = ReadRUPHeader(hello->packet);
    EXPECT_EQ(header.type, RUP_HELLO);
    EXPECT_EQ(header.sn, 0u);
    EXPECT_EQ(header.token, kClientKey);
    EXPECT_EQ(header.time, 1024u);
    EXPECT_EQ(header.length, 9u);
    EXPECT_EQ(std::vector<uint8_t>(hello->packet + 20, hello->packet + 29), (std::vector<uint8_t>{1, 0, 0, 0, 1, 3, 1, 3, 0xFF}));
    CRUPPacketRecvBuff ring;
    ring.Init(16);
    RUPSlot* slot = nullptr;
    size_t size = 0;
    EXPECT_EQ(ring.Parse(hello->packet, 33, 0, 0, slot, size), RUPPlace::Placed);  // no key in its check word

    // Only into an empty ring, and the data after it counts from 1.
    std::vector<std::string> asserts;
    SetAssertFunc([&](int, const char* message) { asserts.emplace_back(message); });
    testing::internal::CaptureStdout();
    EXPECT_EQ(fresh.AddHelloPacket(1, 1024, true, offered, 3, 78), nullptr);
    fresh.SetToken(kServerToken);
    EXPECT_EQ(fresh.AddDataPacket(offered, 253, 79), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(asserts, (std::vector<std::string>{"RupPacketMgr AddHelloPacket fail 0 305441741",
                                                 "RupPacketMgr AddDataPacket fail 253 252 12648430"}));
    RUPSlot* data = fresh.AddDataPacket(offered, 3, 80);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ReadRUPHeader(data->packet).sn, 1u);

    CRUPMgr noToken;
    noToken.Init(4);
    EXPECT_EQ(noToken.AddPingPacket(RUP_PING, offered, 1), nullptr);
    EXPECT_EQ(noToken.AddQuickAckPacket(1), nullptr);
}

TEST_F(RUPPeers, InOrderPointFollowsReorderingAndDuplicatesAreRefused)
{
    const std::string payload = "stream bytes";
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(client.AddDataPacket(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), 100), nullptr);
    // sn 0 is unused here (no hello), so data runs 0..5; the stream starts at 1.
    EXPECT_EQ(send(client, server, 3), RUPRecv::Accepted);
    EXPECT_EQ(server.InOrder(), 0u);
    EXPECT_EQ(server.HighestReceived(), 3u);
    EXPECT_EQ(send(client, server, 1), RUPRecv::Accepted);
    EXPECT_EQ(server.InOrder(), 1u);
    EXPECT_EQ(send(client, server, 2), RUPRecv::Accepted);
    EXPECT_EQ(server.InOrder(), 3u);  // over the held 3
    EXPECT_EQ(send(client, server, 2), RUPRecv::Duplicate);  // still held in the ring
    server.RecvRing().Release(2);
    EXPECT_EQ(send(client, server, 2), RUPRecv::Duplicate);  // delivered already
    EXPECT_EQ(server.RecvRing().At(2)->type, 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(RUPPeers, SequenceNumbersBeyondTheWindowAreRefusedWithTheWindowLine)
{
    const uint8_t byte = 1;
    RUPHeader far{RUP_DATA, 0, 1, kServerToken, 1025, 0, 0};
    uint8_t packet[kRUPMaxPacket];
    const size_t size = BuildRUPPacket(far, &byte, kClientKey, packet);
    EXPECT_EQ(deliver(server, packet, size), RUPRecv::Refused);
    EXPECT_EQ(lines, (Lines{"znet.txt [WARN ]CRUPMgr::RecvPacket win error 5 1025 0 1024"}));
    EXPECT_EQ(server.HighestReceived(), 0u);
    EXPECT_EQ(server.RecvRing().At(1025)->type, 0);

    far.sn = 1024;  // the window's last number is fine
    const size_t inside = BuildRUPPacket(far, &byte, kClientKey, packet);
    EXPECT_EQ(deliver(server, packet, inside), RUPRecv::Accepted);

    lines.clear();
    RUPHeader hello{RUP_HELLO_ACK, 0, 4, kServerToken, 3, 0, 0};
    const uint8_t interval[4] = {0x10, 0x27, 0, 0};
    const size_t helloSize = BuildRUPPacket(hello, interval, kClientKey, packet);
    EXPECT_EQ(deliver(client, packet, helloSize), RUPRecv::Refused);
    EXPECT_EQ(lines, (Lines{"znet [ERROR]CRUPMgr::RecvPacket hello error1 2 3"}));
}

TEST_F(RUPPeers, HelloAckCopyAfterTheSessionTookTheFirstLeavesItsSlotFree)
{
    CRUPMgr fresh;
    fresh.Init(1024);
    fresh.SetKey(kClientKey);
    const uint8_t interval[4] = {0x10, 0x27, 0, 0};
    uint8_t packet[kRUPMaxPacket];
    const size_t size = BuildRUPPacket({RUP_HELLO_ACK, 0, 4, kServerToken, 0, 0, 0}, interval, kClientKey, packet);
    EXPECT_EQ(deliver(fresh, packet, size), RUPRecv::Accepted);
    fresh.SetToken(kServerToken);  // what the session does with it
    fresh.RecvRing().Release(0);

    packet[1] = kRUPResent;
    SealRUPPacket(packet, kClientKey);
    EXPECT_EQ(deliver(fresh, packet, size), RUPRecv::Duplicate);
    EXPECT_EQ(fresh.RecvRing().At(0)->type, 0);
    // The packet whose number wraps onto that slot is taken.
    const uint8_t byte = 1;
    const size_t data = BuildRUPPacket({RUP_DATA, 0, 1, kServerToken, 1024, 0, 0}, &byte, kClientKey, packet);
    EXPECT_EQ(deliver(fresh, packet, data), RUPRecv::Accepted);
    EXPECT_EQ(fresh.HighestReceived(), 1024u);
}

TEST_F(RUPPeers, DataAckBitmapMarksHeldPacketsAndTellsTheSender)
{
    const uint8_t byte = 7;
    for (int i = 0; i <= 13; ++i) ASSERT_NE(client.AddDataPacket(&byte, 1, 0), nullptr);
    for (uint32_t sn = 1; sn <= 10; ++sn) ASSERT_EQ(send(client, server, sn), RUPRecv::Accepted);
    ASSERT_EQ(send(client, server, 12), RUPRecv::Accepted);
    ASSERT_EQ(send(client, server, 13), RUPRecv::Accepted);
    server.SetDelivered(8);
    const RUPSingle* ack = server.AddDataAckPacket(900);
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(ack->size, 34u);
    EXPECT_EQ(ReadLE32(ack->bytes + 8), 1u);  // acknowledgements sent
    EXPECT_EQ(ReadLE32(ack->bytes + 20), 8u);
    EXPECT_EQ(ReadLE32(ack->bytes + 24), 10u);
    EXPECT_EQ(ack->bytes[28] | ack->bytes[29] << 8, 0x6);  // 12 and 13

    EXPECT_EQ(deliver(client, ack->bytes, ack->size), RUPRecv::Accepted);
    EXPECT_EQ(client.PeerInOrder(), 10u);
    EXPECT_EQ(client.PeerDelivered(), 8u);
    EXPECT_TRUE(client.TakePeerDeliveredRaised());
    EXPECT_FALSE(client.TakePeerDeliveredRaised());
    EXPECT_EQ(client.SendRing().Find(11)->flags & 1, 0);
    EXPECT_EQ(client.SendRing().Find(12)->flags & 1, 1);
    EXPECT_EQ(client.SendRing().Find(13)->flags & 1, 1);
    EXPECT_EQ(client.SendRing().PopAck(client.PeerDelivered()), 9);  // 0..8

    // A refreshed resend carries the newest in-order number and still checks.
    ASSERT_NE(server.AddDataPacket(&byte, 1, 0), nullptr);  // sn 0 is below the stream
    ASSERT_NE(server.AddDataPacket(&byte, 1, 0), nullptr);
    ASSERT_EQ(send(server, client, 1), RUPRecv::Accepted);
    RUPSlot* resend = client.SendRing().Find(11);
    ASSERT_EQ(ReadRUPHeader(resend->packet).ack, 0u);
    client.Refresh(*resend);
    RUPHeader parsed;
    size_t size = 0;
    EXPECT_EQ(ParseRUPPacket(resend->packet, kRUPMinPacket + 1, kServerToken, kClientKey, parsed, size), RUPParse::Ok);
    EXPECT_EQ(parsed.ack, 1u);
    EXPECT_EQ(ReadRUPHeader(server.AddQuickAckPacket(1)->bytes).ack, 10u);
}

TEST_F(RUPPeers, ReHellosAreKeptNewestOnlyAndCarryTheSessionTheyResume)
{
    const uint8_t byte = 1;
    for (int i = 0; i < 4; ++i) ASSERT_NE(client.AddDataPacket(&byte, 1, 0), nullptr);
    for (uint32_t sn = 1; sn <= 3; ++sn) ASSERT_EQ(send(client, server, sn), RUPRecv::Accepted);

    const RUPSingle* first = server.AddReHelloPacket(400);
    ASSERT_NE(first, nullptr);
    const std::vector<uint8_t> older(first->bytes, first->bytes + first->size);
    const RUPSingle* second = server.AddReHelloPacket(410);
    EXPECT_EQ(ReadRUPHeader(second->bytes).sn, 2u);
    EXPECT_EQ(second->size, 36u);

    ReHelloBody body;
    uint32_t sn = 0;
    EXPECT_EQ(deliver(client, second->bytes, second->size), RUPRecv::Accepted);
    EXPECT_EQ(deliver(client, older.data(), older.size()), RUPRecv::Duplicate);  // older than the stored one
    ASSERT_TRUE(client.TakeReHello(body, sn));
    EXPECT_EQ(sn, 2u);
    EXPECT_EQ(body.key, kClientKey);
    EXPECT_EQ(body.token, kServerToken);
    EXPECT_EQ(body.inOrder, 3u);
    EXPECT_FALSE(client.TakeReHello(body, sn));  // handed out once
    EXPECT_FALSE(client.TakeReHelloAck(body, sn));

    // The answer names the re-hello it answers and is kept apart from re-hellos.
    const RUPSingle* answer = client.AddReHelloAckPacket(420, sn);
    EXPECT_EQ(deliver(server, answer->bytes, answer->size), RUPRecv::Accepted);
    EXPECT_EQ(deliver(server, answer->bytes, answer->size), RUPRecv::Duplicate);
    ASSERT_TRUE(server.TakeReHelloAck(body, sn));
    EXPECT_EQ(sn, 2u);
    EXPECT_FALSE(server.TakeReHello(body, sn));

    // A re-hello too short to name a session is refused.
    RUPHeader bare{RUP_REHELLO, 0, 4, kServerToken, 9, 0, 0};
    uint8_t packet[kRUPMaxPacket];
    const size_t size = BuildRUPPacket(bare, older.data() + 20, kClientKey, packet);
    EXPECT_EQ(deliver(server, packet, size), RUPRecv::Refused);

    // Writing a pending packet frees its slot; an unrelated type leaves it.
    EXPECT_TRUE(client.PendingReHelloAck().inUse);
    client.FreeSingle(RUP_REHELLO);
    EXPECT_TRUE(client.PendingReHelloAck().inUse);
    client.FreeSingle(RUP_REHELLO_ACK);
    EXPECT_FALSE(client.PendingReHelloAck().inUse);
}

TEST_F(RUPPeers, RoundTripReportCarriesTheMeasuredTimeAndNeedsAToken)
{
    const RUPSingle* report = server.AddRttReportPacket(700, 123);
    ASSERT_NE(report, nullptr);
    RUPHeader header;
    size_t size = 0;
    ASSERT_EQ(ParseRUPPacket(report->bytes, report->size, kServerToken, kClientKey, header, size), RUPParse::Ok);
    EXPECT_EQ(size, 26u);
    EXPECT_EQ(header.type, RUP_RTT_REPORT);
    EXPECT_EQ(header.length, 2u);
    EXPECT_EQ(header.sn, 0u);
    EXPECT_EQ(header.ack, 123u);
    EXPECT_EQ(deliver(client, report->bytes, report->size), RUPRecv::ForSession);

    CRUPMgr noToken;
    noToken.Init(4);
    EXPECT_EQ(noToken.AddRttReportPacket(1, 5), nullptr);
    EXPECT_EQ(noToken.AddReHelloPacket(1), nullptr);
    EXPECT_EQ(noToken.AddReHelloAckPacket(1, 1), nullptr);
}

}  // namespace
}  // namespace ZNet

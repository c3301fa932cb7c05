// The ZNet socket layer: error texts, addresses from text, paths and their round-trip
// estimates, the session byte buffer and the poller without sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "network/RUPBuffer.h"
#include "network/RUPSocketMgr.h"
#include "network/ZNetConfig.h"
#include "network/ZNetLog.h"

namespace ZNet {
namespace {

class ZNetSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLibraryLogFunc([this](const char*, const char* line) { lines.push_back(line); });
        SetFileLogFunc([this](const char* file, const char* line) { lines.push_back(std::string(file) + ":" + line); });
        InitDefaultConfig();
        ResetDefaultConfig();
        SetLogLevel(LOG_INFO);
        lines.clear();
    }
    void TearDown() override {
        SetLibraryLogFunc(nullptr);
        SetFileLogFunc(nullptr);
    }
    std::vector<std::string> lines;
};

struct NoHandle : CPollHandle {
    void OnEvent(int, unsigned) override {}
};

TEST_F(ZNetSocketTest, ErrorTextsRenderCodeFirst) {
    const std::vector<std::pair<int, std::string>> table = {
        {0, "(0) "},
        {SocketCodeOf(ECONNRESET), "(10054) connection reset"},
        {SocketCodeOf(EPIPE), "(10054) connection reset"},
        {SocketCodeOf(EAGAIN), "(10035) socket marked as non-blocking and SO_LINGER set not 0"},
        {SocketCodeOf(EINPROGRESS), "(10035) socket marked as non-blocking and SO_LINGER set not 0"},
        {SocketCodeOf(ECONNREFUSED), "(10061) connection refused"},
        {SocketCodeOf(ETIMEDOUT), "(10060) connection timed out"},
        {SocketCodeOf(ENETUNREACH), "(10065) host unreachable"},
        {11001, "(11001) Authoritive: Host not found"},
        {SocketCodeOf(EROFS), "(30) Error Code 30"},
    };
    for (const auto& [code, text] : table) EXPECT_EQ(SocketErrorText(code), text);
}

TEST_F(ZNetSocketTest, AddressesAreNumericWithTheZoneCutOff) {
    sockaddr_storage address{};
    ASSERT_TRUE(AddressFromText("fe80::1%2", 7000, address));
    EXPECT_EQ(address.ss_family, AF_INET6);
    EXPECT_EQ(AddressText(address), "fe80::1");
    EXPECT_EQ(AddressPort(address), 7000);
    ASSERT_TRUE(AddressFromText("10.1.2.3", 80, address));
    EXPECT_EQ(AddressText(address), "10.1.2.3");
    EXPECT_EQ(AddressLength(address), socklen_t(sizeof(sockaddr_in)));
    EXPECT_FALSE(AddressFromText("game.example.com", 9000, address));
    EXPECT_EQ(address.ss_family, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "znet.txt:[ERROR]addr err: game.example.com:9000");
}

TEST_F(ZNetSocketTest, PathsRefuseAProxyForIpv6AndStopAtThree) {
    CPoll poll;
    NoHandle handle;
    CRUPSocketMgr sockets(poll, handle, handle, true);
    sockaddr_storage v6{}, v4{}, proxy{}, none{};
    AddressFromText("::1", 5000, v6);
    AddressFromText("127.0.0.1", 5000, v4);
    AddressFromText("127.0.0.1", 1080, proxy);
    AddressFromText("0.0.0.0", 0, none);
    EXPECT_FALSE(sockets.AddSocketInfo(true, v6, proxy));
    EXPECT_EQ(lines.back(), "[ERROR]AddSocketInfo failed, proxy only support ipv4 server, server:::1(5000)");
    EXPECT_TRUE(sockets.AddSocketInfo(true, v4, proxy));
    EXPECT_EQ(lines.back(), "[INFO ]AddSocketInfo 1 127.0.0.1(5000) 127.0.0.1(1080)");
    EXPECT_TRUE(sockets.Path(0).hasProxy);
    EXPECT_TRUE(sockets.AddSocketInfo(false, v6, none));
    EXPECT_FALSE(sockets.Path(1).hasProxy);
    EXPECT_TRUE(sockets.AddSocketInfo(false, v4, none));
    EXPECT_FALSE(sockets.AddSocketInfo(false, v4, none));
    EXPECT_EQ(sockets.PathCount(), 3);
    // No path has a socket yet.
    EXPECT_EQ(sockets.Active(), nullptr);
}

TEST_F(ZNetSocketTest, RoundTripEstimateFollowsItsSamples) {
    CPoll poll;
    NoHandle handle;
    CRUPSocketMgr sockets(poll, handle, handle, true);
    sockaddr_storage server{}, none{};
    AddressFromText("127.0.0.1", 5000, server);
    AddressFromText("0.0.0.0", 0, none);
    ASSERT_TRUE(sockets.AddSocketInfo(false, server, none));  // its first sample is 100
    const RUPPath& path = sockets.Path(0);
    EXPECT_EQ(path.srtt, 100);
    EXPECT_EQ(path.rttvar, 50);
    EXPECT_EQ(path.rto, 200);
    sockets.RttSample(0, 300);
    EXPECT_EQ(path.srtt, 125);
    EXPECT_EQ(path.rttvar, 88);
    EXPECT_EQ(path.rto, 301);
    // Steady small samples: the spread falls below 52 and 50 stands in for it; the time-out
    // stays within 50 and 6000.
    for (int i = 0; i < 60; ++i) sockets.RttSample(0, 2);
    EXPECT_EQ(path.rto, path.srtt + 50);
    for (int i = 0; i < 10; ++i) sockets.RttSample(0, 4000000);
    EXPECT_EQ(path.rto, 6000);
}

TEST_F(ZNetSocketTest, BufferCopiesAcrossBlocksAndRefusesShortReads) {
    CRUPBuffer buffer(16);
    std::string text;
    for (int i = 0; i < 50; ++i) text += char('a' + i % 26);
    buffer.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(buffer.BlockCount(), 4);
    EXPECT_EQ(buffer.Unread(), 50u);
    uint8_t out[64] = {};
    EXPECT_EQ(buffer.PopLen(out, 51), 0);
    EXPECT_EQ(buffer.PopLen(out, 0), 0);
    EXPECT_EQ(buffer.Unread(), 50u);
    ASSERT_EQ(buffer.PopLen(out, 20), 20);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 20), text.substr(0, 20));
    ASSERT_EQ(buffer.PopLen(out, 30), 30);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 30), text.substr(20));
    EXPECT_EQ(buffer.Unread(), 0u);
    EXPECT_EQ(buffer.TotalWritten(), 50u);
    EXPECT_EQ(buffer.TotalRead(), 50u);
    EXPECT_EQ(buffer.MaxUnread(), 50u);
    // The first block handed out whole, then back to the cache.
    buffer.Write(reinterpret_cast<const uint8_t*>("0123456789"), 10);
    CRUPBuffer::Block* block = buffer.PopUse();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block->data() + block->read), block->unread()), "0123456789");
    buffer.FreeUse(block);
    EXPECT_EQ(buffer.PopUse(), nullptr);
}

TEST_F(ZNetSocketTest, PollWithoutSocketsSleepsTheWait) {
    CPoll poll;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(poll.Wait(5), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
    EXPECT_FALSE(poll.Del(42));
    EXPECT_EQ(lines.back(), "[ERROR]CPoll::Del failed, 42 not exist");
}

}  // namespace
}  // namespace ZNet

// Socket states seen from a script client on Linux, and the table of malformed input from the
// peer: each closes the connection with its reason, never a crash or a stall.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "NetScriptTest.h"
#include "network/NetClock.h"

namespace engine::net::testing {
namespace {

using SocketStateTest = NetScriptTest;

// A loopback port nobody listens on.
int closedPort() {
    // The port in the zeroed address is 0, so bind lets the kernel pick a free one and getsockname
    // tells which. Once the socket is closed, a connect to that port is refused.
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(sock, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(sock);
    return ntohs(address.sin_port);
}

TEST_F(SocketStateTest, RefusedPortReportsConnectFailNeverSuccess)
{
    run("c = Client()\nc.ConnectAsync('127.0.0.1', " + std::to_string(closedPort()) + ", 5, on_connect)");
    ASSERT_TRUE(pollUntil("len(connected) == 1"));
    // 111 is ECONNREFUSED on Linux, read from the socket after the asynchronous connect has ended.
    EXPECT_EQ(evalText("repr(connected)"), "[(0, 'getsocketopt error code111')]");
    EXPECT_EQ(evalText("c.IsConnected()"), "False");
    EXPECT_EQ(evalText("repr(c.events[:1])"), "['connect fail']");
    // Connect failures go to the callback's text, not to GetLastErrInfo.
    EXPECT_EQ(evalText("c.GetLastErrInfo()"), "none");
    // Disconnect() clears the failed state, so the next poll has no event to report.
    run("c.Disconnect()\nc.events = []\nc.ProcessServerCmd()");
    EXPECT_EQ(evalText("repr(c.events)"), "[]");
}

TEST_F(SocketStateTest, AsyncConnectResolvesOffTheGameThreadAndCallsBackOnce)
{
    GamePeer peer(true);
    run("c = Client()\nc.ConnectAsync('localhost' if False else '::1', " + std::to_string(peer.port()) + ", 5, on_connect)");
    // Asked before the first poll: ConnectAsync() has returned while the attempt is still open.
    EXPECT_EQ(evalText("c.GetIsConnecting()"), "True");
    ASSERT_TRUE(pollUntil("len(connected) == 1"));
    EXPECT_EQ(evalText("repr(connected)"), "[(1, 'connect success')]");
    ASSERT_TRUE(peer.accept());
    peer.sendRaw(classicFrame("\x01" "v6"));
    ASSERT_TRUE(pollUntil("len(c.got) == 1"));
    EXPECT_EQ(evalText("repr(c.got)"), "[(1, b'v6')]");
    // One more poll and one more scheduler tick give a second callback its chance, and the count
    // must stay 1.
    pollOnce();
    getGameScheduler()->update(0.0f);
    EXPECT_EQ(evalLong("len(connected)"), 1);
}

TEST_F(SocketStateTest, SilentHostTimesOutByTheClock)
{
    uint64_t now = 1000000;
    // The clock reads now by reference, so the step of 5001 ms passes the 5-second limit at once
    // and without a real wait.
    setNetClock([&now] { return now; });
    GamePeer peer;
    run("c = Client()\nc.ConnectAsync('127.0.0.1', " + std::to_string(peer.port()) + ", 5, on_connect)");
    now += 5001;
    ASSERT_TRUE(pollUntil("len(connected) == 1"));
    // The clock refers to a local variable, so it is taken out before the test ends.
    setNetClock(nullptr);
    EXPECT_EQ(evalText("repr(connected)"), "[(0, 'connect timeout')]");
    EXPECT_EQ(evalText("repr(c.events[:1])"), "['connect fail']");
    // A progress line: the engine log only.
    ASSERT_FALSE(logged_.empty());
    EXPECT_EQ(logged_.back(), "connect timeout");
    EXPECT_EQ(std::find(printed_.begin(), printed_.end(), "connect timeout\n"), printed_.end());
}

TEST_F(SocketStateTest, ClosingPeerGivesStateFiveAndReadZero)
{
    GamePeer peer;
    connect(peer);
    EXPECT_EQ(evalText("c.GetLastErrInfo()"), "none");
    // Frames already received are delivered before OnError.
    peer.sendRaw(classicFrame("\x05" "last"));
    peer.closeClient();
    ASSERT_TRUE(pollUntil("'error' in c.events"));
    EXPECT_EQ(evalText("repr(c.got)"), "[(5, b'last')]");
    // Reading the error also clears it, which is why the same call answers none right after.
    EXPECT_EQ(evalText("c.GetLastErrInfo()"), "Read:0");
    EXPECT_EQ(evalText("c.GetLastErrInfo()"), "none");
    const std::string closed = "CSocket::Read-->net disconnect error, server 127.0.0.1:" + std::to_string(peer.port()) +
                               " closed the connection";
    EXPECT_NE(std::find(errors_.begin(), errors_.end(), closed), errors_.end());
    // State 5 is reported on every poll until the script disconnects.
    run("c.ProcessServerCmd()");
    // One error came from the polling above and one from this extra call.
    EXPECT_EQ(evalLong("c.events.count('error')"), 2);
}

TEST_F(SocketStateTest, DisconnectFlushesWhatIsQueuedFirst)
{
    GamePeer peer;
    connect(peer);
    // PacketSend() and Disconnect() only queue their work. IsSent() is still False until
    // ProcessServerCmd() writes the packet and then closes.
    run("c.PacketPrepare(3)\nc.PacketAddS('bye', 3)\nc.PacketSend()\nc.Disconnect()");
    EXPECT_EQ(evalText("c.IsSent()"), "False");
    run("c.ProcessServerCmd()");
    // The 04 equals the four bytes behind it, "bye" and its zero byte. The literal is split
    // because b is a hex digit and would be read as part of the escape.
    EXPECT_EQ(peer.receive(6), std::string("\x03\x04" "bye\0", 6));
    EXPECT_EQ(peer.receiveAll(300), "");  // then the connection ends
    EXPECT_EQ(evalText("(c.IsConnected(), c.IsSent())"), "(False, True)");
}

TEST_F(SocketStateTest, MalformedFramesCloseWithTheirReason)
{
    struct Case {
        const char* name;
        bool seeded;
        int lengthBytes;
        std::string bytes;
        const char* lastError;
    };
    // A length byte FF announces a longer little-endian length of 2 or 3 bytes. FF 01 00 10 gives
    // 0x100001, which is 1048577 and one over 1 MiB, and FF 00 B0 0A gives 0x0AB000, which is
    // 700416. Code 900 cannot be in an LZW dictionary after a single literal.
    const std::vector<Case> cases = {
        {"length 0", false, 2, std::string(1, '\0'), "frame length 0"},
        {"unseeded body over 1 MiB", false, 3, std::string("\xFF\x01\x00\x10", 4) + std::string(4000, 'x'),
         "frame longer than the receive ring"},
        {"frame longer than the ring", false, 3, std::string("\xFF\x00\xB0\x0A", 4), "frame longer than the receive ring"},
        {"escaped length 0", false, 2, std::string("\xFF\x00\x00", 3), "frame length 0"},
        {"bad LZW code", true, 2, classicFrame(LzwEncoder::packCodes({'a', 900})), "decompress error"},
        {"empty seeded body", true, 2, classicFrame(std::string(1, '\x01')), "decompress error"},
    };
    for (const Case& c : cases) {
        // Each case gets its own peer and client, because the case before ended with a closed
        // connection.
        GamePeer peer;
        connect(peer);
        // Script version 1 selects the 3-byte form of the long length and version 0 the 2-byte
        // form.
        run("c.SetScriptVersion(" + std::to_string(c.lengthBytes == 3 ? 1 : 0) + ")");
        // Both sides need the same seed, or the error would come from the cipher and not from the
        // bytes under test.
        if (c.seeded) {
            run("c.SetSeed(77)");
            peer.seed(77);
        }
        peer.sendRaw(peer.encipher(c.bytes));
        ASSERT_TRUE(pollUntil("'error' in c.events")) << c.name;
        EXPECT_EQ(evalText("c.GetLastErrInfo()"), c.lastError) << c.name;
        EXPECT_EQ(evalText("repr(c.got)"), "[]") << c.name;
        EXPECT_EQ(evalText("c.IsConnected()"), "False") << c.name;
        run("del c");
    }
}

}  // namespace
}  // namespace engine::net::testing

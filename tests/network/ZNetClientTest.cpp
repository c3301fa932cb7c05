// The ZNet client against the test server over real loopback sockets: connect over TCP and
// UDP, the seed handshake, frames both ways through the cipher and both compressions, the
// refusals of the frame reader, and the close reasons on the injectable clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "ZNetPeer.h"
#include "ZNetRelays.h"
#include "ZNetTestKey.h"
#include "network/NetClock.h"
#include "network/RUPPacket.h"
#include "network/RUPSession.h"
#include "network/ZNetClient.h"
#include "network/ZNetConfig.h"
#include "network/ZNetKey.h"
#include "network/ZNetLog.h"
#include "network/ZNetScheme.h"
#include "tests/support/StepUntil.h"

namespace ZNet {
namespace {

using testing::ZNetPeer;

// Stands in for the script object: the state and the received packets.
struct Sink : ConnectionSink {
    // 0 means no result yet, 1 connected, -1 failed before it was connected, and -2 lost after it
    // had been connected.
    int state = 0;
    std::vector<std::string> packets;
    void OnConnected() override { state = 1; }
    void OnRecv(const uint8_t* data, size_t length) override {
        packets.emplace_back(reinterpret_cast<const char*>(data), length);
    }
    void OnDisconnected() override { state = state == 1 ? -2 : -1; }
};

// Holds one client, the sink it reports to and the log lines of the library. The tests move the
// client forward through stepUntil() and then read the sink, the lines and the peer.
class ZNetClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Captured before anything logs, so no line reaches the default writer's files.
        SetLibraryLogFunc([this](const char*, const char* line) { lines.push_back(line); });
        // File lines are stored as the file name, a colon and the line, so a search can ask for
        // both at once.
        SetFileLogFunc([this](const char* file, const char* line) { fileLines.push_back(std::string(file) + ":" + line); });
        Init();
        ResetDefaultConfig();
        // The close reasons are read from info lines, which a higher level would hold back.
        SetLogLevel(LOG_INFO);
    }
    void TearDown() override {
        // The client goes first: it may still log or read the clock while it is destroyed, and the
        // log functions point into this fixture.
        client.reset();
        engine::net::setNetClock(nullptr);
        SetLibraryLogFunc(nullptr);
        SetFileLogFunc(nullptr);
    }

    void connect(ZNetPeer& peer, bool tcp) {
        client = std::make_unique<CCSConnectClient>(&sink);
        // 0 says that the attempt has begun. Its outcome reaches the sink later, during Process().
        ASSERT_EQ(client->Connect(peer.host(), peer.port(), tcp), 0);
    }
    bool stepUntil(const std::function<bool()>& done) {
        // The client makes progress inside Process(), so each wait has to call it. The 20 seconds
        // are real time, even where a test moves the clock.
        return engine::testing::stepUntil([&] { client->Process(0); }, done, std::chrono::seconds(20));
    }
    bool logged(const std::string& text) const {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    bool fileLogged(const std::string& text) const {
        for (const std::string& line : fileLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // Takes the number at the end of the first close line that names a session, or -1 when there
    // is none. Because the first one wins, a test that closes several sessions clears the lines in
    // between.
    int transportCloseReason() const {
        for (const std::string& line : lines)
            if (line.find(" close ") != std::string::npos && line.find("Session") != std::string::npos)
                return std::stoi(line.substr(line.rfind(' ') + 1));
        return -1;
    }

    // Declared before the client, so that it is destroyed after the client that holds its address.
    Sink sink;
    std::unique_ptr<CCSConnectClient> client;
    std::vector<std::string> lines, fileLines;
};

// One way to connect: the transport, and the cipher and compression types that the peer's seed
// announces.
struct Road {
    bool tcp;
    uint8_t cipher;
    uint8_t compress;
};

class ZNetRoadTest : public ZNetClientTest, public ::testing::WithParamInterface<Road> {};

TEST_P(ZNetRoadTest, HandshakeThenFramesBothWays) {
    const Road road = GetParam();
    ZNetPeer::Options options;
    options.tcp = road.tcp;
    options.cipher = road.cipher;
    options.compress = road.compress;
    options.seed = 0xC0FFEE42u;
    ZNetPeer peer(options);
    connect(peer, road.tcp);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
    // The client offers the same three bytes on each road. The choice is the server's and comes
    // with the seed.
    EXPECT_EQ(peer.offered(), std::string("\x01\x03\xFF", 3));

    // The seed reply is the first ciphered frame; the peer deciphers it with counter 1.
    ASSERT_TRUE(stepUntil([&] { return peer.frameCount() >= 1; }));
    const std::vector<testing::PeerFrame> seedReply = peer.frames();
    ASSERT_EQ(seedReply[0].type, 2);
    // The 25 bytes are 4 for the answer to the seed and 21 that stay zero without a proxy. The
    // proxy test below finds its answer in the first 8 of those.
    ASSERT_EQ(seedReply[0].body.size(), 25u);
    EXPECT_EQ(ReadLE32(reinterpret_cast<const uint8_t*>(seedReply[0].body.data())), Scheme::ReplyOf(0xC0FFEE42u));
    EXPECT_EQ(seedReply[0].body.substr(4), std::string(21, '\0'));

    const std::string big(3000, 'q');
    // The second body has 3004 bytes and cannot fit in one packet of at most 252 payload bytes, so
    // it has to be split and joined again.
    const std::vector<std::string> sent = {std::string("\x07hello", 6), big + "tail"};
    for (const std::string& packet : sent)
        ASSERT_EQ(client->Send(reinterpret_cast<const uint8_t*>(packet.data()), int(packet.size())), 0);
    // The seed reply is frame 0, so the two bodies arrive as frames 1 and 2.
    ASSERT_TRUE(stepUntil([&] { return peer.frameCount() >= 3; }));
    const std::vector<testing::PeerFrame> frames = peer.frames();
    EXPECT_EQ(frames[1].type, 1);
    EXPECT_EQ(frames[1].body, sent[0]);
    EXPECT_EQ(frames[2].body, sent[1]);

    // Frames from the server: compressed by the seed's type, enciphered, and a repeated text
    // so the second frame leans on the dictionary the first one built.
    const std::vector<std::string> replies = {"\x09" "abcabcabcabc", "\x0A" "abcabcabcabcxyz", std::string(5000, 'r')};
    for (const std::string& reply : replies) peer.sendFrame(1, reply);
    // The packets are compared as one list, so their order and number count as well as their
    // bytes. The 5000 equal bytes again need more than one packet unless compression shrinks them.
    ASSERT_TRUE(stepUntil([&] { return sink.packets.size() >= replies.size(); }));
    EXPECT_EQ(sink.packets, replies);
}

// Not the full product: cipher types 0, 1 and 3 and compression types 0, 1 and 2 each occur at
// least once, over six roads of which three are UDP.
INSTANTIATE_TEST_SUITE_P(Roads, ZNetRoadTest,
                         ::testing::Values(Road{true, 1, 0}, Road{true, 3, 1}, Road{true, 0, 2}, Road{false, 1, 0},
                                           Road{false, 3, 2}, Road{false, 1, 1}));

// The wrapped seed: magic, seed, compression and cipher type under the key's private exponent.
std::string wrappedSeed(uint32_t seed, uint8_t compress, uint8_t cipher) {
    // 14 bytes: two magic words at 0 and 4, the seed at 8, the compression type at 12 and the
    // cipher type at 13.
    std::string plain(14, '\0');
    auto* p = reinterpret_cast<uint8_t*>(plain.data());
    WriteLE32(p, Scheme::kMagic0);
    WriteLE32(p + 4, Scheme::kMagic1);
    WriteLE32(p + 8, seed);
    p[12] = compress;
    p[13] = cipher;
    return testing::wrapBlocks(testing::testKey(), {plain});
}

TEST_F(ZNetClientTest, WrappedSeedConnectsWithTheClientKeyAndFailsWithout) {
    ZNetPeer::Options options;
    // The options repeat what the wrapped seed says. The peer works from the options and the
    // client from the unwrapped seed, so the two must agree for the frames to be readable.
    options.seed = 0x0BADF00Du;
    options.cipher = 3;
    options.compress = 2;
    options.wrapped = wrappedSeed(options.seed, 2, 3);
    options.tcp = false;
    {
        // The key is set before connecting, since the client needs it as soon as the seed comes
        // in.
        ASSERT_TRUE(SetClientKey(testing::testKey().text.c_str()));
        ZNetPeer peer(options);
        connect(peer, false);
        ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
        ASSERT_TRUE(stepUntil([&] { return peer.frameCount() >= 1; }));
        EXPECT_EQ(ReadLE32(reinterpret_cast<const uint8_t*>(peer.frames()[0].body.data())), Scheme::ReplyOf(0x0BADF00Du));
        peer.sendFrame(1, "\x01wrapped road");
        ASSERT_TRUE(stepUntil([&] { return !sink.packets.empty(); }));
        EXPECT_EQ(sink.packets[0], "\x01wrapped road");
    }
    ClearClientKey();
    // The state is still 1 from the first half. Left so, a failure would be reported as -2, a lost
    // connection, instead of -1.
    sink = Sink{};
    options.tcp = true;
    ZNetPeer peer(options);
    connect(peer, true);
    ASSERT_TRUE(stepUntil([&] { return sink.state == -1; }));
    EXPECT_TRUE(fileLogged("znet.txt:[ERROR]failed to decode server seed"));
    // Without a decoded seed the client has nothing to answer, so not even the seed reply goes
    // out.
    EXPECT_EQ(peer.frameCount(), 0u);
}

TEST_F(ZNetClientTest, SendBeforeTheSeedIsRefused) {
    ZNetPeer::Options options;
    options.noSeed = true;
    ZNetPeer peer(options);
    connect(peer, true);
    // OnConnected comes with the seed, which this peer withholds, so the wait looks at the
    // transport itself. That makes the refusal below a matter of the missing seed and not of an
    // unfinished connect.
    ASSERT_TRUE(stepUntil([&] { return client->Client().FindSession(client->SessionId()) &&
                                       static_cast<CClientSessionV1*>(client->Client().FindSession(client->SessionId()))
                                           ->Transport()
                                           ->Started(); }));
    const uint8_t body[] = {1, 2, 3};
    EXPECT_EQ(client->Send(body, 3), -2);
    EXPECT_STREQ(GetLastError(), "Session has not yet started, check connection stat before send data");
    // The refused body must not be kept back for later or sent in the clear.
    EXPECT_EQ(peer.streamBytes(), 0u);
}

// Bytes of the stream after a plain seed (cipher type 1), as the peer would send them.
struct Refusal {
    // Becomes the last part of the test's name, so it has to be made of letters and digits.
    const char* name;
    int32_t length;
    uint8_t type;
    const char* line;
};

class ZNetRefusalTest : public ZNetClientTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ZNetRefusalTest, ClosesTheSession) {
    const Refusal refusal = GetParam();
    ZNetPeer peer(ZNetPeer::Options{});
    connect(peer, true);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
    // A frame header is the length in 4 little-endian bytes and then the type. The 16 bytes behind
    // it give the reader a body to look at, but the header alone must lead to the refusal.
    std::string header(5, '\0');
    WriteLE32(reinterpret_cast<uint8_t*>(header.data()), uint32_t(refusal.length));
    header[4] = char(refusal.type);
    peer.sendStream(header + std::string(16, 'x'));
    // The seed has been taken by now, so the end is reported as a lost connection, -2.
    ASSERT_TRUE(stepUntil([&] { return sink.state == -2; }));
    EXPECT_TRUE(logged(refusal.line)) << refusal.line;
    EXPECT_TRUE(sink.packets.empty());
}

// Type 2 is what the client uses for its own seed reply, and it is refused when it comes from the
// server. 1258292 is the first whole number above 1.2 * 1048576. The -1 travels as FF FF FF FF and
// is read back as a signed number.
INSTANTIATE_TEST_SUITE_P(Frames, ZNetRefusalTest,
                         ::testing::Values(Refusal{"ServerType2", 4, 2, "recv msgtype err: 2"},
                                           Refusal{"TooLarge", 1258292, 1, "recv package too large: 1258292"},
                                           Refusal{"Negative", -1, 1, "recv packet datalen err -1"},
                                           Refusal{"Type9", 4, 9, "recv msgtype err: 9"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZNetClientTest, TypeThreeFrameIsDecipheredAndDropped) {
    ZNetPeer peer(ZNetPeer::Options{});
    connect(peer, true);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
    peer.sendFrame(3, "skip me");
    // Sent after the skipped frame, so its arrival also proves that the reader found the next
    // frame's start.
    peer.sendFrame(1, "\x05kept");
    ASSERT_TRUE(stepUntil([&] { return !sink.packets.empty(); }));
    // The dropped frame still took counter 1, so the kept one deciphers with 2.
    EXPECT_EQ(sink.packets, std::vector<std::string>{"\x05kept"});
    EXPECT_EQ(sink.state, 1);
}

TEST_F(ZNetClientTest, ResetPeerClosesWithSocketErrorAndOnlyTheTrace) {
    ZNetPeer peer(ZNetPeer::Options{});
    connect(peer, true);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
    // Drops the lines of the connect, so that the check for [ERROR] at the end covers the reset
    // alone.
    lines.clear();
    peer.reset();
    ASSERT_TRUE(stepUntil([&] { return sink.state == -2; }));
    EXPECT_EQ(transportCloseReason(), CLOSE_SOCKET_ERROR);
    EXPECT_TRUE(fileLogged("debug/znet_debug.txt:[INFO ]Session"));
    // 10054 is the Windows Sockets number for a connection reset by the peer, logged here on any
    // platform.
    EXPECT_TRUE(fileLogged("SocketAbnormal 10054"));
    for (const std::string& line : lines) EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
}

TEST_F(ZNetClientTest, ServerCloseIsReportedOnTheNextProcess) {
    ZNetPeer peer(ZNetPeer::Options{});
    connect(peer, true);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
    peer.close();
    ASSERT_TRUE(stepUntil([&] { return sink.state == -2; }));
    // An orderly close is logged with 0, where the reset in the test before gives 10054.
    EXPECT_TRUE(fileLogged("SocketAbnormal 0"));

}

TEST_F(ZNetClientTest, DisconnectRemovesWithoutAReport) {
    ZNetPeer peer(ZNetPeer::Options{});
    connect(peer, true);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
    client->Disconnect();
    // Further rounds give a late report the chance to appear.
    for (int i = 0; i < 5; ++i) client->Process(0);
    EXPECT_EQ(sink.state, 1);  // no OnDisconnected: the script object sets its own state
    // The session id is still known to the client object, but the session behind it is gone.
    EXPECT_EQ(client->Client().FindSession(client->SessionId()), nullptr);
}

// The timers run on the injectable clock; the sockets stay real.
class ZNetTimerTest : public ZNetClientTest {
protected:
    // The clock is set after the base class is ready. The base TearDown() removes it again, so
    // this class needs none of its own.
    void SetUp() override {
        ZNetClientTest::SetUp();
        engine::net::setNetClock([this] { return now.load(); });
    }
    std::atomic<uint64_t> now{1000000};
};

TEST_F(ZNetTimerTest, UnansweredHelloClosesWithReasonFive) {
    ZNetPeer::Options options;
    options.tcp = false;
    options.answerHello = false;
    ZNetPeer peer(options);
    connect(peer, false);
    ASSERT_TRUE(stepUntil([&] { return peer.frameCount() == 0; }));
    // The limit is 5 seconds: at 4999 ms the state must still be 0, and 2 ms more bring it to
    // 5001. The result is -1 because the session never got as far as connected.
    now += 4999;
    client->Process(0);
    EXPECT_EQ(sink.state, 0);
    now += 2;
    ASSERT_TRUE(stepUntil([&] { return sink.state == -1; }));
    EXPECT_EQ(transportCloseReason(), CLOSE_HELLO_TIMEOUT);
}

TEST_F(ZNetTimerTest, SilentServerClosesIdle) {
    ZNetPeer::Options options;
    options.tcp = false;
    ZNetPeer peer(options);
    connect(peer, false);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
    // From here on the peer is silent while its socket stays open, so the client can notice only
    // by the time that passes.
    peer.mute();
    // 20-second strides keep the loop from counting as stalled.
    for (int i = 0; i < 8 && sink.state == 1; ++i) {
        // Up to 8 strides make 160 seconds. Each stays below the 30001 ms that count as a stall in
        // the next test, which would close with another reason. The loop ends early once the
        // session has closed.
        now += 20000;
        client->Process(0);
    }
    ASSERT_TRUE(stepUntil([&] { return sink.state == -2; }));
    EXPECT_EQ(transportCloseReason(), CLOSE_IDLE);
}

TEST_F(ZNetTimerTest, StalledLoopClosesWithReasonFourteen) {
    ZNetPeer peer(ZNetPeer::Options{});
    connect(peer, true);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
    // One jump between two calls of Process() looks like a loop that stood still for over 30
    // seconds.
    now += 30001;
    ASSERT_TRUE(stepUntil([&] { return sink.state == -2; }));
    EXPECT_EQ(transportCloseReason(), CLOSE_STALL);
}

// A few megabytes each way through a relay that drops, duplicates and reorders datagrams.
TEST_F(ZNetClientTest, LossyRelayDeliversMegabytesIntactAndInOrder) {
    ZNetPeer::Options options;
    options.tcp = false;
    ZNetPeer peer(options);
    testing::UdpRelay relay(peer.port(), {});
    client = std::make_unique<CCSConnectClient>(&sink);
    // The client is pointed at the relay's port, and the relay passes the datagrams on to the
    // peer.
    ASSERT_EQ(client->Connect("127.0.0.1", relay.port(), false), 0);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));

    // The numbered chunks differ from each other, so a piece that is missing, doubled or out of
    // place changes the joined text.
    std::string upload;
    for (int i = 0; upload.size() < 2u << 20; ++i) upload += "chunk " + std::to_string(i) + " of the upload;";
    const size_t piece = 50000;
    for (size_t at = 0; at < upload.size(); at += piece) {
        const std::string body = upload.substr(at, piece);
        ASSERT_EQ(client->Send(reinterpret_cast<const uint8_t*>(body.data()), int(body.size())), 0);
    }
    std::string download;
    for (int i = 0; download.size() < 1u << 20; ++i) download += "line " + std::to_string(i) + " from the server\n";
    for (size_t at = 0; at < download.size(); at += piece) peer.sendFrame(1, download.substr(at, piece), false);

    // The number of pieces rounded up, plus one for the seed reply: a little over 2097152 bytes
    // gives 42 pieces and so 43 frames.
    const size_t frames = (upload.size() + piece - 1) / piece + 1;
    // Resends over a lossy road take longer than the usual 20 seconds allow. The packet count
    // times 50000 reaches the download's size only with the last, shorter piece: 20 packets make
    // 1000000, too few for 1 MiB, and 21 make 1050000.
    ASSERT_TRUE(engine::testing::stepUntil([&] { client->Process(0); },
                                           [&] { return peer.frameCount() >= frames && sink.packets.size() * piece >= download.size(); },
                                           std::chrono::seconds(150)))
        << peer.frameCount() << " frames, " << sink.packets.size() << " packets, state " << sink.state;
    // Only type 1 frames carry the upload, so the seed reply is left out.
    std::string got;
    for (const testing::PeerFrame& frame : peer.frames())
        if (frame.type == 1) got += frame.body;
    // Compared as a plain bool, so a failure prints the two sizes and not megabytes of text.
    EXPECT_TRUE(got == upload) << got.size() << " of " << upload.size();
    std::string received;
    for (const std::string& packet : sink.packets) received += packet;
    EXPECT_TRUE(received == download) << received.size() << " of " << download.size();
    // These show that the relay really lost datagrams and that the client really resent some.
    // Without them the test could pass on a clean road.
    EXPECT_GT(relay.dropped(), 100u);
    EXPECT_GT(peer.resendsSeen(), 0u);
    EXPECT_TRUE(fileLogged("debug/znet_debug.txt:[INFO ]Session"));
    EXPECT_TRUE(fileLogged(" timeout resend "));
    EXPECT_EQ(sink.state, 1);
}

// The server resends its hello-ack when the client's first word is slow; that copy comes in
// after the client took the original. The download past the first window's worth of packets,
// whose numbers wrap onto the hello-ack's ring slot, still arrives whole.
TEST_F(ZNetClientTest, LateHelloAckCopyLeavesTheDownloadFlowing) {
    ZNetPeer::Options options;
    options.tcp = false;
    ZNetPeer peer(options);
    // Loss, copies and reordering are switched off, so the repeated first datagram is the one
    // disturbance.
    testing::UdpRelay relay(peer.port(), {.dropPercent = 0, .duplicatePercent = 0, .reorderPercent = 0,
                                          .repeatFirstToClient = true});
    client = std::make_unique<CCSConnectClient>(&sink);
    ASSERT_EQ(client->Connect("127.0.0.1", relay.port(), false), 0);
    // Waiting for the seed reply as well makes sure that the handshake is over before the download
    // begins.
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1 && peer.frameCount() >= 1; }));

    std::string download;
    // The payload of 1536 full packets, one and a half times 1024, so the packet numbers are sure
    // to wrap around the ring.
    for (int i = 0; download.size() < 3u * 1024 * kRUPMaxPayload / 2; ++i)
        download += "line " + std::to_string(i) + " from the server\n";
    const size_t piece = 50000;
    for (size_t at = 0; at < download.size(); at += piece) peer.sendFrame(1, download.substr(at, piece), false);
    // Here the sink's packets are counted, which do not include a seed reply, so nothing is added
    // to the rounded-up number.
    const size_t frames = (download.size() + piece - 1) / piece;
    EXPECT_TRUE(stepUntil([&] { return sink.packets.size() >= frames; })) << sink.packets.size() << " of " << frames;
    std::string received;
    for (const std::string& packet : sink.packets) received += packet;
    EXPECT_TRUE(received == download) << received.size() << " of " << download.size();
    EXPECT_EQ(sink.state, 1);
}

TEST_F(ZNetClientTest, ProxyAnswerTravelsInTheSeedReply) {
    ZNetPeer peer(ZNetPeer::Options{});
    testing::ZnProxy proxy(testing::ZnProxy::Mode::Answer);
    client = std::make_unique<CCSConnectClient>(&sink);
    // The proxy has to be set before Connect(), which decides whom to call first.
    client->SetProxy("127.0.0.1", proxy.port());
    ASSERT_EQ(client->Connect("127.0.0.1", peer.port(), true), 0);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1 && peer.frameCount() >= 1; }));
    // The proxy is told the address of the real server, while the client's own connection goes to
    // the proxy.
    EXPECT_EQ(proxy.requested(), "127.0.0.1:" + std::to_string(peer.port()));
    // The proxy's 8 bytes stand at 4 to 11, behind the answer to the seed, and the remaining 13 of
    // the 25 stay zero.
    EXPECT_EQ(peer.frames()[0].body.substr(4, 8), testing::ZnProxy::kAnswer);
    EXPECT_EQ(peer.frames()[0].body.substr(12), std::string(13, '\0'));
    peer.sendFrame(1, "\x03via proxy");
    ASSERT_TRUE(stepUntil([&] { return !sink.packets.empty(); }));
    EXPECT_EQ(sink.packets[0], "\x03via proxy");
}

TEST_F(ZNetClientTest, ProxyThatAnswersSevenBytesFailsThePath) {
    ZNetPeer peer(ZNetPeer::Options{});
    testing::ZnProxy proxy(testing::ZnProxy::Mode::Short);
    client = std::make_unique<CCSConnectClient>(&sink);
    client->SetProxy("127.0.0.1", proxy.port());
    ASSERT_EQ(client->Connect("127.0.0.1", peer.port(), true), 0);
    // The state is -1, since the path fails before any session is up.
    ASSERT_TRUE(stepUntil([&] { return sink.state == -1; }));
    EXPECT_TRUE(logged("[ERROR]recv proxy ret 127.0.0.1(" + std::to_string(proxy.port()) + ") incorrect"));
    // The client gives up before its first word to the server, so no hello may have passed through
    // the proxy.
    EXPECT_FALSE(peer.helloSeen());
}

TEST_F(ZNetTimerTest, SilentProxyTimesOutWithoutFreezingTheLoop) {
    ZNetPeer peer(ZNetPeer::Options{});
    testing::ZnProxy proxy(testing::ZnProxy::Mode::Silent);
    client = std::make_unique<CCSConnectClient>(&sink);
    client->SetProxy("127.0.0.1", proxy.port());
    ASSERT_EQ(client->Connect("127.0.0.1", peer.port(), true), 0);
    // Once the proxy has the request, the client is waiting for the answer, which is the state
    // under test.
    ASSERT_TRUE(stepUntil([&] { return !proxy.requested().empty(); }));
    // Process keeps returning while the proxy says nothing.
    for (int i = 0; i < 20; ++i) client->Process(0);
    // The clock has not moved during these rounds, so the attempt is still open.
    EXPECT_EQ(sink.state, 0);
    now += 5001;
    // 5001 ms take it past the 5-second limit. The 10060 in the line is the Windows Sockets number
    // for a timed-out connection.
    ASSERT_TRUE(stepUntil([&] { return sink.state == -1; }));
    EXPECT_TRUE(logged("[ERROR]recv proxy ret 127.0.0.1(" + std::to_string(proxy.port()) +
                       ") failed with error code:(10060) connection timed out"));
}

TEST_F(ZNetClientTest, UndecodableTcpStreamClosesWithReasonThirteen) {
    ZNetPeer peer(ZNetPeer::Options{});
    connect(peer, true);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
    // 300 bytes are more than the longest packet, 20 + 252 + 4 = 276, so they cannot pass for a
    // packet whose rest is still to come. The first byte, 127, is no packet type either.
    peer.sendTransport(std::string(300, '\x7F'));
    ASSERT_TRUE(stepUntil([&] { return sink.state == -2; }));
    EXPECT_EQ(transportCloseReason(), CLOSE_UNDECODABLE);
    EXPECT_TRUE(logged("failed to recognize rup packet, remain data len 300"));
}

TEST_F(ZNetClientTest, SendRefusesEmptyAndOversizedBodies) {
    ZNetPeer peer(ZNetPeer::Options{});
    connect(peer, true);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
    // One byte more than 1 MiB. The last Send() below uses the same buffer for exactly 1048576
    // bytes, the longest body that is taken.
    const std::vector<uint8_t> big(1048577, 1);
    for (int length : {0, -5, 1048577}) {
        // Emptied in each round, so that the message read below comes from this Send() and not
        // from the one before.
        SetLastError("%s", "");
        EXPECT_EQ(client->Send(big.data(), length), -4) << length;
        EXPECT_STREQ(GetLastError(), "Failed to encode sending data");
    }
    EXPECT_EQ(client->Send(big.data(), 1048576), 0);
    // The seed reply is the first frame and the big body the second. The refused bodies must not
    // show up in between.
    ASSERT_TRUE(stepUntil([&] { return peer.frameCount() >= 2; }));
    EXPECT_EQ(peer.frames()[1].body.size(), 1048576u);
}

TEST_F(ZNetClientTest, RttListHasAtMostThreeAndPathsWithoutSocketsGiveSixThousand) {
    CNetClient network;
    CRUPSession* session = network.CreateSession();
    sockaddr_storage server{}, none{};
    AddressFromText("127.0.0.1", 9, server);
    AddressFromText("0.0.0.0", 0, none);
    // Three paths are added, but only the one at index 1 gets a socket. It shows 100 with nothing
    // measured yet, and the two without a socket show 6000.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(session->Sockets().AddSocketInfo(false, server, none));
    ASSERT_TRUE(session->Sockets().CreateSocket(1));
    int values[10] = {};
    ASSERT_EQ(session->GetRttList(values, 10), 3);
    EXPECT_EQ(std::vector<int>(values, values + 3), (std::vector<int>{6000, 100, 6000}));
    // The caller's room is a limit too: with space for 2 values just 2 are written.
    EXPECT_EQ(session->GetRttList(values, 2), 2);
}

// What the server side sends outside the stream: its measured round trip, and a re-hello,
// which a client refuses by closing.
TEST_F(ZNetClientTest, RoundTripReportFeedsTheTcpPathAndAReHelloClosesTheClient) {
    ZNetPeer peer(ZNetPeer::Options{});
    connect(peer, true);
    ASSERT_TRUE(stepUntil([&] { return sink.state == 1; }));
    CRUPSession* session = static_cast<CClientSessionV1*>(client->Client().FindSession(client->SessionId()))->Transport();
    ASSERT_NE(session, nullptr);
    // Builds the server's packets by hand. It takes the key and token of the live session, because
    // the client's parser would refuse them otherwise.
    CRUPMgr server;
    ASSERT_TRUE(server.Init(4));
    server.SetKey(session->Mgr()->Key());
    server.SetToken(session->Mgr()->Token());
    const RUPSingle* report = server.AddRttReportPacket(1, 123);
    peer.sendTransport(std::string(reinterpret_cast<const char*>(report->bytes), report->size));
    int rtt[3] = {};
    // The connection has one path, so the list has one entry, and that entry is the reported 123.
    ASSERT_TRUE(stepUntil([&] { return client->GetRttList(rtt, 3) == 1 && rtt[0] == 123; }));

    const RUPSingle* reHello = server.AddReHelloPacket(2);
    peer.sendTransport(std::string(reinterpret_cast<const char*>(reHello->bytes), reHello->size));
    // The client had been connected, so the close it makes itself is reported as -2 as well.
    ASSERT_TRUE(stepUntil([&] { return sink.state == -2; }));
    EXPECT_EQ(transportCloseReason(), CLOSE_REHELLO);
    EXPECT_TRUE(logged("recv hello repeat"));
}

// The accepting side resumes the session a re-hello names only when its key and token match.
TEST_F(ZNetClientTest, AcceptingSideAnswersAReHelloOnlyForTheSessionItNames) {
    constexpr uint32_t kKey = 0x0BADF00D;
    struct Case {
        bool knownToken;
        uint32_t key;
        const char* line;  // empty: answered
    };
    // In turn: a token that names no session, the right token with a wrong key, and both right.
    // The second line depends on ids known only at run time and is put together below.
    for (const Case& c : {Case{false, kKey, "recv rehello fail3 "}, Case{true, kKey + 1, ""}, Case{true, kKey, ""}}) {
        CNetWork network(ROLE_ACCEPT);
        CRUPSession* resumed = network.CreateSession();
        CRUPSession* fresh = network.CreateSession();
        ASSERT_TRUE(resumed->Start(64) && fresh->Start(64));
        resumed->Mgr()->SetKey(kKey);
        // A re-hello names a session by its token, which is the session's id.
        resumed->Mgr()->SetToken(resumed->Id());
        // The new session shares the sender's key, so the packet itself can be read. A refusal
        // then comes from comparing that key with the one of the session it names.
        fresh->Mgr()->SetKey(c.key);

        CRUPMgr sender;
        ASSERT_TRUE(sender.Init(4));
        sender.SetKey(c.key);
        sender.SetToken(c.knownToken ? resumed->Id() : resumed->Id() + 7);
        const RUPSingle* reHello = sender.AddReHelloPacket(5);
        RUPSlot* slot = nullptr;
        size_t used = 0;
        // Expected token 0 lets the packet in although it carries the token of another session. It
        // lands in the scratch slot and not in the ring.
        ASSERT_EQ(fresh->Mgr()->RecvRing().Parse(reHello->bytes, reHello->size, 0, c.key, slot, used), RUPPlace::Scratch);
        ASSERT_EQ(fresh->Mgr()->RecvPacket(*slot, 10), RUPRecv::Accepted);
        // The close reason is taken from the first matching line, so lines of the sessions of an
        // earlier case must be gone.
        lines.clear();
        fresh->ProcessRecv();

        const bool wrongKey = c.knownToken && c.key != kKey;
        // For the wrong key the line shows 195948557!=195948558, and behind it the same id twice,
        // because the token did match.
        const std::string refusal =
            wrongKey ? "recv rehello fail2 " + std::to_string(kKey) + "!=" + std::to_string(c.key) + " " +
                           std::to_string(int(resumed->Id())) + "!=" + std::to_string(int(resumed->Id()))
                     : c.line;
        if (refusal.empty()) {
            EXPECT_FALSE(fresh->Ended());
            // The answer is queued on the session that is resumed, not on the one that received
            // the re-hello.
            ASSERT_TRUE(resumed->Mgr()->PendingReHelloAck().inUse);  // no socket here, so still pending
            const uint8_t* answer = resumed->Mgr()->PendingReHelloAck().bytes;
            EXPECT_EQ(ReadRUPHeader(answer).type, RUP_REHELLO_ACK);
            EXPECT_EQ(ReadRUPHeader(answer).sn, 1u);
        } else {
            // A refusal ends the new session and leaves the named one without an answer to send.
            EXPECT_TRUE(fresh->Ended());
            EXPECT_EQ(transportCloseReason(), CLOSE_REHELLO_FAIL);
            EXPECT_TRUE(logged(refusal)) << refusal;
            EXPECT_FALSE(resumed->Mgr()->PendingReHelloAck().inUse);
        }
    }
}

}  // namespace
}  // namespace ZNet

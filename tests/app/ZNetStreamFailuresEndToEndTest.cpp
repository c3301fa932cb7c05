// C_znet sessions of a game against a server in the test that misbehaves: a refused connect,
// a broken stream, bytes that are no transport packet and a flood past the packet window each
// end the session at once with one line on the error output naming the server and what was
// wrong (bin/znet.txt keeping its own lines), and a script that reads slowly holds the server
// back instead of queueing all it sends.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/NetworkScripts.h"
#include "tests/network/ZNetPeer.h"

namespace apptest {
namespace {

using ZNet::testing::ZNetPeer;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A frame of the game: its command byte and body.
std::string packet(uint8_t command, const std::string& body) { return std::string(1, char(command)) + body; }

std::string le32(uint32_t value) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = char(value >> (8 * i));
    return s;
}

// The game connects, sends command 7 once connected, and writes every state IsConnected()
// turns to and every packet it reads (command and text) as events, answering each with
// command 10, until the state is negative or 20 s passed.
std::string connectingGame(int port, const std::string& extra = "") {
    return "PORT = " + std::to_string(port) + R"(
import C_znet, time
s = C_znet.CZNetSocket()
state = [None]
deadline = [time.time() + 20]
def Start():
    s.ConnectTcp('127.0.0.1', PORT)
def Loop(t):
    s.Process()
    now = s.IsConnected()
    if now != state[0]:
        state[0] = now
        event('state %d' % now)
        if now == 1:
            s.PacketPrepare(7)
            s.PackString('hello', 8)
            s.PacketSend()
    command = s.RecvPacket()
    while command >= 0:
        event('command %d: %s' % (command, s.UnpackString(0)))
        s.PacketPrepare(10)
        s.PacketSend()
        command = s.RecvPacket()
    if time.time() > deadline[0]:
        event('deadline passed')
        return 1
    return 1 if s.IsConnected() < 0 else 0
)" + extra;
}

// Runs the game; step(peer) is called every 20 ms while it runs.
RunResult runAgainst(GameRoot& root, const std::function<void()>& step) {
    root.separateStreams();
    const RunResult result = root.run({}, {}, 120, [&] {
        step();
        return false;
    });
    EXPECT_FALSE(result.timedOut) << result.stderrText;
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
    return result;
}

struct GarbageCase {
    const char* name;
    std::string bytes;  // 48 of them
    const char* why;
    bool inStream = false;  // inside data packets, where the frames go, instead of beside them
    const char* logged = "failed to recognize rup packet";  // by the library, at level ERROR
};

void PrintTo(const GarbageCase& c, std::ostream* os) { *os << c.name; }

std::string padded(std::string head) {
    head.resize(48, '\x5A');
    return head;
}

class ZNetGarbage : public ::testing::TestWithParam<GarbageCase> {};

// The server answers command 7, then sends 48 bytes that are no transport packet (or no frame),
// then a good packet that must not be delivered.
TEST_P(ZNetGarbage, EndsTheSessionAsABrokenStreamWithOneLineNamingTheServer) {
    ZNetPeer peer(ZNetPeer::Options{});
    GameRoot root;
    root.writeGame(connectingGame(peer.port(), R"(
LOGGED = ')" + std::string(GetParam().logged) + R"('
def logged(name, line):
    if LOGGED in line:
        event('log %s: %s%s' % (name, line[:7], LOGGED))
C_znet.SetLogFunc(logged)
)"));
    int stage = 0;
    const RunResult result = runAgainst(root, [&] {
        if (stage == 0 && peer.frameCount() >= 2) {
            peer.sendFrame(1, packet(8, "answer"));
            stage = 1;
        } else if (stage == 1 && peer.frameCount() >= 3) {  // the script read the answer
            GetParam().inStream ? peer.sendStream(GetParam().bytes) : peer.sendTransport(GetParam().bytes);
            peer.sendFrame(1, packet(9, "after the garbage"));
            stage = 2;
        }
    });
    const std::string server = "127.0.0.1:" + std::to_string(peer.port());
    EXPECT_EQ(root.events(), (std::vector<std::string>{"state 0", "state 1", "command 8: answer",
                                                       "log znet.txt: [ERROR]" + std::string(GetParam().logged),
                                                       "state -2"}))
        << result.stderrText;
    EXPECT_EQ(linesContaining(result.stderrText, "C_znet"),
              std::vector<std::string>{"ERROR: C_znet connection to " + server + " ended: " + GetParam().why})
        << result.stderrText;
    EXPECT_TRUE(peer.clientClosed());
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ZNetGarbage,
    ::testing::Values(
        GarbageCase{"HeaderPastTheFraming", padded(std::string("\x05\x00\x09\x0A", 4)),
                    "bytes that are no transport packet: a header claiming 2569 payload bytes (at most 252)"},
        GarbageCase{"UnknownType", padded(std::string("\x4D\x00\x0A\x00", 4)),
                    "bytes that are no transport packet: type 77 (packets are of types 1 to 13)"},
        // A data packet's header with the session's token, and bytes that make no check word.
        GarbageCase{"RandomBytes",
                    padded(std::string("\x05\x00\x14\x00", 4) + le32(0x5EC0DE11u) +
                           "\x93\xD1\x2C\x77\xE0\x1B\x4A\x88\x0F\x6E\xB5\x39\xC2\x57\x14\xFD"),
                    "bytes that are no transport packet: a packet of type 5 and 20 payload bytes whose check word "
                    "does not match"},
        GarbageCase{"FrameOfUnknownType", padded(le32(43) + "\x07"), "a frame of type 7 (frames are of types 1 to 3)", true,
                    "recv msgtype err: 7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZNetFailureLines, ARefusedConnectIsNamedOnTheErrorOutputAndEndsAtTheProcessThatMetIt) {
    GameRoot root;
    // The round-trip tick and the hello's time-out, which once noticed the lost path, come
    // only after 30 s and 20 s here.
    root.writeGame(std::string(kClosedPortScript) + R"(
import C_znet, time
C_znet.SetConfig(C_znet.INTERVAL_SES_RTT, 30000)
C_znet.SetConfig(C_znet.TIMEOUT_SES_HELLO, 20000)
s = C_znet.CZNetSocket()
start = [0]
def Start():
    s.ConnectTcp('127.0.0.1', CLOSED_PORT)
    event('port %d, before Process %d' % (CLOSED_PORT, s.IsConnected()))
    start[0] = time.time()
def Loop(t):
    s.Process()
    if s.IsConnected() == -1:
        event('state -1')
        return 1
    if time.time() > start[0] + 15:
        event('deadline passed')
        return 1
    return 0
)");
    const RunResult result = runAgainst(root, [] {});
    const std::vector<std::string> events = root.events();
    ASSERT_EQ(events.size(), 2u) << result.stderrText;
    const std::string port = events[0].substr(5, events[0].find(',') - 5);
    EXPECT_EQ(events, (std::vector<std::string>{"port " + port + ", before Process 0", "state -1"}));
    EXPECT_EQ(linesContaining(result.stderrText, "C_znet"),
              std::vector<std::string>{"ERROR: C_znet connect to 127.0.0.1:" + port + " failed: Connection refused"})
        << result.stderrText;
    EXPECT_EQ(occurrencesOf(readText(std::filesystem::path(root.path()) / "bin" / "znet.txt"),
                            "tcp connect handle failed with error code:(10061) connection refused"),
              1u);
}

struct BreakCase {
    const char* name;
    bool reset;
    const char* why;
    const char* trace;  // in bin/debug/znet_debug.txt
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class ZNetBrokenStream : public ::testing::TestWithParam<BreakCase> {};

TEST_P(ZNetBrokenStream, IsNamedOnTheErrorOutputWithTheSystemsReason) {
    ZNetPeer peer(ZNetPeer::Options{});
    GameRoot root;
    root.writeGame(connectingGame(peer.port()));
    bool broken = false;
    const RunResult result = runAgainst(root, [&] {
        if (!broken && peer.frameCount() >= 2) {
            GetParam().reset ? peer.reset() : peer.close();
            broken = true;
        }
    });
    EXPECT_EQ(root.events(), (std::vector<std::string>{"state 0", "state 1", "state -2"})) << result.stderrText;
    EXPECT_EQ(linesContaining(result.stderrText, "C_znet"),
              std::vector<std::string>{"ERROR: C_znet connection to 127.0.0.1:" + std::to_string(peer.port()) +
                                       " ended: " + GetParam().why})
        << result.stderrText;
    const std::string trace = readText(std::filesystem::path(root.path()) / "bin" / "debug" / "znet_debug.txt");
    EXPECT_EQ(occurrencesOf(trace, GetParam().trace), 1u) << trace << "\nexit code " << result.exitCode << ", output:\n"
                                                           << result.stdoutText;
}

INSTANTIATE_TEST_SUITE_P(Ends, ZNetBrokenStream,
                         ::testing::Values(BreakCase{"Reset", true, "Connection reset by peer", "SocketAbnormal 10054"},
                                           BreakCase{"Close", false, "the server closed the connection",
                                                     "SocketAbnormal 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The game's packets carry their number, so the script can tell that those it got came in order.
std::string numberedGame(int port, const std::string& readRule) {
    return "PORT = " + std::to_string(port) + R"(
import C_znet, os, time
s = C_znet.CZNetSocket()
state = [None]
got = [0]
disorder = []
deadline = [time.time() + 60]
def Start():
    s.ConnectTcp('127.0.0.1', PORT)
def read_all():
    command = s.RecvPacket()
    while command >= 0:
        number = s.UnpackInt(4)
        if number != got[0]:
            disorder.append((got[0], number))
        got[0] += 1
        command = s.RecvPacket()
def Loop(t):
    s.Process()
    now = s.IsConnected()
    if now != state[0]:
        state[0] = now
        event('state %d' % now)
        if now == 1:
            s.PacketPrepare(7)
            s.PacketSend()
)" + readRule + R"(
    if time.time() > deadline[0]:
        event('deadline passed')
        return 1
    return 0
)";
}

TEST(ZNetFailureLines, AServerOverrunningThePacketWindowEndsTheSessionAndIsLoggedOnce) {
    ZNetPeer::Options options;
    options.ignoreWindow = true;
    ZNetPeer peer(options);
    GameRoot root;
    root.writeGame(numberedGame(peer.port(), R"(
    read_all()
    if s.IsConnected() == -2:
        event('ended, in order: %s, fewer than sent: %s' % (not disorder, got[0] < 12000))
        return 1)"));
    bool flooded = false;
    const RunResult result = runAgainst(root, [&] {
        if (!flooded && peer.frameCount() >= 2) {
            // 12,000 packets of 256 bytes at once, where the window holds 1,024.
            for (uint32_t i = 0; i < 12000; ++i) peer.sendFrame(1, packet(8, le32(i) + std::string(251, 'z')));
            flooded = true;
        }
    });
    EXPECT_EQ(root.events(), (std::vector<std::string>{"state 0", "state 1", "ended, in order: True, fewer than sent: True"}))
        << result.stderrText;
    const std::vector<std::string> lines = linesContaining(result.stderrText, "C_znet");
    ASSERT_EQ(lines.size(), 1u) << result.stderrText;
    EXPECT_EQ(lines[0].rfind("ERROR: C_znet connection to 127.0.0.1:" + std::to_string(peer.port()) + " ended: packet ", 0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find(" came past the 1024-packet window (packets up to "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" were taken; a server sends at most 1024 past the last one the client acknowledged)"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(occurrencesOf(readText(std::filesystem::path(root.path()) / "bin" / "znet.txt"), "win error"), 1u);
    EXPECT_TRUE(peer.clientClosed());
}

struct HoldCase {
    const char* name;
    uint32_t count;
    size_t size;  // of each packet, its command byte included
    int waiting;  // what the script finds waiting once the server is held back
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class ZNetReceiveQueue : public ::testing::TestWithParam<HoldCase> {};

// The script reads nothing until the server has been held back (what it sent stays the same
// for 3 s), then finds the queue's limit waiting, and then every packet in order.
TEST_P(ZNetReceiveQueue, HoldsTheServerBackAtItsLimit) {
    const HoldCase& c = GetParam();
    ZNetPeer peer(ZNetPeer::Options{});
    GameRoot root;
    root.writeGame(numberedGame(peer.port(), R"(
    if not os.path.exists('../drain'):
        return 0
    if got[0] == 0:
        read_all()
        event('waiting %d' % got[0])
    read_all()
    if got[0] == )" + std::to_string(c.count) + R"(:
        event('all %d, in order: %s' % (got[0], not disorder))
        return 1)"));
    int stage = 0;
    uint64_t sent = 0, sentAtDrain = 0;
    auto steadySince = std::chrono::steady_clock::now();
    const RunResult result = runAgainst(root, [&] {
        if (stage == 0 && peer.frameCount() >= 2) {
            for (uint32_t i = 0; i < c.count; ++i) peer.sendFrame(1, packet(8, le32(i) + std::string(c.size - 5, 'q')));
            steadySince = std::chrono::steady_clock::now();
            stage = 1;
        } else if (stage == 1) {
            const uint64_t now = peer.streamSent();
            if (now != sent) steadySince = std::chrono::steady_clock::now();
            sent = now;
            if (peer.streamQueued() == 0 || std::chrono::steady_clock::now() - steadySince > std::chrono::seconds(3)) {
                sentAtDrain = sent;
                std::ofstream(std::filesystem::path(root.path()) / "drain") << "now\n";
                stage = 2;
            }
        }
    });
    EXPECT_EQ(root.events(), (std::vector<std::string>{"state 0", "state 1", "waiting " + std::to_string(c.waiting),
                                                       "all " + std::to_string(c.count) + ", in order: True"}))
        << result.stderrText;
    // Held back: of about 4 MB the server had sent at most the queue's limit, the transport's
    // window and the socket buffers.
    const uint64_t total = uint64_t(c.count) * (c.size + 5);
    EXPECT_LT(sentAtDrain, total / 3) << sentAtDrain << " of " << total;
}

INSTANTIATE_TEST_SUITE_P(Limits, ZNetReceiveQueue,
                         ::testing::Values(HoldCase{"Packets", 40000, 100, 1024}, HoldCase{"Bytes", 1000, 4000, 263}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest

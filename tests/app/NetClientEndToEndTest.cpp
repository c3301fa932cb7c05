// C_net.CNetClient from a game's scripts against peers the script starts on the loopback
// interface: a refused connect names the server and the system's reason beside the callback's
// text, and a packet sent before any connection is answered, cut and dropped as the guide says.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/NetworkScripts.h"

namespace apptest {
namespace {

TEST(NetClientEndToEnd, ARefusedConnectKeepsItsCallbackTextAndNamesTheServerAndTheReason) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kClosedPortScript + R"(
import C_net
class Client(C_net.CNetClient):
    def OnConnectFail(self):
        pass
answers = []
def connected(ok, text):
    answers.append((ok, text))
    event('port %d: %d %s' % (CLOSED_PORT, ok, text))
client = Client()
def Start():
    client.ConnectAsync('127.0.0.1', CLOSED_PORT, 5, connected)
def Loop(seconds):
    client.ProcessServerCmd()
    return 1 if answers else 0
)");
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);
    const std::vector<std::string> events = root.events();
    ASSERT_EQ(events.size(), 1u) << result.stderrText;
    const std::string port = events[0].substr(5, events[0].find(':') - 5);
    EXPECT_EQ(events[0], "port " + port + ": 0 getsocketopt error code111");
    // The callback's text is a progress line of the engine log, not an error line.
    EXPECT_EQ(occurrencesOf(result.stderrText, "getsocketopt error code111"), 0u) << result.stderrText;
    EXPECT_EQ(occurrencesOf(result.stdoutText, "getsocketopt error code111"), 0u) << result.stdoutText;
    EXPECT_EQ(linesContaining(result.engineLog, "getsocketopt error code111"),
              std::vector<std::string>{"getsocketopt error code111"})
        << result.engineLog;
    EXPECT_EQ(occurrencesOf(result.stderrText, "ERROR: connect to 127.0.0.1:" + port + " failed: Connection refused\n"), 1u)
        << result.stderrText;
}

// A frame whose length byte is 0 drops the connection with one line that names the server it
// came from, as a refused connect does; the script's error callback and GetLastErrInfo keep
// their reason.
TEST(NetClientEndToEnd, ARefusedFrameNamesTheServerItCameFrom) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import C_net, socket
listener = socket.create_server(('127.0.0.1', 0))
PORT = listener.getsockname()[1]
link = []
class Client(C_net.CNetClient):
    def OnError(self):
        event('error: %s' % self.GetLastErrInfo())
        link.append('done')
client = Client()
def connected(ok, text):
    event('connected %d %s' % (ok, text))
    peer, _ = listener.accept()
    peer.sendall(b'\x00')
    link.append(peer)
def Start():
    event('server port %d' % PORT)
    client.ConnectAsync('127.0.0.1', PORT, 5, connected)
def Loop(seconds):
    client.ProcessServerCmd()
    return 1 if 'done' in link else 0
)");
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);
    const std::vector<std::string> events = root.events();
    ASSERT_FALSE(events.empty()) << result.stderrText;
    const std::string port = events[0].substr(std::string("server port ").size());
    EXPECT_EQ(events, (std::vector<std::string>{"server port " + port, "connected 1 connect success",
                                                "error: frame length 0"}))
        << result.stderrText;
    EXPECT_EQ(linesContaining(result.stderrText, "frame"),
              (std::vector<std::string>{"ERROR: classic frame from 127.0.0.1:" + port +
                                        " refused: frame length 0 (length 0)"}))
        << result.stderrText;
}

// A 1,000-byte packet on a client that never connected: 252 bytes queued (the cut packet), the
// warning twice, the second with the command and the script line, and nothing of it reaches the
// server the client connects to afterwards (the connect empties the queue); the packets sent
// while the connect runs and once connected arrive, in that order.
TEST(NetClientEndToEnd, APacketSentBeforeAnyConnectionIsQueuedCutAndDroppedByTheConnect) {
    GameRoot root;
    const std::string script = std::string("import init\n") + kEventHelper + R"(
import C_net, socket
listener = socket.create_server(('127.0.0.1', 0))
listener.setblocking(False)
link, received = [None], [b'']
client = C_net.CNetClient()
def connected(ok, text):
    event('connected %d %s' % (ok, text))
    client.PacketPrepare(8)
    client.PacketAddS('hi', 2)
    event('queued %d' % client.PacketSend())
def Start():
    client.PacketPrepare(7)
    client.PacketAddBinaryS(b'x' * 1000, 1000)
    event('before a connection %d connected %d' % (client.PacketSend(), client.IsConnected()))
    client.ConnectAsync('127.0.0.1', listener.getsockname()[1], 5, connected)
    client.PacketPrepare(9)
    client.PacketAddS('ok', 2)
    event('while connecting %d' % client.PacketSend())
def Loop(seconds):
    client.ProcessServerCmd()
    try:
        if link[0] is None:
            link[0], _ = listener.accept()
            link[0].setblocking(False)
        received[0] += link[0].recv(4096)
    except BlockingIOError:
        pass
    if len(received[0]) < 10:
        return 0
    event('server got %s' % received[0].hex(' '))
    return 1
)";
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"before a connection 252 connected 0", "while connecting 5",
                                                       "connected 1 connect success", "queued 5",
                                                       "server got 09 03 6f 6b 00 08 03 68 69 00"}))
        << result.stderrText;
    const std::string warning = "[W] ERROR !!!Packet for sent has exceed 250 byptes! you should know that!!!";
    const std::string call = "event('before a connection %d connected %d' % (client.PacketSend(), client.IsConnected()))";
    EXPECT_EQ(occurrencesOf(result.stdoutText, warning + " \n"), 1u) << result.stdoutText;
    const std::string stackLine = warning + " cmd:7, py stack:\n: Recent Traceback:  File \"" + root.path() +
                                  "/bin/../Data/main.py\", line " + std::to_string(scriptLineOf(script, call)) +
                                  ", in Start\n    " + call + "\n";
    EXPECT_EQ(occurrencesOf(result.stderrText, stackLine), 1u) << stackLine << "\nin\n" << result.stderrText;
    EXPECT_EQ(occurrencesOf(result.stderrText, warning), 1u) << result.stderrText;
}

}  // namespace
}  // namespace apptest

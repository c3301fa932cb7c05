// The lines C_net's failures print, read off a game's run: each names the server it concerns,
// none keeps a placeholder, and the connect's progress is in the engine log only.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/NetworkScripts.h"

namespace apptest {
namespace {

// A host that does not resolve: the resolver's line names the server with the reason the
// connect's line gives, and the callback keeps its text.
TEST(NetClientLinesEndToEnd, AnUnresolvedHostIsNamedInTheResolverLine) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import C_net
answers = []
client = C_net.CNetClient()
def connected(ok, text):
    answers.append(ok)
    event('%d %s' % (ok, text))
def Start():
    client.ConnectAsync('no-such-host.invalid', 7000, 5, connected)
def Loop(seconds):
    client.ProcessServerCmd()
    return 1 if answers else 0
)");
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);
    const std::vector<std::string> events = root.events();
    ASSERT_EQ(events.size(), 1u) << result.stderrText;
    const std::string reason = events[0].substr(2);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(linesContaining(result.stderrText, "getaddrinfo"),
              std::vector<std::string>{"ERROR: getaddrinfo : no-such-host.invalid:7000:(" + reason + ")"})
        << result.stderrText;
    EXPECT_EQ(linesContaining(result.stderrText, "connect to"),
              std::vector<std::string>{"ERROR: connect to no-such-host.invalid:7000 failed: " + reason})
        << result.stderrText;
    EXPECT_EQ(result.stderrText.find("%s"), std::string::npos) << result.stderrText;
}

// A server that resets the connection, one that closes it, and a packet sent into a reset: the
// error output names the server and the reason, GetLastErrInfo answers Read:104, Read:0 and
// Send:104, and the connect's progress lines are
// in the engine log but neither on the terminal nor on the error output.
TEST(NetClientLinesEndToEnd, AResetAndACloseNameTheServerAndProgressStaysInTheLog) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import C_net, socket, struct
class Client(C_net.CNetClient):
    def OnError(self):
        if not self.ended:
            event('%s %s' % (self.label, self.GetLastErrInfo()))
            self.ended = True
clients = []
def start(label, reset, send=False):
    listener = socket.create_server(('127.0.0.1', 0))
    client = Client()
    client.label, client.ended = label, False
    def connected(ok, text):
        peer, _ = listener.accept()
        if reset:
            peer.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))
        peer.close()
        if send:  # the next poll sends before it reads
            client.PacketPrepare(1)
            client.PacketSend()
    event('%s port %d' % (label, listener.getsockname()[1]))
    client.ConnectAsync('127.0.0.1', listener.getsockname()[1], 5, connected)
    clients.append((client, listener))
def Start():
    start('reset', True)
    start('closed', False)
    start('sent into a reset', True, True)
def Loop(seconds):
    for client, _ in clients:
        client.ProcessServerCmd()
    return 1 if all(client.ended for client, _ in clients) else 0
)");
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);
    const std::vector<std::string> events = root.events();
    ASSERT_EQ(events.size(), 6u) << result.stderrText;
    const std::string resetPort = events[0].substr(std::string("reset port ").size());
    const std::string closedPort = events[1].substr(std::string("closed port ").size());
    const std::string sentPort = events[2].substr(std::string("sent into a reset port ").size());
    // The two links break in either order.
    std::vector<std::string> ends(events.begin() + 3, events.end());
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::string>{"closed Read:0", "reset Read:104", "sent into a reset Send:104"}))
        << result.stderrText;
    std::vector<std::string> lines = linesContaining(result.stderrText, "CSocket::");
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "CSocket::Read-->net disconnect error, server 127.0.0.1:" + closedPort + " closed the connection",
                         "CSocket::Read-->net error code:104, server 127.0.0.1:" + resetPort + ": Connection reset by peer",
                         "CSocket::Send-->net error code:104, server 127.0.0.1:" + sentPort + ": Connection reset by peer"}))
        << result.stderrText;
    EXPECT_EQ(linesContaining(result.engineLog, "start to connect:"),
              (std::vector<std::string>(3, "start to connect::(127.0.0.1)")))
        << result.engineLog;
    EXPECT_EQ(linesContaining(result.stdoutText, "start to connect"), std::vector<std::string>{}) << result.stdoutText;
    EXPECT_EQ(linesContaining(result.stderrText, "start to connect"), std::vector<std::string>{}) << result.stderrText;
}

}  // namespace
}  // namespace apptest

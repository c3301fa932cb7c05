#pragma once
// Script pieces of the network end-to-end tests: the servers' addresses as script values, and a
// Loop that ends the run once the script calls finish() (or after a deadline).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/support/TestHttpServer.h"

namespace apptest {

inline std::string networkPrelude(const zqtest::TestHttpServer& server, int deadlineSeconds = 45) {
    return std::string("import init\n") + kEventHelper + "import time\n" + "HTTP = '" + server.http() +
           "'\nHTTPS = '" + server.https() + "'\nPROXY = 'http://127.0.0.1:" + std::to_string(server.proxyPort()) +
           "'\nCERT = r'" + server.certificate() + "'\nREQUESTS = r'" + server.requestsLog() + R"('
_finished = [False]
_deadline = [time.time() + )" + std::to_string(deadlineSeconds) + R"(]
def finish():
    _finished[0] = True
def Loop(t):
    if _finished[0]:
        return 1
    if time.time() > _deadline[0]:
        event('deadline passed')
        return 1
    return 0
)";
}

// Script lines that set CLOSED_PORT to a loopback port nothing listens on (bound, then closed),
// so that a connect there is refused.
inline const char* const kClosedPortScript = R"(
import socket
_probe = socket.socket()
_probe.bind(('127.0.0.1', 0))
CLOSED_PORT = _probe.getsockname()[1]
_probe.close()
)";

// Runs main.py = the prelude + body in the root; the run must end by itself with code 0, and
// is killed 15 s after the script's deadline.
inline std::vector<std::string> runNetworkScript(GameRoot& root, const zqtest::TestHttpServer& server,
                                                 const std::string& body, RunResult& result,
                                                 int deadlineSeconds = 45) {
    root.writeScript("init.py", "");
    root.writeScript("main.py", networkPrelude(server, deadlineSeconds) + body);
    result = root.run({}, {}, deadlineSeconds + 15);
    EXPECT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return root.events();
}

}  // namespace apptest

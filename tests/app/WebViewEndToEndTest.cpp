// The real program with a stand-in web-view library: a view opened by the scripts stays open
// across a script restart, and the library is shut down once, when the program ends.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// The process's environment outlives the interpreter, so it marks the second start.
const char* const kWebViewGame = R"(
import os
import C_sys
frames = 0

def Start():
    event('start')

def Loop(time):
    global frames
    frames += 1
    if 'WEBVIEW_TEST_RESTARTED' not in os.environ:
        if frames == 2:
            C_sys.OpenWebView('https://example.org/board', 0.0, 0.0, 100.0, 100.0)
        elif frames == 4:
            os.environ['WEBVIEW_TEST_RESTARTED'] = '1'
            C_sys.RestartGame()
        return 0
    if frames == 2:
        C_sys.SendParamsToJS('fromGame', {'after': 'restart'}, None)
    return 1 if frames > 3 else 0
)";

TEST(WebViewEndToEnd, AnOpenViewOutlivesARestartAndTheLibraryEndsWithTheProgram) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kWebViewGame);
    const std::string logPath = root.path() + "/webview.txt";
    const RunResult result = root.run({{"ZQ_WEBVIEW_LIBRARY", ZQ_STUB_WEBVIEW}, {"ZQ_STUB_WEBVIEW_LOG", logPath}});
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"start", "start"})) << result.engineLog;

    std::ifstream file(logPath);
    std::stringstream log;
    log << file.rdbuf();
    const std::string calls = log.str();
    const size_t created = calls.find("CreateWebView 0\n");
    const size_t sent = calls.find("SendParamsToJsWithName fromGame {\"after\":\"restart\"}\n");
    const size_t ended = calls.find("UnInit\n");
    ASSERT_NE(created, std::string::npos) << calls;
    ASSERT_NE(sent, std::string::npos) << calls;  // the view survived the restart
    EXPECT_LT(created, sent);
    EXPECT_LT(sent, ended) << calls;
    EXPECT_EQ(calls.find("UnInit\n", ended + 1), std::string::npos) << calls;  // once
    EXPECT_EQ(calls.substr(calls.size() - std::string("Shutdown\n").size()), "Shutdown\n") << calls;
}

}  // namespace
}  // namespace apptest

// Redirects followed by a script's HTTP request and by the downloader: a chain of 20 arrives, a
// 21st redirect or a loop fails after 20 with a text that says so, and the failure line names
// the URL the script asked for; POST, HEAD and PUT answer the redirect itself.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/app/NetworkScripts.h"

namespace apptest {
namespace {

// Gives each test its own server and game root. The fatal check in SetUp keeps a test body from
// running against a server that did not start.
class HttpRedirectsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.ready()); }

    // Compares whole log entries, so only GET requests for exactly this path and without a range
    // count: '/loop?delete' is no request to '/loop'. That keeps the DELETE loop and the GET loop
    // of one test apart.
    long requestsTo(const std::string& path) {
        const std::vector<std::string> requests = server_.requests();
        return std::count(requests.begin(), requests.end(), "http GET " + path + " range=");
    }

    zqtest::TestHttpServer server_;
    GameRoot root_;
};

// The seven requests may be answered in any order. The script collects the answers by label and
// writes them sorted once the last is in, so the leading digits of the labels fix the order of the
// events.
TEST_F(HttpRedirectsEndToEnd, ARequestFollowsTwentyRedirectsAndFailsOnTheTwentyFirst) {
    RunResult result;
    root_.separateStreams();
    const auto events = runNetworkScript(root_, server_, R"(
import C_object
answers = {}
sends = [('1 twenty', '/hops/20', 'GET'), ('2 twenty-one', '/hops/21', 'GET'), ('3 loop', '/loop', 'GET'),
         ('4 delete loop', '/loop?delete', 'DELETE'), ('5 post', '/hops/1?post', 'POST'),
         ('6 head', '/hops/1?head', 'HEAD'), ('7 put', '/hops/1?put', 'PUT')]
def answer(label):
    def callback(ok, data, tag, code):
        answers[label] = (ok, data, code)
        if len(answers) == len(sends):
            for key in sorted(answers):
                event('%s %r' % (key, answers[key]))
            finish()
    return callback
keep = []
def Start():
    for label, path, method in sends:
        request = C_object.CHttpRequestObject()
        request.SetCallback(answer(label))
        request.SendRequest(HTTP + path, [], b'', 5, method, label)
        keep.append(request)
)",
                                         result);
    // A redirect that is not followed is a failure to the script as well, but it keeps its real
    // status 302 and has no error text, while a chain cut off after 20 redirects reports -1 and
    // the reason as its data.
    EXPECT_EQ(events, (std::vector<std::string>{"1 twenty (1, b'arrived', 200)",
                                                "2 twenty-one (0, b'Maximum (20) redirects followed', -1)",
                                                "3 loop (0, b'Maximum (20) redirects followed', -1)",
                                                "4 delete loop (0, b'Maximum (20) redirects followed', -1)",
                                                "5 post (0, b'', 302)", "6 head (0, b'', 302)",
                                                "7 put (0, b'', 302)"}))
        << result.stderrText;
    // The one arrival belongs to '1 twenty'; the chain from /hops/21 gives up before it gets here.
    EXPECT_EQ(requestsTo("/hops/0"), 1);  // POST, HEAD and PUT stop at the redirect
    EXPECT_EQ(requestsTo("/loop"), 21);  // the request and the 20 redirects followed
    // The logged URL is the one the script sent, without its query: '/loop?delete' is logged as
    // '/loop', and the tag tells the two loops apart.
    for (const char* line : {"/hops/21, tag:2 twenty-one", "/loop, tag:3 loop", "/loop, tag:4 delete loop"}) {
        const std::string expected =
            "response failed, status code:-1, errInfo:Maximum (20) redirects followed, url:" + server_.http() + line;
        // linesContaining returns whole lines, so this equality checks that the line stands there
        // once and that nothing precedes or follows the expected text.
        EXPECT_EQ(linesContaining(result.stderrText, expected), std::vector<std::string>{expected}) << result.stderrText;
    }
    for (const char* line : {"/hops/1, tag:5 post", "/hops/1, tag:6 head", "/hops/1, tag:7 put"}) {
        const std::string expected = "response failed, status code:302, errInfo:, url:" + server_.http() + line;
        EXPECT_EQ(linesContaining(result.stderrText, expected), std::vector<std::string>{expected}) << result.stderrText;
    }
}

// The downloads run one after the other: either callback starts the next step, and the script
// finishes when the list is empty. A failing step therefore does not keep the run from ending.
TEST_F(HttpRedirectsEndToEnd, ADownloadFollowsTwentyRedirectsAndFailsOnALoop) {
    const std::filesystem::path folder = std::filesystem::path(root_.path()) / "downloads";
    std::filesystem::create_directories(folder);
    RunResult result;
    const auto events = runNetworkScript(root_, server_, "FOLDER = r'" + folder.string() + R"('
import C_object
steps = [('twenty', '/hops/20', 'hops.txt'), ('loop', '/loop', 'loop.bin')]
def next_step():
    if not steps:
        finish()
        return
    label, path, name = steps.pop(0)
    def complete(name):
        event('%s complete %r' % (label, name))
        next_step()
    def failed(name, error, code):
        event('%s failed %r %r %r' % (label, name, error, code))
        next_step()
    downloader.SetCallbackFunc(complete, failed, None)
    downloader.PerformDownload(HTTP + path, FOLDER, saveFileName=name)
def Start():
    global downloader
    downloader = C_object.CDownloader()
    next_step()
)",
                                         result);
    // A finished download is reported under the name the script chose, a failed one under its
    // temporary name with '.tmp' added.
    EXPECT_EQ(events, (std::vector<std::string>{"twenty complete 'hops.txt'",
                                                "loop failed 'loop.bin.tmp' 'Maximum (20) redirects followed' -1"}))
        << result.output;
    std::ifstream arrived(folder / "hops.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(arrived), {}), "arrived");
    EXPECT_EQ(requestsTo("/loop"), 21);
    // The script and the log get different texts for the same failure: the callback's names the
    // limit of 20, the log line's is the general one. Streams are not separated here, so the line
    // is looked for in the joint output.
    const std::string line = "ERROR:download failed: Number of redirects hit maximum amount, url: " + server_.http() +
                             "/loop, HTTP status: -1";
    EXPECT_EQ(linesContaining(result.output, line), std::vector<std::string>{line}) << result.output;
}

}  // namespace
}  // namespace apptest

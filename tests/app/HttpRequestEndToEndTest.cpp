// CHttpRequestObject from a game's scripts, against the test suite's HTTP, HTTPS and proxy
// servers.
#include <gtest/gtest.h>

#include "tests/app/NetworkScripts.h"

namespace apptest {
namespace {

// Holds one server and one game root for each test, both made anew, so request counts and events
// start from nothing.
class HttpRequestEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.ready()); }

    // The events come back as the return value and the finished run through result, which the
    // checks use for logs and failure messages. The deadline is for the whole run and separate
    // from the timeout a script passes to SendRequest.
    std::vector<std::string> runScript(const std::string& body, RunResult& result, int deadlineSeconds = 45) {
        return runNetworkScript(root_, server_, body, result, deadlineSeconds);
    }

    zqtest::TestHttpServer server_;
    GameRoot root_;
};

// Sends eight requests with callbacks and two with unknown methods and no callback. Only the eight
// are in sends, so the run finishes without waiting for the other two. Answers are kept by label
// and written sorted, which makes events[0] to events[7] follow the digits of the labels whatever
// order the answers arrive in.
TEST_F(HttpRequestEndToEnd, EachMethodReachesTheServerWithItsHeadersAndBody) {
    RunResult result;
    const auto events = runScript(R"(
import C_object
answers = {}
def answer(label):
    def callback(*args):
        answers[label] = args
        if len(answers) == len(sends):
            for key in sorted(answers):
                event('%s %r' % (key, answers[key]))
            finish()
    return callback
sends = [
    ('1 get', HTTP + '/echo', ['X-One: 1', '', 'X-Two: 2'], b'', 'GET', 'tagged'),
    ('2 post', HTTP + '/echo', ['Content-Type: application/octet-stream'], b'\x00ab', 'Post', None),
    ('3 put', HTTP + '/echo', [], b'put body', 'put', None),
    ('4 delete', HTTP + '/echo', [], b'ignored', 'DELETE', None),
    ('5 head', HTTP + '/echo', [], b'', 'head', None),
    ('6 no content', HTTP + '/status/204', [], b'', 'GET', None),
    ('7 not found', HTTP + '/status/404', [], b'', 'GET', None),
    ('8 redirect', HTTP + '/redirect', [], b'', 'GET', None),
]
keep = []
def Start():
    for label, url, headers, data, method, tag in sends:
        request = C_object.CHttpRequestObject()
        request.SetCallback(answer(label))
        request.SendRequest(url, headers, data, 5, method, tag)
        keep.append(request)
    for method in ('forget', 'PATCH'):
        C_object.CHttpRequestObject().SendRequest(HTTP + '/echo', [], b'', 5, method, None)
)",
                                  result);
    // Fatal, because the checks below index the events up to 7.
    ASSERT_EQ(events.size(), 8u) << result.output << result.engineLog;
    const std::string port = std::to_string(server_.httpPort());
    const std::string echoHead = "'method=";
    // Finding the text at position 0 means that the event starts with it. Events hold Python's
    // repr of the data, so a line break in the answer is a backslash and an n here, written with
    // two backslashes in C++.
    EXPECT_EQ(events[0].rfind("1 get (1, b'method=GET\\npath=/echo\\nheader Host: 127.0.0.1:" + port, 0), 0u)
        << events[0];
    // X-Two follows X-One directly: the empty string between them in the script's list adds no
    // header.
    EXPECT_NE(events[0].find("header X-One: 1\\nheader X-Two: 2\\n"), std::string::npos) << events[0];
    EXPECT_NE(events[0].find("body=', 'tagged', 200)"), std::string::npos) << events[0];
    // The body b'\x00ab' is 3 bytes long; this length and the body below show that a leading zero
    // byte does not cut it off.
    EXPECT_NE(events[1].find("header Content-Length: 3\\n"), std::string::npos) << events[1];
    // The script wrote 'Post' and gave no tag: the method's case does not matter, and the callback
    // gets a tag made from the method's name.
    EXPECT_NE(events[1].find("body=\\x00ab', 'POST request', 200)"), std::string::npos) << events[1];
    EXPECT_NE(events[2].find("(1, b'method=PUT\\n"), std::string::npos) << events[2];
    EXPECT_NE(events[2].find("body=put body', 'PUT request', 200)"), std::string::npos) << events[2];
    EXPECT_NE(events[3].find("(1, b'method=DELETE\\n"), std::string::npos) << events[3];
    // The script passed b'ignored' as data, yet the server saw an empty body: DELETE sends none.
    EXPECT_NE(events[3].find("body=', 'DELETE request', 200)"), std::string::npos) << events[3];
    EXPECT_EQ(events[4], "5 head (1, b'', 'HEAD request', 200)");
    // An answer of 204 counts as a failure (0) but keeps its code and has no text, while the 404
    // below is turned into -1 with the error text in place of the page.
    EXPECT_EQ(events[5], "6 no content (0, b'', 'GET request', 204)");
    EXPECT_EQ(events[6], "7 not found (0, b'The requested URL returned error: 404', 'GET request', -1)");
    EXPECT_NE(events[7].find("8 redirect (1, b'method=GET\\npath=/echo\\n"), std::string::npos) << events[7];

    EXPECT_EQ(linesContaining(result.engineLog, "http: 2XX response code: 204").size(), 1u) << result.engineLog;
    // One line each for 'forget' and 'PATCH'. As 'forget' ends in 'get', it also shows that a
    // method must match as a whole.
    EXPECT_EQ(linesContaining(result.engineLog, "ERROR:Unknown http method!").size(), 2u) << result.engineLog;
    EXPECT_EQ(linesContaining(result.engineLog, "response failed, status code:-1, errInfo:The requested URL "
                                                "returned error: 404").size(),
              1u);
    // Nothing was sent for the two unknown methods: eight requests and the redirect's second.
    EXPECT_EQ(server_.requests().size(), 9u);
}

// A request that fails logs the failure line with the request's URL (without a query or a
// fragment, which may carry keys) and the tag its callback gets (the script's, or the method's own),
// on the error output and in the engine log.
TEST_F(HttpRequestEndToEnd, AFailedRequestsLineNamesItsUrlAndTag) {
    RunResult result;
    // Needed for the checks at the end, which tell the error output from the standard output.
    root_.separateStreams();
    // The script learns the closed port only while it runs, so it sends the address back as a
    // fourth event for the expected lines to be built from.
    const auto events = runScript(std::string(kClosedPortScript) + R"(
import C_object
CLOSED = 'http://127.0.0.1:%d' % CLOSED_PORT
sends = [(HTTP + '/status/404?key=secret', 'GET', 'level 3'), (HTTP + '/status/503#part', 'POST', None),
         (CLOSED + '/score', 'GET', 'score')]
answers = []
def answered(ok, data, tag, code):
    answers.append('%d %s|%s|%s' % (ok, data.decode(), tag, code))
    if len(answers) == len(sends):
        for line in sorted(answers):
            event(line)
        event('closed ' + CLOSED)
        finish()
keep = []
def Start():
    for url, method, tag in sends:
        request = C_object.CHttpRequestObject()
        request.SetCallback(answered)
        request.SendRequest(url, [], b'', 5, method, tag)
        keep.append(request)
)",
                                  result);
    ASSERT_EQ(events.size(), 4u) << result.output << result.engineLog;
    // Skips the 7 characters of 'closed '.
    const std::string closed = events[3].substr(7);
    // Takes the text between '0 ' and the first '|': from '0 abc|score|-1', where the bar is at 5,
    // it takes 3 characters from 2 on, 'abc'. The refused connection has to sort before the two
    // texts that begin with 'The requested'.
    const std::string refused = events[0].substr(2, events[0].find('|') - 2);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "0 " + refused + "|score|-1",
                          "0 The requested URL returned error: 404|level 3|-1",
                          "0 The requested URL returned error: 503|POST request|-1",
                          "closed " + closed,
                      }))
        << result.engineLog;
    // The expected events above reuse the refused text as it came, so this is the check of its
    // content.
    EXPECT_NE(refused.find("Couldn't connect to server"), std::string::npos) << refused;
    const std::string lines[] = {
        "response failed, status code:-1, errInfo:The requested URL returned error: 404, url:" + server_.http() +
            "/status/404, tag:level 3",
        "response failed, status code:-1, errInfo:The requested URL returned error: 503, url:" + server_.http() +
            "/status/503, tag:POST request",
        "response failed, status code:-1, errInfo:" + refused + ", url:" + closed + "/score, tag:score",
    };
    for (const std::string& line : lines) {
        EXPECT_EQ(linesContaining(result.engineLog, line), std::vector<std::string>{line}) << result.engineLog;
        EXPECT_EQ(linesContaining(result.stderrText, line), std::vector<std::string>{line}) << result.stderrText;
    }
    // Three lines in total means that no request logs a second failure line in another form, such
    // as one that still has its query.
    EXPECT_EQ(linesContaining(result.engineLog, "response failed, ").size(), 3u) << result.engineLog;
    EXPECT_EQ(linesContaining(result.stderrText, "response failed, ").size(), 3u) << result.stderrText;
    EXPECT_EQ(linesContaining(result.stdoutText, "response failed, "), std::vector<std::string>{}) << result.stdoutText;
}

// Runs several cases in one game. The counter of 5 covers the headers request, the three fallback
// requests and the unreferenced one. The five queued requests only fill order, and the dead
// owner's callback must not run, so neither is counted. The unreferenced request is queued behind
// those five with simultaneous=True, so its answer can report their order. Its object is a local
// of Start, and the callback still has to arrive after Start has returned.
TEST_F(HttpRequestEndToEnd, HeadersOrderFallbackHostProxyAndLifetime) {
    RunResult result;
    const auto events = runScript(R"(
import C_object
order = []
# The run ends once every living callback has answered: the requests on their own threads
# may finish after the queue's last one.
waiting = [5]
def answered(*lines):
    for line in lines:
        event(line)
    waiting[0] -= 1
    if not waiting[0]:
        finish()
class Owner(object):
    def answer(self, *args):
        event('dead owner called')
def Start():
    headers = C_object.CHttpRequestObject()
    headers.SetReturnHeader(1)
    headers.SetCallback(lambda *args: answered('headers %d %d %r' % (len(args), args[0],
                                                args[3].split(b'\r\n')[0])))
    headers.SendRequest(HTTP + '/echo', [], b'', 5, 'GET', None)
    queued = C_object.CHttpRequestObject()
    queued.SetCallback(lambda ok, data, tag, code: order.append(tag))
    for i in range(5):
        queued.SendRequest(HTTP + '/echo?n=%d' % i, [], b'', 5, 'GET', 'q%d' % i, simultaneous=True)
    fallback = C_object.CHttpRequestObject()
    fallback.SetCallback(lambda ok, data, tag, code: answered('%s %d %d' % (tag, ok, code)))
    fallback.SendRequest(HTTP.replace('127.0.0.1', 'no-such-host.invalid') + '/echo', [], b'', 5, 'GET',
                         'fallback', ip='127.0.0.1')
    fallback.SendRequest(HTTP + '/echo?resolves', [], b'', 5, 'GET', 'resolving host kept', ip='10.255.255.1')
    fallback.SendRequest(HTTP + '/echo?via=proxy', [], b'', 5, 'GET', 'proxy', proxy=PROXY)
    owner = Owner()
    dead = C_object.CHttpRequestObject()
    dead.SetCallback(owner.answer)
    dead.SendRequest(HTTP + '/echo?dead', [], b'', 5, 'GET', None)
    del owner
    gone = C_object.CHttpRequestObject()
    gone.SetCallback(lambda ok, data, tag, code: answered('order %r' % order, 'unreferenced %d' % ok))
    gone.SendRequest(HTTP + '/slow/20000', [], b'', 5, 'GET', None, simultaneous=True)
)",
                                  result);
    // Requests on their own threads finish in no fixed order, so the events are compared sorted.
    // There are six for five answers, as the unreferenced request writes two. A call to the dead
    // owner would add a line and fail the comparison.
    std::vector<std::string> sorted(events.begin(), events.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"fallback 1 200", "headers 5 1 b'HTTP/1.1 200 OK'",
                                                "order ['q0', 'q1', 'q2', 'q3', 'q4']", "proxy 1 200",
                                                "resolving host kept 1 200", "unreferenced 1"}))
        << result.output << result.engineLog;
    // The callback's answer alone would look the same without a proxy; the server's log tells them
    // apart, as a proxied request is entered as 'proxy' with its full URL.
    const std::vector<std::string> requests = server_.requests();
    const std::string proxied = "proxy GET " + server_.http() + "/echo?via=proxy range=";
    EXPECT_EQ(std::count(requests.begin(), requests.end(), proxied), 1) << proxied;
    // The request of the dead owner still went out; only its callback was dropped.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "http GET /echo?dead range="), 1);
}

TEST_F(HttpRequestEndToEnd, TlsIsVerifiedUnlessTheRequestTurnsItOff) {
    // Serves both as the timeout given to each request and as the deadline of the run, so the two
    // stay equal when it changes.
    constexpr int kHandshakePatience = 120;
    RunResult result;
    // The script is cut in two around the timeout so that the number can be put in as text. Data
    // is kept only for failures, 40 characters of it, so a success shows b'' whatever the server
    // echoed.
    const auto events = runScript(std::string(R"(
import C_object
answers = {}
def answer(label):
    def callback(ok, data, tag, code):
        answers[label] = (ok, code, data[:40] if not ok else b'')
        if len(answers) == 3:
            for key in sorted(answers):
                event('%s %r' % (key, answers[key]))
            finish()
    return callback
def Start():
    for label, options in (('1 default', {}), ('2 ca file', {'sslCAFilename': CERT}),
                           ('3 unverified', {'sslVerify': False})):
        request = C_object.CHttpRequestObject()
        request.SetCallback(answer(label))
        # The run's deadline bounds the handshakes, not the connect timeout: their work runs on
        # idle-priority threads, which a machine busy at normal priority starves for tens of
        # seconds (25 to 53 s measured with three processor hogs per core).
        request.SendRequest(HTTPS + '/echo', [], b'', )") + std::to_string(kHandshakePatience) +
                                      R"(, 'GET', None, **options)
)",
                                  result, kHandshakePatience);
    ASSERT_EQ(events.size(), 3u) << result.output << result.engineLog;
    // The expected text stops after 'self' because OpenSSL releases differ in what follows, a
    // space or a hyphen before 'signed'. Its 29 characters fit into the 40 the script keeps.
    EXPECT_EQ(events[0].rfind("1 default (0, -1, b'SSL certificate problem: self", 0), 0u) << events[0];
    EXPECT_EQ(events[1], "2 ca file (1, 200, b'')");
    EXPECT_EQ(events[2], "3 unverified (1, 200, b'')");
    // Only the third request turns verification off, and it is logged once; the request with its
    // own CA file must not log it.
    EXPECT_EQ(linesContaining(result.engineLog, "TLS verification is off").size(), 1u) << result.engineLog;
}

}  // namespace
}  // namespace apptest

// The web-view functions of C_sys with a stand-in web-view library: the view opens once with
// its rectangle, its message loop is pumped only while it is open, page messages and page
// status reach the script callbacks, parameters go out as JSON, and without the library
// nothing opens.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "SysTestHost.h"
#include "script/sys/SysSupport.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

class SysWebViewTest : public SysTest {
protected:
    void SetUp() override
    {
        setenv("ZQ_WEBVIEW_LIBRARY", ZQ_STUB_WEBVIEW, 1);
        SysTest::SetUp();
        Director::getInstance()->setWinSize({960, 640});
        stub_ = dlopen(ZQ_STUB_WEBVIEW, RTLD_NOW);
        ASSERT_NE(stub_, nullptr) << dlerror();
        run("messages = []; statuses = []\n"
            "def on_message(value): messages.append(value)\n"
            "def on_status(*args): statuses.append(args)\n");
    }
    void TearDown() override
    {
        Python::sys::shutdownWebView();
        SysTest::TearDown();
    }

    template <class F>
    F* stub(const char* name)
    {
        return reinterpret_cast<F*>(dlsym(stub_, name));
    }
    // The library's calls since the last look.
    std::string calls()
    {
        std::string log = stub<const char*()>("StubWebView_Log")();
        stub<void()>("StubWebView_ClearLog")();
        return log;
    }
    int pumps() { return stub<int()>("StubWebView_Pumps")(); }
    // A page script's message through the bridge, as the library hands it over.
    void sendBridge(const char16_t* message)
    {
        stub<void(const char16_t*, int)>("StubWebView_SendBridge")(
            message, static_cast<int>(std::char_traits<char16_t>::length(message)));
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Director::getInstance()->getScheduler()->update(0.016f);
    }

    void* stub_ = nullptr;
};

TEST_F(SysWebViewTest, OpensOnceAndPumpsWhileOpen)
{
    // The stand-in library stays loaded, with its call log, for the rest of the process.
    inFreshProcess([this] {
        {
            run("sys_.OpenWebView('https://example.org/board', 100.0, 40.0, 300.0, 200.0, callback=on_message,"
                " webCallback=on_status, JSCallbackName='toGame')");
            EXPECT_EQ(calls(), "");  // opened from the game thread's queue
            frames(1);
            // posY counts from the bottom: top = 640 - (40 + 200).
            EXPECT_EQ(calls(),
                      "SetCefInitParam 0\nSetWebProcessName DODad\nInit cefCache\nBindJsFunctionCallback toGame\n"
                      "CommitBindJsFunction\nCreateWebView 0\nPresentGameBoard https://example.org/board\n"
                      "SetClientRect 100 400 400 600\n");
            const int before = pumps();
            frames(3);
            EXPECT_GE(pumps(), before + 2);  // every frame once the step is in the scheduler

            // A second open while the view is up keeps the one view and takes the new callbacks.
            run("got = []\nsys_.OpenWebView('https://example.org/other', callback=got.append)");
            frames(1);
            EXPECT_EQ(calls(), "");
            sendBridge(u"[\"{\\\"a\\\": [1, 2]}\"]");
            frames(1);
            EXPECT_EQ(evalText("(got, messages)"), "([{'a': [1, 2]}], [])");

            run("sys_.ChangeWebViewRect(10.0, 20.0, 30.0, 40.0)");
            EXPECT_EQ(calls(), "SetClientRect 10 20 40 60\n");

            // Closing destroys the view and stops the pump; a new open makes a new view.
            run("sys_.CloseWebView()");
            EXPECT_EQ(calls(), "DestroyWebView\n");
            const int closed = pumps();
            frames(3);
            EXPECT_EQ(pumps(), closed);
            run("sys_.CloseWebView(); sys_.ChangeWebViewRect(1.0, 1.0, 1.0, 1.0)");
            EXPECT_EQ(calls(), "");
            run("sys_.OpenWebView('https://example.org/again', 0.0, 0.0, 10.0, 10.0)");
            frames(1);
            EXPECT_EQ(calls(), "BindJsFunctionCallback bridgeSend\nCommitBindJsFunction\nCreateWebView 0\n"
                               "PresentGameBoard https://example.org/again\nSetClientRect 0 630 10 640\n");

            Python::sys::shutdownWebView();
            EXPECT_EQ(calls(), "UnInit\nShutdown\n");
        }
        TearDown();
    });
}

TEST_F(SysWebViewTest, ZeroSizesReachTheWindowEdges)
{
    run("sys_.OpenWebView('https://example.org/', 100.0, 40.0, 0.0, 0.0)");
    frames(1);
    EXPECT_NE(calls().find("SetClientRect 100 0 960 600\n"), std::string::npos);
}

TEST_F(SysWebViewTest, PageStatusMessagesAndParameters)
{
    run("sys_.OpenWebView('https://example.org/', 0.0, 0.0, 100.0, 100.0, callback=on_message, webCallback=on_status)");
    frames(1);
    calls();
    auto status = stub<void(int)>("StubWebView_ReportStatus");
    status(200);
    status(404);
    sendBridge(u"[\"{}\"]");
    sendBridge(u"[\"not json\"]");  // logged by the parser, never delivered
    frames(1);
    EXPECT_EQ(evalText("(statuses, messages)"), "([(1, 200, ''), (0, 404, '')], [{}])");

    // The value travels as JSON: a quote in a string cannot end the page's string early.
    run("sys_.SendParamsToJS('onScore', {'name': 'a\"b', 'n': 3}, None)");
    EXPECT_EQ(calls(), "SendParamsToJsWithName onScore {\"name\":\"a\\\"b\",\"n\":3}\n");

    // Without a callable JS callback, bridge messages are dropped.
    run("sys_.CloseWebView()");
    sendBridge(u"[\"{}\"]");
    frames(1);
    EXPECT_EQ(evalText("messages"), "[{}]");
}

TEST_F(SysWebViewTest, BridgeMessagesOfAnyOtherShapeAreDroppedWithOneLine)
{
    run("sys_.OpenWebView('https://example.org/', 0.0, 0.0, 100.0, 100.0, callback=on_message)");
    frames(1);
    // Shorter than the array and quotes, not an array, two strings, not a string, not JSON.
    for (const char16_t* message : {u"[]", u"\"", u"", u"{\"a\": 1}", u"[\"{}\", \"{}\"]", u"[1]", u"[\"{}\""})
        sendBridge(message);
    sendBridge(u"[\"[\\\"a\\\", 2]\"]");  // the payload is the string's text, escapes undone
    frames(1);
    EXPECT_EQ(evalText("messages"), "[['a', 2]]");
    const std::string log = engineLog(), line = "a bridge message that is not one string in an array was dropped";
    std::size_t lines = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++lines;
    EXPECT_EQ(lines, 7u);
}

class SysWebViewMissingTest : public SysTest {};

TEST_F(SysWebViewMissingTest, WithoutTheLibraryNothingOpens)
{
    // A web view library loaded by an earlier test stays loaded for the rest of the process.
    inFreshProcess([this] {
        {
            unsetenv("ZQ_WEBVIEW_LIBRARY");
            run("got = []\nsys_.OpenWebView('https://example.org/', callback=got.append)\n"
                "sys_.SendParamsToJS('f', 1, None); sys_.ChangeWebViewRect(0.0, 0.0, 1.0, 1.0); sys_.CloseWebView()");
            Director::getInstance()->getScheduler()->update(0.016f);
            EXPECT_NE(engineLog().find("the web view is not available on this platform"), std::string::npos) << engineLog();
            Python::sys::shutdownWebView();
        }
        TearDown();
    });
}

}  // namespace
}  // namespace engine::testing

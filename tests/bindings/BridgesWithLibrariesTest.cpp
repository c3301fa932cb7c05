// The bridges with stand-ins for the network accelerator, the messaging share library and the
// game-platform SDK: calls pass through, callbacks from the libraries' threads reach the
// scripts once on the game thread, and a library that lacks a name never counts as loaded.
#include <dlfcn.h>

#include <cstdlib>

#include "BridgeModuleHost.h"
#include "bridges/KpxBridge.h"
#include "tests/support/CommandOutput.h"

namespace engine::testing {
namespace {

// Each bridge is pointed at its stub library by an environment variable. The tests call the bridge
// from Python and, through stub, call the same library directly to set its answers or read what it
// received; script callbacks collect their arguments in got.
class BridgesWithLibrariesTest : public BridgeModuleTest {
protected:
    void SetUp() override {
        // The variables are set before the modules are installed, so no bridge can look for its
        // library under another path first.
        setenv("ZQ_KPX_LIBRARY", ZQ_STUB_KPX, 1);
        setenv("ZQ_IMSHARE_LIBRARY", ZQ_STUB_IMSHARE, 1);
        setenv("ZQ_PLATFORM_SDK_LIBRARY", ZQ_STUB_PLATFORM_SDK, 1);
        BridgeModuleTest::SetUp();
        installBridges(folder_.string());
        // The libraries stay loaded from test to test (the messaging share and the SDK for the
        // process): each test starts from their empty state.
        stub<const char*()>(ZQ_STUB_KPX, "StubKpx_TakeLog")();
        stub<void()>(ZQ_STUB_IMSHARE, "StubImShare_Reset")();
        stub<void()>(ZQ_STUB_PLATFORM_SDK, "StubPlatformSdk_Reset")();
        run("got = []\n"
            "def answer(*a): got.append(a)\n"
            "class Holder:\n"
            "    def on(self, *a): got.append(('bound',) + a)\n");
    }
    void TearDown() override {
        // The accelerator is freed while the interpreter still runs, since its pending requests
        // refer to script callbacks. The variables go last, so that later tests don't inherit
        // these paths.
        kpx::FreeKPX();
        BridgeModuleTest::TearDown();
        for (const char* name : {"ZQ_KPX_LIBRARY", "ZQ_IMSHARE_LIBRARY", "ZQ_PLATFORM_SDK_LIBRARY"}) unsetenv(name);
    }
    template <class F>
    F* stub(const char* path, const char* name) {
        // Opening a path that is already loaded returns the same library, so these functions see
        // the state the bridge works with. The handle isn't closed, which keeps the library loaded
        // even after FreeKPX. The name must be exported, as the result is called unchecked.
        return reinterpret_cast<F*>(::dlsym(::dlopen(path, RTLD_NOW), name));
    }
};

TEST_F(BridgesWithLibrariesTest, AcceleratorCallsPassThroughAndCallbacksArriveOnce) {
    EXPECT_EQ(evalLong("C_kpx.Initialize()"), 0);
    EXPECT_STREQ(::GetKPXVersion(), "1.0.7") << "the program's forwarder reaches the library";
    EXPECT_EQ(::SetSwitchDataChannelCallback(nullptr), 1);
    EXPECT_EQ(evalText("C_kpx.GetKPXVersion()"), "1.0.7");
    // Each function answers with a different number, so a call wired to the wrong one would show
    // in the tuple.
    EXPECT_EQ(evalText("(C_kpx.StartEcho(), C_kpx.StopEcho(), C_kpx.AccessDestroy(), C_kpx.EchoControl(1, 'e', 2, 3))"),
              "(21, 22, 5, 6)");
    // The first item tells success; on failure the rest are still there as 0 and an empty string,
    // so scripts can always unpack the tuple.
    EXPECT_EQ(evalText("(C_kpx.GetStatus(2), C_kpx.GetStatus(0), C_kpx.GetParam(3, 'n'))"),
              "((1, 20, 'status 2'), (0, 0, ''), (1, 'n=3'))");
    // 65535 is the largest 16-bit port and would turn into -1 if it passed through a signed short
    // on the way.
    EXPECT_EQ(evalText("(C_kpx.GetDelay(1, 'h', 2, 65535), C_kpx.HttpSend(b'body', 4), C_kpx.SetStatus(1, 2, 's'),"
                       " C_kpx.AccessResponse(9, 'r'), C_kpx.SetLogInfo('log', 2))"),
              "(40, 4, 3, 2, None)");
    // The log proves the arguments arrived unchanged and in order, which the return values alone
    // would not.
    EXPECT_EQ(std::string(stub<const char*()>(ZQ_STUB_KPX, "StubKpx_TakeLog")()),
              "GetDelay 1,h,2,65535;HttpSend body,4;SetStatus 1,2,s;AccessResponse 9,r;SetLogInfo log,2;");
    EXPECT_EQ(evalText("C_kpx.GetTargetServers()"),
              "(3, [('north', '10.0.0.1', 9000, 65535, 200), ('south', '10.0.0.2', 9001, 65534, 201), "
              "('east-longe', '10.0.0.3', 9002, 65533, 202)])");

    run("h = Holder()");
    // 1 means the request was accepted. The refused third request must leave no callback behind,
    // which is why two answers are awaited and not three.
    EXPECT_EQ(evalLong("C_kpx.AccessRequest('host', h.on)"), 1);
    EXPECT_EQ(evalLong("C_kpx.AccessDelay('path', 3, answer)"), 1);
    EXPECT_EQ(evalLong("C_kpx.AccessRequest('refuse', answer)"), 0);
    // The answers come from the library's own threads and wait in a queue, so frames are stepped
    // until both have reached the script.
    stub<void()>(ZQ_STUB_KPX, "StubKpx_AnswerAll")();
    ASSERT_TRUE(frameUntil("len(got) == 2"));
    EXPECT_EQ(evalText("got"), "[('bound', 7, -8, 'answer to host'), ('delay of path',)]");
    // Answering again with nothing pending must add no entry.
    stub<void()>(ZQ_STUB_KPX, "StubKpx_AnswerAll")();
    frame(0.016f);
    EXPECT_EQ(evalLong("len(got)"), 2) << "each answer reaches the script once";

    // A pending request holds its bound method's instance weakly: released, it gets no call.
    run("import weakref, gc\ngot.clear()\nh = Holder()\nalive = weakref.ref(h)");
    EXPECT_EQ(evalLong("C_kpx.AccessRequest('host', h.on)"), 1);
    // The pending request is now all that could keep the instance alive; the weak reference
    // turning to None shows that it doesn't.
    run("del h\ngc.collect()");
    EXPECT_EQ(evalText("alive()"), "None") << "the request kept nothing alive";
    stub<void()>(ZQ_STUB_KPX, "StubKpx_AnswerAll")();
    // A call that must not come can't be waited for, so two frames give the queue the chance to
    // deliver it. The error text is checked too, as a dropped answer must not print anything.
    frame(0.016f);
    frame(0.016f);
    EXPECT_EQ(evalText("got"), "[]");
    EXPECT_EQ(takeError(), "");

    // After Destroy the version falls back to '00000' instead of failing, and a new Initialize
    // succeeds.
    EXPECT_EQ(evalLong("C_kpx.Destroy()"), 0);
    EXPECT_EQ(evalText("C_kpx.GetKPXVersion()"), "00000");
    EXPECT_EQ(evalLong("C_kpx.Initialize()"), 0) << "scripts may repeat the pair";
}

TEST(AcceleratorForwarders, TheProgramExportsEveryAcceleratorName) {
    // This needs no interpreter: it reads the symbol table of the built program, where nm marks an
    // exported function with T.
    const std::string symbols = commandOutput(std::string("nm -D --defined-only ") + ZQGAME_PROGRAM);
    // The text before and after the name makes the match exact: the ' T ' stops a longer name that
    // ends the same way, and the line break one that begins the same way.
    for (const char* name : kpx::kFunctionNames)
        EXPECT_NE(symbols.find(std::string(" T ") + name + "\n"), std::string::npos) << name;
}

TEST_F(BridgesWithLibrariesTest, AnAcceleratorLackingANameNeverCountsAsLoaded) {
    // Changing the variable after SetUp is enough, since Initialize looks for the library when it
    // is called.
    setenv("ZQ_KPX_LIBRARY", ZQ_STUB_KPX_PARTIAL, 1);
    EXPECT_EQ(evalLong("C_kpx.Initialize()"), -386);
    EXPECT_EQ(evalLong("C_kpx.Initialize()"), -386) << "a second try does not report success";
    // A function the library lacks answers with -10000 and an empty string, so the tuple keeps its
    // shape.
    EXPECT_EQ(evalText("C_kpx.GetParam(1, 'n')"), "(-10000, '')");
    EXPECT_EQ(evalLong("C_kpx.StartEcho()"), 21) << "the names found stay usable";
}

TEST_F(BridgesWithLibrariesTest, MessagesAndSharedValuesRoundTrip) {
    // Values are read back in the order they were written. The numbers need their full width and
    // sign: 4000000000 doesn't fit a signed 32-bit integer, and 2**64 - 1 not a signed 64-bit one.
    run("m = C_imshare.CIMShare()\n"
        "m.SetShareMsgType(5)\n"
        "m.WriteShareMsgInt(-3)\n"
        "m.WriteShareMsgUInt(4000000000)\n"
        "m.WriteShareMsgInt64(-2**40)\n"
        "m.WriteShareMsgUInt64(2**64 - 1)\n"
        "m.WriteShareMsgStr('hi')\n"
        "m.WriteShareMsgStrToWStr('wide')\n");
    EXPECT_EQ(evalLong("m.PutMsgToIM()"), 1);
    run("r = C_imshare.CIMShare()");
    EXPECT_EQ(evalLong("r.GetShareAgentMsg()"), 1);
    // The last read finds the message used up and gives None.
    EXPECT_EQ(evalText("(r.GetShareMsgType(), r.ReadShareMsgInt(), r.ReadShareMsgUInt(), r.ReadShareMsgInt64(),"
                       " r.ReadShareMsgUInt64(), r.ReadShareMsgStr(), r.ReadShareMsgWStrToStr(), r.ReadShareMsgStr())"),
              "(5, -3, 4000000000, -1099511627776, 18446744073709551615, 'hi', 'wide', None)");
    EXPECT_EQ(evalLong("r.GetShareAgentMsg()"), 0) << "nothing more is waiting";
    EXPECT_EQ(evalLong("m.SendMsgToLauncher()"), 1) << "the same handle twice";

    auto live = stub<int()>(ZQ_STUB_IMSHARE, "StubImShare_LiveMessages");
    EXPECT_EQ(live(), 2) << "two objects hold two messages";
    // Dropping the only reference frees the object at once, so the count can be checked without
    // running the collector.
    run("del r");
    EXPECT_EQ(live(), 1) << "deleting one frees only its own";
    // An object of a Python subclass is freed by another route than the plain type, and it must
    // release its message as well: the count goes from 1 to 2 and back.
    run("class Mine(C_imshare.CIMShare): pass\nmine = Mine()\nmine.WriteShareMsgInt(1)");
    EXPECT_EQ(live(), 2);
    run("del mine");
    EXPECT_EQ(live(), 1);

    run("C_imshare.SetShareValueInt('a', -1)\n"
        "C_imshare.SetShareValueUInt('b', 4000000000)\n"
        "C_imshare.SetShareValueInt64('c', -2**62)\n"
        "C_imshare.SetShareValueUInt64('d', 2**63 - 1)\n"
        "C_imshare.SetShareValueStr('e', 'text')\n"
        "C_imshare.SetShareValueStrToWStr('f', 'wide')\n");
    EXPECT_EQ(evalText("(C_imshare.GetShareValueInt('a'), C_imshare.GetShareValueUInt('b'),"
                       " C_imshare.GetShareValueInt64('c'), C_imshare.GetShareValueUInt64('d'),"
                       " C_imshare.GetShareValueStr('e'), C_imshare.GetShareValueWStrToStr('f'),"
                       " C_imshare.GetShareValueStr('missing'))"),
              "(-1, 4000000000, -4611686018427387904, 9223372036854775807, 'text', 'wide', None)");
    // The items are evaluated from left to right: the value is there, the first delete removes it,
    // the second finds nothing, and the last check confirms that.
    EXPECT_EQ(evalText("(C_imshare.HasShareValue('e'), C_imshare.DelShareValue('e'), C_imshare.DelShareValue('e'),"
                       " C_imshare.HasShareValue('e'))"),
              "(1, 1, 0, 0)");
    // Shared unsigned values stop at 2**63 - 1, although a message takes up to 2**64 - 1; anything
    // above raises and isn't cut short.
    EXPECT_EQ(raised("C_imshare.SetShareValueUInt64('d', 2**63)"), "OverflowError");
}

TEST_F(BridgesWithLibrariesTest, AgentAndCompanionProgramsPassThrough) {
    EXPECT_EQ(evalText("(C_imshare.IsAgentInit(), C_imshare.GetAgentName())"), "(0, None)");
    EXPECT_EQ(evalText("(C_imshare.InitAgentWithIds(1, 2, 3, 4), C_imshare.InitAgentWithKey('key'))"), "(10, 3)");
    EXPECT_EQ(evalText("(C_imshare.IsAgentInit(), C_imshare.GetAgentName())"), "(1, 'stub-agent')")
        << "only the low byte of a truth counts";
    // A path the library doesn't give comes back as None, not as an empty string.
    EXPECT_EQ(evalText("(C_imshare.GetLauncherExePath(), C_imshare.GetLauncherDirPath(), C_imshare.GetImExePath(),"
                       " C_imshare.GetImDirPath(), C_imshare.IsImRunning(), C_imshare.IsLauncherRunning())"),
              "('/opt/launcher/launcher', '/opt/launcher', None, '/opt/im', 1, 0)");
    auto last = stub<const char*()>(ZQ_STUB_IMSHARE, "StubImShare_LastText");
    EXPECT_EQ(evalLong("C_imshare.OpenLauncher()"), 1);
    // Arguments left out reach the library as null pointers, which it prints as (null); an empty
    // string would print nothing there.
    EXPECT_STREQ(last(), "(null)|(null)");
    EXPECT_EQ(evalLong("C_imshare.OpenLauncher('-silent')"), 1);
    EXPECT_STREQ(last(), "-silent|(null)");
    run("C_imshare.UnInitAgent()");
    EXPECT_EQ(evalLong("C_imshare.IsAgentInit()"), 0);
}

TEST_F(BridgesWithLibrariesTest, BrisvaleStartsAndStopsThePlatformSdk) {
    // The callback runs inside DoMiscFunc, as no frame is stepped here. Its first value is 0 for
    // success and 1 for failure, and the second repeats the type asked for.
    run("s = CPluginShare.Create('ShareBrisvale')\n"
        "s.ConfigDeveloperInfo({'appId': '1'})\n"
        "s.DoMiscFunc({'type': 'initSDK'}, answer)\n");
    // From here on the SDK answers 0 to its start, which the plug-in reports as failure, so the
    // same request now gives 1.
    stub<void(std::uint8_t)>(ZQ_STUB_PLATFORM_SDK, "StubPlatformSdk_SetInitAnswer")(0);
    run("s.DoMiscFunc({'type': 'initSDK'}, answer)\ns.DoMiscFunc({'type': 'shutdownSDK'}, answer)");
    EXPECT_EQ(evalText("got"), "[(0, {'type': 'initSDK'}), (1, {'type': 'initSDK'}), (0, {'type': 'shutdownSDK'})]");
    EXPECT_EQ(stub<int()>(ZQ_STUB_PLATFORM_SDK, "StubPlatformSdk_Calls")(), 201);
    EXPECT_EQ(logCount("ZuviZid.dll"), 0);
    // Another plug-in given the same request answers 1 with an error message in place of the type.
    run("got.clear()\nCPluginShare.Create('ShareWechat').DoMiscFunc({'type': 'initSDK'}, answer)");
    EXPECT_EQ(evalText("got"), "[(1, {'errMsg': 'Win32 not support!'})]") << "only the Brisvale plug-in starts it";
}

}  // namespace
}  // namespace engine::testing

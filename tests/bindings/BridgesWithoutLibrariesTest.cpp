// Without the outside libraries (the default here), every bridge answers at once with its
// "not loaded" or fixed result, as the scripts have always seen it on a machine without them.
#include "BridgeModuleHost.h"
#include "platform/NotAvailable.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

class BridgesWithoutLibrariesTest : public BridgeModuleTest {
protected:
    void SetUp() override {
        BridgeModuleTest::SetUp();
        installBridges(folder_.string());
        run("def answers(module):\n"
            "    return {n: getattr(module, n)() for n in dir(module) if not n.startswith('_')}\n");
    }
};

TEST_F(BridgesWithoutLibrariesTest, EveryVoiceMethodReportsAndAnswersTheLoadErrorCode) {
    run("voice = answers(C_voice)\nvoiceEx = answers(C_voiceEx)");
    EXPECT_EQ(evalLong("len(voice)"), 76);
    EXPECT_EQ(evalLong("len(voiceEx)"), 30);
    // Both files are missing from the folder: -99996.
    EXPECT_EQ(evalText("sorted(n for n, v in voice.items() if v != -99996)"), "['Bound']");
    EXPECT_EQ(evalLong("voice['Bound']"), -99999);
    EXPECT_EQ(evalText("sorted(n for n, v in voiceEx.items() if v != -99996)"), "[]");
    EXPECT_EQ(evalText("C_voice.GetFileVersion(isDLL=True)"), "") << "the version text, without a library call";
    EXPECT_EQ(evalLong("C_voice.GetFileVersion()"), -99996);
    for (const char* name : {"VoiceEngine_Init", "VoiceEngine_Pause", "VoiceEngine_SetCtrlParam",
                             "SongEngine_StopPlayVoice", "AudioEngine_PlayAudio", "VoiceEngineEx_SetControl",
                             "VoiceEngineEx_ConvertZqaFormat"})
        EXPECT_GE(logCount(std::string("<class 'Exception'>: ") + name + "\n"), 1) << name;
    EXPECT_GE(logCount("stack:"), 106);
    EXPECT_EQ(takeError(), "") << "no exception reaches the script";
}

TEST_F(BridgesWithoutLibrariesTest, TheAcceleratorAnswersItsUnresolvedValues) {
    EXPECT_EQ(evalLong("C_kpx.Initialize()"), -386);
    EXPECT_EQ(evalLong("C_kpx.StartEcho()"), -10000);
    EXPECT_EQ(evalText("C_kpx.GetKPXVersion()"), "00000");
    EXPECT_EQ(evalText("C_kpx.GetStatus(1)"), "(-10000, 0, '')");
    EXPECT_EQ(evalText("C_kpx.GetParam(1, 'x')"), "(-10000, '')");
    EXPECT_EQ(evalText("C_kpx.GetTargetServers()"), "(0, [])");
    EXPECT_EQ(evalText("C_kpx.SetLogInfo('x', 1)"), "None");
    EXPECT_EQ(evalLong("C_kpx.Destroy()"), 0);
    // A refused request frees its holder: the callable is held by nothing but the script.
    run("import sys\ncalls = []\ndef answer(*a): calls.append(a)\nbefore = sys.getrefcount(answer)");
    EXPECT_EQ(evalLong("C_kpx.AccessRequest('host', answer)"), -10000);
    EXPECT_EQ(evalLong("C_kpx.AccessDelay('host', 3, answer)"), -10000);
    EXPECT_EQ(evalLong("sys.getrefcount(answer) - before"), 0);
    frame(0.016f);
    EXPECT_EQ(evalText("calls"), "[]");
    // Bad arguments: the error log names the call and the answer stays fixed.
    EXPECT_EQ(evalLong("C_kpx.AccessRequest(1, answer)"), -1);
    EXPECT_EQ(evalText("C_kpx.GetStatus('x')"), "(0, 0, '')");
    EXPECT_GE(logCount("CKPX_AccessRequest"), 1);
    EXPECT_EQ(takeError(), "");
    EXPECT_EQ(raised("C_kpx.GetParam('x', 'y')"), "TypeError") << "GetParam raises the parser's error";
}

std::vector<std::string> g_notAvailable;

TEST_F(BridgesWithoutLibrariesTest, TheMessagingShareAnswersNothingAfterOneLine) {
    // The library, once an earlier test loaded it, stays for the process, and so does the fact
    // that its line was written.
    inFreshProcess([this] {
        platform::setNotAvailableSink([](const char* line) { g_notAvailable.push_back(line); });
        EXPECT_EQ(evalLong("C_imshare.InitAgent()"), 0);
        EXPECT_EQ(evalLong("C_imshare.IsAgentInit()"), 0);
        EXPECT_EQ(evalText("C_imshare.GetAgentName()"), "None");
        EXPECT_EQ(evalText("C_imshare.GetShareValueStr('k')"), "None");
        EXPECT_EQ(evalLong("C_imshare.GetShareValueUInt64('k')"), 0);
        EXPECT_EQ(evalText("C_imshare.SetShareValueInt('k', 3)"), "None");
        run("m = C_imshare.CIMShare(1, 2)\nm.WriteShareMsgStr('x')");
        EXPECT_EQ(evalText("m.ReadShareMsgStr()"), "None");
        EXPECT_EQ(evalLong("m.SendMsgToIM()"), 0);
        run("del m");
        platform::setNotAvailableSink(nullptr);
        EXPECT_EQ(g_notAvailable,
                  std::vector<std::string>{"the messaging share library is not available on this platform"});
        EXPECT_EQ(raised("C_imshare.SetShareValueUInt64('k', 2**63)"), "OverflowError");
    });
}

}  // namespace
}  // namespace engine::testing

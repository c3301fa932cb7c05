// C_speech from a game's scripts: its three types and their wrapper rules, the fixed answers,
// the recognition settings' routing, and voice messages uploaded and downloaded against the
// test suite's server.
#include <gtest/gtest.h>

#include "tests/app/NetworkScripts.h"

namespace apptest {
namespace {

// Runs Python scripts in the real program and compares the events they report, in order, with a
// fixed list, then checks the engine log or the bytes the server received. The fixture joins a
// test server and a game root, and runScript puts the imports and the short names S and H in front
// of a script body before it runs both together. One test covers singleton lifetime, fixed answers
// and bad arguments; the other polls an upload and a download until neither is still running.
class SpeechEndToEnd : public ::testing::Test {
protected:
    std::vector<std::string> runScript(const std::string& body, RunResult& result) {
        return runNetworkScript(root_, server_,
                                "import C_speech, os\nS = C_speech.CSpeechEngine\nH = C_speech.CSpeechHttpEngine\n" + body,
                                result);
    }

    // Declared before root_, so it is constructed first and destroyed last: the server outlives
    // the game root whose scripts talk to it.
    zqtest::TestHttpServer server_;
    GameRoot root_;
};

TEST_F(SpeechEndToEnd, OneWrapperPerEngineFixedAnswersAndWrappersThatOutliveDestroy) {
    RunResult result;
    // An engine built with S() or V() is not the shared instance: its status calls give None and
    // log a warning, as do those on a wrapper kept after Destroy. The time set with
    // SetOutTime(5000) is different: the instance made after H.Destroy() still answers 5000, not
    // the initial 60000.
    const auto events = runScript(R"(
def Start():
    event('types %s %s' % (S.__name__, H.__name__))
    a = S.GetInstance()
    event('same %s' % (a is S.GetInstance()))
    loose = S()
    event('loose %r %r' % (loose.GetSpeechStatus(), loose.StartRecord('x.amr')))
    event('fixed %r %r %r %r %r %r %r' % (a.GetRecordTimeLimit(), a.RequestRecordPermission(), a.PauseRecord(),
                                          a.ContinueRecord(), a.BoundVoiceEx(1, 2), loose.RecordPermission(),
                                          loose.IsOtherAudioPlaying()))
    event('voiceEx %r %r' % (a.InitVoiceEx(None), a.InitVoiceEx({'productId': 3, 'zqaLong': 60, 7: 'x'})))
    event('bad arguments %r %r %r' % (a.StartRecord(5), a.StartPlay(), a.ChangePcm2Amr('one')))
    h = H.GetInstance()
    event('out time %r' % h.GetOutTime())
    h.SetOutTime(5000)
    S.Destroy()
    event('old %r' % a.GetSpeechStatus())
    c = S.GetInstance()
    event('new %s %r' % (c is a, c.GetSpeechStatus()))
    H.Destroy()
    event('old http %r' % h.GetOutTime())
    again = H.GetInstance()
    event('new http %s %r' % (again is h, again.GetOutTime()))
    event('bad path %r %r' % (again.GetUploadStatus(5), again.Upload('only one')))
    try:
        again.GetUploadUrl(5)
    except TypeError:
        event('GetUploadUrl raised')
    V = C_speech.CVoiceRecognitionEngine
    r = V.GetInstance()
    event('vr %s %s %r %r %r' % (V.__name__, r is V.GetInstance(), r.StartVR('none.amr', 11025),
                                  r.GetVRStatus('none.amr'), r.GetVrSelect()))
    r.SetVrSelect(2)
    r.SetVrUrl('https://dictation.example/d')
    event('vr urls %r %r %r' % (r.GetVrUrl(), r.GetVrAppKey() != '', r.GetVRTimeLimit()))
    r.SetVrSelect(0)
    event('token side %r %r %r' % (r.GetVrUrl(), r.GetVrAppKey(), r.GetCuid()))
    r.SetTokenTime(2 ** 40)
    event('token time %r' % r.GetTokenTime())
    loose_vr = V()
    event('loose vr %r %r %r' % (loose_vr.SetServiceType(1), loose_vr.GetServiceType(), loose_vr.GetVrSelect()))
    V.Destroy()
    event('old vr %r' % r.GetVRStatus('none.amr'))
    finish()
)",
                                  result);
    // The whole list is compared, so an extra, missing or reordered event fails. The token time
    // 1099511627776 is 2 ** 40, which shows that a value wider than 32 bits comes back whole.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "types CSimpleSpeechEngine CSimpleSpeechHttpEngine",
                          "same True",
                          "loose None None",
                          "fixed -1 -1 0 0 -99999 0 0",
                          "voiceEx -1 -1",
                          "bad arguments 0 0 -100",
                          "out time 60000",
                          "old None",
                          "new False 0",
                          "old http None",
                          "new http False 5000",
                          "bad path -1 0",
                          "GetUploadUrl raised",
                          "vr CSimpleVoiceRecognitionEngine True -2 -3 0",
                          "vr urls 'https://dictation.example/d' True 60000",
                          "token side 'https://dictation.example/d' '' '1928fzypdp'",
                          "token time 1099511627776",
                          "loose vr None None 0",
                          "old vr None",
                      }));
    const std::string& all = result.engineLog;
    // Two calls reach a wrapper without an engine: loose.GetSpeechStatus() and a.GetSpeechStatus()
    // after S.Destroy(). The call on the new instance c answers 0 and adds no warning.
    EXPECT_EQ(linesContaining(all, "Warning: SimpleSpeechEngine getSpeechStatus failed!(").size(), 2u) << all;
    EXPECT_EQ(linesContaining(all, "Warning: SimpleSpeechEngine startRecord failed!(").size(), 1u) << all;
    EXPECT_EQ(linesContaining(all, "Warning: SimpleSpeechHttpEngine getOutTime failed!(").size(), 1u) << all;
    EXPECT_FALSE(linesContaining(all, "BoundVoiceEx not support for this platform!").empty());
    EXPECT_EQ(linesContaining(all, "Warning: SimpleVoiceRecognitionEngine setServiceType failed!(").size(), 1u);
    // Only the call after V.Destroy() counts here. The earlier GetVRStatus on the live engine
    // answers -3 for the same file without this warning.
    EXPECT_EQ(linesContaining(all, "Warning: SimpleVoiceRecognitionEngine getVRStatus failed!(").size(), 1u);
}

TEST_F(SpeechEndToEnd, AVoiceMessageGoesUpAndComesBackDown) {
    RunResult result;
    // Status 1 means still running, so Loop returns 0 until neither transfer reports it; past the
    // deadline it reports an extra event, which fails the comparison instead of hanging. The query
    // decodes to 0,stored/1, and GetUploadUrl gives the part after the comma.
    const auto events = runScript(R"(
VOICE = os.path.abspath('message.mzqa')
COPY = os.path.abspath('copy.mzqa')
with open(VOICE, 'wb') as f:
    f.write(bytes(range(64)))
h = None
def Start():
    global h
    h = H.GetInstance()
    event('upload %r' % h.Upload(VOICE, HTTP + '/answer?text=0%2Cstored%2F1'))
    event('download %r' % h.Download(COPY, HTTP + '/file/700', rid=3, uId=4))
def Loop(t):
    if time.time() > _deadline[0]:
        event('deadline passed')
        return 1
    if h is None or h.GetUploadStatus(VOICE) == 1 or h.GetDownloadStatus(COPY) == 1:
        return 0
    event('up %r %r' % (h.GetUploadStatus(VOICE), h.GetUploadUrl(VOICE)))
    with open(COPY, 'rb') as f:
        data = f.read()
    event('down %r %r' % (h.GetDownloadStatus(COPY), data == bytes(i % 251 for i in range(700))))
    return 1
)",
                                  result);
    EXPECT_EQ(events, (std::vector<std::string>{"upload 1", "download 1", "up 100 'stored/1'", "down 100 True"}));
    // The length 4 is needed because the first byte is zero: without it the string would end
    // there, be empty, and be found in any body.
    EXPECT_EQ(server_.lastBody().find(std::string(reinterpret_cast<const char*>("\0\1\2\3"), 4)) != std::string::npos,
              true);
}

}  // namespace
}  // namespace apptest

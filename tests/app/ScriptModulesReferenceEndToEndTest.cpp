// What the reference entries of the smaller script modules say, run through the real program:
// each case is a script expression and the answer its entry names (window points y down, bytes
// from the top, the codes a missing outside library gives, what a callback receives, the text
// forms and log files written).
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// One triangle a unit wide.
const char* const kTriangle = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0 0.5 0\nf 1 2 3\n";

// A full-window layer that notes its touches, a triangle 40 points wide in the middle, an error log
// written plain and with a key, a named log written with encode type 1 and a download from a port
// nothing listens on; the cases run once the log worker and the download are through.
const char* const kScene = R"(
import math, os, re, struct
import C_ext, C_debug, C_marshal, C_slot, C_audio, C_kpx, C_imshare, C_imnet
import C_speech, C_voice, C_voiceEx, C_wwise, C_extend
import C_object as C
director = C.CDisplayLinkDirector.GetInstance()
A = C_audio.CAudioEngine.GetInstance()
S = C_speech.CSpeechEngine.GetInstance()
H = C_speech.CSpeechHttpEngine.GetInstance()
V = C_speech.CVoiceRecognitionEngine.GetInstance()
W = C_wwise.CWwiseEngine.GetInstance()
DOWNLOAD = os.path.abspath('../voice.zqa')
touches, loaded = [], []
class Pad(C.CLayer):
    def OnTouchBegan(self, touch, e):
        x, y = touch.GetLocation()
        touches.append(((round(x), round(y)), touch.GetLocationInView()))
        return 1
scene, pad, model = C.CScene(), Pad(), C.CSprite3D('triangle.obj')
def pointer():
    for button, (x, y) in ((0, (100, 40)), (1, (110, 50))):
        C_ext.DispatchMouseMoveEvent(x, y)
        C_ext.DispatchMouseButtonEvent(button, 1)
        C_ext.DispatchMouseButtonEvent(button, 0)
    return touches
def error_callbacks():
    got = []
    C_debug.SetErrorCallback(lambda *a: got.append(a))
    C_debug.PrintError('plain')
    C_debug.PrintError('')
    C_debug.SetErrorCallback(lambda *a: got.append(a), returnLocs=1)
    C_debug.PrintError('mode1')
    C_debug.SetErrorCallback(None)
    C_debug.PrintError('after')
    return got
def error_logs():
    plain, keyed = open('../err.txt').read(), open('../keyed.txt').read()
    stamped = re.fullmatch(r'\[\d{4}-\d\d-[ \d]\d \d\d:\d\d:\d\d\]\nfirst\ncoloured\n', plain) is not None
    return stamped, set(keyed) <= set('0123456789ABCDEF'), len(keyed) % 16, 'second' in keyed
def slot_order():
    signal, got = C_slot.CSignal(), []
    def f(*a): got.append(('f',) + a)
    def g(*a): got.append(('g',) + a)
    signal.connect(f)
    signal.connect(g)
    signal.connect(f)
    signal.emit(1)
    signal.disconnect((id(f),), iskey=1)
    signal(2)
    signal.disconnect(None, iskey=1)
    signal.emit(3)
    return got
def slot_raise():
    signal, got = C_slot.CSignal(), []
    def f(*a): raise ValueError('boom')
    signal.connect(f)
    signal.connect(got.append)
    return outcome(lambda: signal.emit(1)), got
def unbound():
    class Kind:
        changed = C_slot.CUnbound()
    a, b = Kind(), Kind()
    return (isinstance(Kind.changed, C_slot.CUnbound), isinstance(a.changed, C_slot.CSignal),
            a.changed is a.changed, a.changed is b.changed)
def packet_lengths():
    net = C_imnet.CNet()
    net.PacketPrepare(513)
    net.PacketAddI(1, 4)
    first = net.PacketSend()
    net.PacketPrepare(1)
    net.PacketAddI(1, 3)
    net.PacketAddUI(7, 8)
    net.PacketAddS('ab')
    return first, net.PacketSend()
def voice_files():
    with open('../second.pcm', 'wb') as pcm:
        pcm.write(b''.join(struct.pack('<h', int(8000 * math.sin(i / 10))) for i in range(8000)))
    with open('../short.pcm', 'wb') as pcm:
        pcm.write(bytes(4000))
    return (S.ChangePcm2Amr('../second.pcm', '../second.zqa'), S.GetFileLength('../second.zqa'),
            S.ChangeMzqa2Wav('../second.zqa', '../second.wav'), S.ChangePcm2Amr('../short.pcm', '../short.zqa'),
            S.ChangePcm2Amr('../none.pcm', '../none.zqa'), S.ChangeMzqa2Wav('../none.zqa', '../none.wav'),
            S.ChangePcm2Amr(5, 'x'), S.GetFileLength('../none.zqa'))
def Start():
    pad.SetContentSize(960, 640)
    scene.AddChild(pad)
    pad.SetTouchEnabled(1)
    model.SetScale(40)
    model.SetPos(480, 320, 0)
    scene.AddChild(model)
    director.RunWithScene(scene)
    C_debug.SetStdErr('../err.txt')
    C_debug.PrintError('first')
    C_debug.ColorPrint('red', 'coloured', outputStdErr=True)
    C_debug.SetStdErr('../keyed.txt', key='12345678')
    C_debug.PrintError('second')
    C_debug.SetStdErr('')
    C_debug.PrintError('third')
    H.Download(DOWNLOAD, 'http://127.0.0.1:1/voice.zqa')
    C_extend.LoadAnimation3DAsync('missing.c3b', lambda *a: loaded.append(a), 'param')
def written(*paths):
    try:
        return all(open(path).read() for path in paths)
    except OSError:
        return False
# The encode type applies to every log file the worker writes after it, so it comes once the
# error logs are written.
def through():
    global encoded
    if not written('../err.txt', '../keyed.txt') or H.GetDownloadStatus(DOWNLOAD) == 1 or not loaded:
        return False
    if not encoded:
        encoded = True
        C_debug.SetLogEncodeType(1)
        C_debug.Output('named.txt', 'abcd\n')
    return written('named.txt')
frames, encoded = 0, False
def Loop(seconds):
    global frames
    frames += 1
    if frames < 3 or (not through() and frames < 3000):
        return 0
    for case in CASES:
        event('%s -> %s' % (case, outcome(lambda: eval(case))))
    return 1
)";

// The cases as a script list CASES, each expression a string literal.
std::string caseList(const std::vector<std::pair<std::string, std::string>>& cases) {
    std::string list = "CASES = [\n";
    for (const auto& [expression, answer] : cases) {
        std::string literal;
        for (char c : expression) {
            if (c == '\\' || c == '"') literal += '\\';
            literal += c;
        }
        list += "    \"" + literal + "\",\n";
    }
    return list + "]\n";
}

TEST(ScriptModulesReferenceEndToEnd, TheEntriesOfTheSmallerModulesAnswerWhatTheySay) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        // C_ext: window points from the top left, a touch per press of either button; the frame's
        // rows from the top with the fourth byte 255; the command line joined by spaces.
        {"pointer()", "[((100, 600), (100.0, 40.0)), ((110, 590), (110.0, 50.0))]"},
        {"len(C_ext.GetBitmap(0, 5)), C_ext.GetBitmap(2, 1)[3::4]", R"((0, b'\xff\xff'))"},
        {"C_ext.GetBitmap(100000, 100000)", "ValueError: GetBitmap: 100000 x 100000 is larger than a frame can be"},
        {"C_ext.ResizeGLView(0, 5)", "ValueError: ResizeGLView: 0 x 5 is not a window size"},
        {"C_ext.AppCmd().endswith('/bin/zqgame one two three')", "True"},
        // C_debug: what ReloadModule answers, what the error callback receives in both modes,
        // the error-log files and the encode type's named log.
        {"C_debug.ReloadModule('json')", "1"},
        {"C_debug.ReloadModule('nosuchmodule')", "ModuleNotFoundError: No module named 'nosuchmodule'"},
        {"error_callbacks()", "[('plain',), ('mode1', 0, None)]"},
        {"error_logs()", "(True, True, 0, False)"},
        {"open('named.txt', 'rb').read()", R"(b'acag\n\n')"},
        // C_marshal: the text form and what it refuses.
        {"C_marshal.dumps([1, 'a', 2.5, None, (1, 2), {'k': 1}])", R"('[1,a,2.5,\\N,(1,2,),{k:1,},]')"},
        {"C_marshal.dumps(object())", "ValueError: unmarshallable object"},
        {"C_marshal.dumps({1})", "ValueError: unmarshallable object"},
        {"C_marshal.dump(1, 5)", "TypeError: marshal.dump() 2nd arg must be file"},
        {"C_marshal.load(5)", "TypeError: marshal.load() arg must be file"},
        {"C_marshal.loads('garbage')", "'garbage'"},
        {"C_marshal.loads('(1,2')", "TypeError: TYPE_TUPLE:"},
        // C_slot: a reconnected callable moves last; keys; a raising slot stops the emit.
        {"slot_order()", "[('g', 1), ('f', 1), ('g', 2)]"},
        {"slot_raise()", "('ValueError: boom', [])"},
        {"outcome(lambda: C_slot.CSignal().connect(5)).split(' at ')[0]", "'TypeError: <int object'"},
        {"unbound()", "(True, True, True, False)"},
        // C_audio without music.
        {"A.GetAudioDuration(), A.WillPlayBackgroundMusic(), A.IsBackgroundMusicPlaying()", "(-1.0, 0, 0)"},
        // C_kpx and C_imshare without their libraries.
        {"C_kpx.Initialize(), C_kpx.GetKPXVersion(), C_kpx.StartEcho(), C_kpx.GetParam(1, 'a'), "
         "C_kpx.GetStatus(1), C_kpx.GetTargetServers(), C_kpx.Destroy()",
         "(-386, '00000', -10000, (-10000, ''), (-10000, 0, ''), (0, []), 0)"},
        {"C_kpx.AccessRequest(5, None), C_kpx.GetStatus('x'), C_kpx.HttpSend(b'ab', 1)", "(-1, (0, 0, ''), -10000)"},
        {"C_imshare.InitAgent(), C_imshare.IsAgentInit(), C_imshare.GetShareValueStr('k'), "
         "C_imshare.HasShareValue('k'), C_imshare.OpenLauncher(), C_imshare.CIMShare().SendMsgToIM(), "
         "C_imshare.CIMShare().ReadShareMsgStr()",
         "(0, 0, None, 0, 0, 0, None)"},
        // C_imnet: a frame's length with its header; sizes other than 1, 2, 4 and 8.
        {"packet_lengths()", "(8, 16)"},
        {"C_imnet.CNet().UnpackInt(3)", "ValueError: UnpackInt not support 3 bypte decompress!"},
        {"C_imnet.CNet().SetCryptKey('1234567')", "None"},
        // C_extend: the camera mask, what a missing file or node answers, the file Save3DToFile writes.
        {"C_extend.GetSprite3DNum(False, 1), C_extend.GetSprite3DNum(True, 1), C_extend.GetSprite3DNum(False, 2), "
         "C_extend.Get3DTrianglesAndBonesNum(1), C_extend.GetEnabledParticle3DTotalNum()",
         "(1, 0, None, (1, 0), 0)"},
        {"C_extend.Get3DFileType('missing.c3t'), C_extend.GetSprite3DMeshDatas('missing.c3t'), "
         "C_extend.IsOwnBySprite3D(None), C_extend.IsOwnBySprite3D(model), C_extend.GetRootBoneList(None), "
         "C_extend.GetChildBonesListByName(model, 'arm')",
         "('', None, None, 0, None, None)"},
        {"loaded", "[(0, 'param')]"},
        {"C_extend.GetNodeConnectedCanvas(None)", "TypeError: GetNodeConnectedCanvas: the node is not a live engine node"},
        {"C_extend.Save3DToFile(os.path.abspath('../saved'), 'obj', {}), "
         "C_extend.Save3DToFile(os.path.abspath('../saved'), 'c3t', {}), os.path.exists('../saved.c3t')",
         "(0, 1, True)"},
        // C_wwise: -1 reaches the scripts as an unsigned 32-bit number.
        {"C_wwise.SoundEngine_LoadBank('Init'), C_wwise.SoundEngine_PrepareEvent(0, []), "
         "C_wwise.SoundEngine_SetGameObjectAuxSendValues(1, {}), W.AddBasePath('x'), W.SetBankPath('x')",
         "(4294967295, 4294967295, 4294967295, 4294967295, 4294967295)"},
        {"C_wwise.SoundEngine_StopAll(1), C_wwise.SoundEngine_StopPlayingID(1, 0), "
         "C_wwise.SoundEngine_CancelEventCallback(1), C_wwise.SoundEngine_GetNearestPoint([], [0, 0, 0]), "
         "C_wwise.SoundEngine_PostEvent(1, 1)",
         "(1, 1, 1, None, 0)"},
        {"C_wwise.SoundEngine_SetDebugMode(1), C_wwise.SoundEngine_SetDebugMode(0), C_wwise.SoundEngine_SetMaxPoolNum(60), "
         "C_wwise.SoundEngine_SetMaxPoolNum(50), C_wwise.SoundEngine_SetMemConfig({}), "
         "C_wwise.SoundEngine_SetStreamMgrConfig(0)",
         "(0, 1, 50, 60, 0, 0)"},
        // C_voice and C_voiceEx with neither voice library file beside the program.
        {"C_voice.EnableMic(1), C_voice.GetFileVersion(), C_voice.InitAsync(None, {}), C_voice.StartPlay('a'), "
         "C_voice.Bound(), C_voiceEx.Init({}), C_voiceEx.PollLoadTask()",
         "(-99996, -99996, -99996, -99996, -99999, -99996, -99996)"},
        // C_speech: states and what a refused call answers; a download from a closed port.
        {"S.GetSpeechStatus(), S.StartPlay('missing.zqa'), H.GetUploadStatus('never.zqa'), "
         "V.GetVRStatus('never.zqa'), V.StartVR('never.zqa', 11025)",
         "(0, 0, 0, -3, -2)"},
        {"H.GetDownloadStatus(DOWNLOAD)", "-1001"},
        // One second of 8000 Hz PCM as a voice message, its length in milliseconds, and the codes.
        {"voice_files()", "(0, 1000.375, 0, -11, -102, -21, -100, 0.0)"},
        {"S.GetRecordTime(), S.GetRecordVolume(), S.PauseRecord(), S.ContinueRecord(), S.EndPlay(), S.EndRecord()",
         "(0, 0.0, 0, 0, 1, 0)"},
    };
    std::vector<std::string> expected;
    for (const auto& [expression, answer] : cases) expected.push_back(expression + " -> " + answer);
    GameRoot root;
    root.writeScript("../Resources/triangle.obj", kTriangle);
    root.writeGame(caseList(cases) + kScene);
    const RunResult result = root.run({}, {"one", "two three"});
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> events = root.events();
    ASSERT_EQ(events.size(), expected.size()) << result.output;
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], expected[i]);
    EXPECT_NE(result.output.find("ERROR:IM SetCryptKey key is null or hex bits is not enough!"), std::string::npos)
        << result.output;
}

// With a voice library beside the program, a wrong argument answers -99999 (False for an
// asynchronous start) and the calls that are not there here answer their fixed codes.
TEST(ScriptModulesReferenceEndToEnd, WithTheVoiceLibraryAWrongArgumentAnswersItsCode) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C_voice.EnableMic('on'), C_voice.EnableMic(1)", "(-99999, 0)"},
        {"C_voice.InitAsync(None), C_voice.ReleaseAsync(), C_voiceEx.AudioDuration(5)", "(False, -99999, -99999)"},
        {"C_voice.StartPlay('a'), C_voice.GetCtrlParam(99999), C_voice.Bound()", "(-1, -1, -99999)"},
    };
    std::vector<std::string> expected;
    for (const auto& [expression, answer] : cases) expected.push_back(expression + " -> " + answer);
    GameRoot root;
    std::filesystem::copy_file(ZQ_VOICE_ENGINE_STUB, std::filesystem::path(root.path()) / "bin" / "libVoiceEngine.so");
    root.writeGame(caseList(cases) + R"(
import C_voice, C_voiceEx
def Start():
    for case in CASES:
        event('%s -> %s' % (case, outcome(lambda: eval(case))))
def Loop(seconds):
    return 1
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events(), expected) << result.output;
}

}  // namespace
}  // namespace apptest

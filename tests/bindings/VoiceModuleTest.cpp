// C_voice and C_voiceEx with the stand-in voice-chat library: the records the library reads,
// the answers built from what it writes, the asynchronous forms completing on the game thread,
// and the library's events reaching the registered script object.
#include <dlfcn.h>

#include <filesystem>

#include "BridgeModuleHost.h"
#include "audio/SpeechAdapter.h"
#include "audio/VoiceEngineLoader.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Runs the two voice script modules against a stub library that records the calls it gets, returns
// chosen codes and raises events on request. A test calls a module function from script, then
// compares the answer with calls(), the stub's text of what arrived. answerWith sets a result
// beforehand, and fire makes the stub raise an event or complete a conversion. Asynchronous
// completions and events arrive while frames are stepped, so tests wait with frameUntil before
// reading `done` or `events`. The script globals made in SetUp are shared by the tests' snippets.
class VoiceModuleTest : public BridgeModuleTest {
protected:
    void SetUp() override {
        BridgeModuleTest::SetUp();
        installBridges(std::filesystem::path(ZQ_VOICE_ENGINE_STUB).parent_path().string());
        // Opening a library that is already loaded yields the same instance, so the control
        // functions looked up through this handle act on the state the modules see.
        stub_ = ::dlopen(ZQ_VOICE_ENGINE_STUB, RTLD_NOW);
        ASSERT_NE(stub_, nullptr);
        ASSERT_NE(voice::GetVoiceEngine(), nullptr);
        stub<void()>("VoiceEngineStubReset")();
        // Listener answers any method name with a function that appends the name and arguments to
        // `events`. Names starting with two underscores raise AttributeError, so Python's own
        // probing is not mistaken for an event.
        run("events = []\n"
            "class Listener:\n"
            "    def __getattr__(self, name):\n"
            "        if name.startswith('__'): raise AttributeError(name)\n"
            "        return lambda *a: events.append((name,) + a)\n"
            "listener = Listener()\n"
            "done = []\n"
            "def completed(*a): done.append(a)\n");
    }
    void TearDown() override {
        // A call a test left running keeps the speech side's real-time handlers installed.
        ClearRtFun();
        // TearDown also runs when an assertion in SetUp has failed, and the handle can still be
        // null then.
        if (stub_) ::dlclose(stub_);
        voice::VoiceEngineDestory();
        BridgeModuleTest::TearDown();
    }
    // F must match the exported function's real signature, since nothing checks the cast. An
    // unknown name gives a null pointer, and calling it would crash.
    template <class F>
    F* stub(const char* name) {
        return reinterpret_cast<F*>(::dlsym(stub_, name));
    }
    // Taking the record also empties it, so each comparison covers the calls since the previous
    // one. The text is copied into a string before the stub is used again.
    std::string calls() { return stub<const char*()>("VoiceEngineStubTakeCalls")(); }
    // The code stays in force for later calls of the same operation. Names ending in `.count` set
    // how many entries an answer holds instead.
    void answerWith(const char* operation, int code) { stub<void(const char*, int)>("VoiceEngineStubAnswer")(operation, code); }
    std::string fire(const char* event) { return stub<const char*(const char*)>("VoiceEngineStubFire")(event); }

    void* stub_ = nullptr;
};

TEST_F(VoiceModuleTest, InitDictionariesFillTheirRecords) {
    EXPECT_EQ(evalLong("C_voice.Init(listener, {'uid': 7, 'liveTimeout': 'soon', 'notListed': 1, 'vad': 1,"
                       " 'productNname': 'zq', 'cbInterval': 250})"),
              0);
    // Fields the dictionary leaves out show their defaults, and the unusable liveTimeout falls
    // back to 10000 instead of failing the call.
    EXPECT_EQ(calls(),
              "VoiceEngine.Init uid=7 productNname=zq vad=1 useFec=0 chatMode=0 liveTimeout=10000 logDir=(none) "
              "useNs=1 useNetDetect=0 usePLR=0 audioPktTimeOut=10000 loginTimeout=30000 cbInterval=250 "
              "autoSwitchSpeeker=0;");
    EXPECT_EQ(logCount("<class 'Exception'>: liveTimeout\n"), 1) << "the bad value is reported by its key";
    EXPECT_EQ(logCount("notListed"), 0) << "unlisted keys pass silently";
    // A key that is not a string is reported as `key`, and the entries after it are still read.
    EXPECT_EQ(evalLong("C_voice.Init(listener, {3: 'x', 'uid': 1})"), 0);
    EXPECT_EQ(logCount("<class 'Exception'>: key\n"), 1);
    EXPECT_NE(calls().find("VoiceEngine.Init uid=1 "), std::string::npos) << "the library is still called";

    EXPECT_EQ(evalLong("C_voice.Init2(listener, {'productId': 9, 'productName': 'p', 'logDir': '/l', 'useNs': 0,"
                       " 'loginTimeout': 5})"),
              0);
    // This record has its own fields and defaults: cbInterval is 1000 here when it is not given.
    EXPECT_EQ(calls(),
              "VoiceEngine.Init2 productId=9 productName=p logDir=/l useNs=0 useNetDetect=0 autoSwitchSpeeker=0 "
              "liveTimeout=10000 audioPktTimeOut=10000 loginTimeout=5 cbInterval=1000;");
    // A missing dictionary gives the modules' own failure code. The exception goes to the log and
    // is cleared, so the script sees a number and no error.
    EXPECT_EQ(evalLong("C_voice.Init(listener)"), -99999);
    EXPECT_EQ(logCount("<class 'Exception'>: VoiceEngine_Init_Impl\n"), 1);
    EXPECT_EQ(takeError(), "");
}

TEST_F(VoiceModuleTest, CallAndStreamRecordsPassEveryField) {
    EXPECT_EQ(evalLong("C_voice.StartCall(-5, 1, 2, 3000000000, 'room', 'token', 4, 5, 6, 'server', 65535, None)"), 0);
    // 3000000000 is above the signed 32-bit limit of 2147483647 and arrives intact, so that field
    // is unsigned. None arrives as a null text, and the omitted last number as 0.
    EXPECT_EQ(calls(), "VoiceEngine.StartCall -5,1,2,3000000000,room,token,4,5,6,server,65535,(none),0;");
    EXPECT_TRUE(isRtFunInstalled()) << "a started call installs the real-time handlers";
    EXPECT_EQ(evalLong("C_voice.StopCall(8)"), 0);
    EXPECT_FALSE(isRtFunInstalled());
    EXPECT_EQ(evalLong("C_voice.StartCall2(1, 2, 3, 300, 4, 5, 6, 7, 'a', 'b', 8, 9, 10, 'c', 11, '', -12)"), 0);
    // The fourth number keeps only its low byte, 300 - 256 = 44, and the empty text next to last
    // arrives as null. The next call passes 'd' there to show that a real text gets through.
    EXPECT_EQ(calls(), "VoiceEngine.StopCall 8;VoiceEngine.StartCall2 1,2,3,44,4,5,6,7,a,b,8,9,10,c,11,(none),-12;");
    EXPECT_EQ(evalLong("C_voice.StartCall2(1, 2, 3, 4, 4, 5, 6, 7, 'a', 'b', 8, 9, 10, 'c', 11, 'd', 12)"), 0);
    EXPECT_NE(calls().find(",c,11,d,12;"), std::string::npos);
    // The handlers are installed at this point by the StartCall2 calls above, which gives the
    // refused pause something to keep.
    answerWith("VoiceEngine.Pause", 3);
    EXPECT_EQ(evalLong("C_voice.PauseCall()"), 3);
    EXPECT_TRUE(isRtFunInstalled()) << "a refused pause keeps them";
    EXPECT_EQ(evalLong("C_voice.Pause()"), 3);
    EXPECT_EQ(evalLong("C_voice.Pause is C_voice.PauseCall or C_voice.Pause.__name__ == 'Pause'"), 1);

    EXPECT_EQ(evalLong("C_voice.PlayVoiceStream('u', 'v', -3, 65000, 7, 1, 2, 0.5, b'\\x00\\xff')"), 0);
    // The bytes start with a zero, yet both arrive with their length of 2, so the data is not
    // handled as a terminated string.
    EXPECT_NE(calls().find("VoiceEngine.PlayVoiceStream u,v,-3,65000,7,1,2,0.50,00ff,2;"), std::string::npos);
    EXPECT_EQ(evalLong("C_voice.SendUserData(4, 99, b'ab')"), 0);
    EXPECT_EQ(calls(), "VoiceEngine.SendUserData 4,0,6162;");
    EXPECT_EQ(evalLong("C_voice.StartRecordCall(1, '/r', 2)"), 0);
    EXPECT_EQ(evalLong("C_voice.StartRecordCall(1, '/r', 2, ratio=9)"), 0);
    // The ratio is 5 unless the keyword gives another.
    EXPECT_EQ(calls(), "VoiceEngine.StartRecordCall 1,/r,2,5;VoiceEngine.StartRecordCall 1,/r,2,9;");
    EXPECT_EQ(evalLong("C_voice.StartCall(1)"), -99999);
    // One bad call leaves two lines, one under the inner name ending in _Impl and one under the
    // outer name.
    EXPECT_EQ(logCount("<class 'Exception'>: VoiceEngine_StartCall_Impl\n"), 1);
    EXPECT_EQ(logCount("<class 'Exception'>: VoiceEngine_StartCall\n"), 1);
}

TEST_F(VoiceModuleTest, AsynchronousFormsCompleteOnTheGameThread) {
    answerWith("VoiceEngine.StartCall", -1);
    EXPECT_EQ(evalText("C_voice.StartCallAsync(1, 2, 3, 4, 'room', 'token', 4, 5, 6, 'server', 7, completed)"),
              "True");
    ASSERT_TRUE(frameUntil("len(done) == 1"));
    // The library's -1 is handed over as 2^32 - 1 = 4294967295.
    EXPECT_EQ(evalText("done"), "[(4294967295,)]") << "the result as an unsigned int";
    EXPECT_EQ(calls(), "VoiceEngine.StartCall 1,2,3,4,room,token,4,5,6,server,7,(none),0;")
        << "the texts reached the worker as copies";
    // The call was answered with -1, so it did not start and its handlers must not be installed.
    EXPECT_FALSE(isRtFunInstalled());

    EXPECT_EQ(evalText("C_voice.StartCall2Async(1, 2, 3, 4, 4, 5, 6, 7, 'a', 'b', 8, 9, 10, 'c', 11, 'd', 12, completed)"),
              "True");
    // `done` grows by one entry for each completion, so the awaited length also shows that no
    // earlier one is outstanding.
    ASSERT_TRUE(frameUntil("len(done) == 2"));
    EXPECT_TRUE(isRtFunInstalled());
    EXPECT_EQ(evalText("C_voice.StopCallAsync(3, completed)"), "True");
    ASSERT_TRUE(frameUntil("len(done) == 3"));
    EXPECT_FALSE(isRtFunInstalled());

    // Without a completion callable the call still runs; a line says so.
    EXPECT_EQ(evalText("C_voice.InitAsync(listener, {'uid': 3, 'logDir': '/d'})"), "True");
    EXPECT_EQ(logCount("VoiceEngine_InitAsync no init callback"), 1);
    // Here the completion callable travels inside the dictionary under `callback`, not as an
    // argument of its own.
    EXPECT_EQ(evalText("C_voice.Init2Async(listener, {'productName': 'n', 'callback': completed})"), "True");
    ASSERT_TRUE(frameUntil("len(done) == 4"));
    EXPECT_EQ(evalText("done[3]"), "(0,)");
    EXPECT_EQ(evalText("C_voice.ReleaseAsync(completed)"), "True");
    ASSERT_TRUE(frameUntil("len(done) == 5"));
    // Each form runs on a thread of its own: the one without a callable may come last.
    std::string all;
    // calls() empties the stub's record each time it is read, so the pieces are collected in
    // `all`. Otherwise a call seen in one frame would be lost to the checks below.
    ASSERT_TRUE(stepUntil([this] { frame(0.016f); },
                          [&] {
                              all += calls();
                              return all.find("VoiceEngine.Init uid=3 ") != std::string::npos;
                          }))
        << all;
    EXPECT_NE(all.find("logDir=/d "), std::string::npos);
    EXPECT_NE(all.find("VoiceEngine.Init2 productId=0 productName=n "), std::string::npos);
    EXPECT_NE(all.find("VoiceEngine.Release;"), std::string::npos);

    // Bad arguments are answered at once and differently by the two forms: False from this one,
    // the failure code and a log line from the next.
    EXPECT_EQ(evalText("C_voice.StartCallAsync(1)"), "False");
    EXPECT_EQ(evalLong("C_voice.StopCallAsync('x')"), -99999);
    EXPECT_EQ(logCount("<class 'Exception'>: VoiceEngine_StopCallAsync\n"), 1);
}

TEST_F(VoiceModuleTest, ControlParametersFollowTheirTable) {
    // Set: value format, bytes passed; ids without a set form answer -1 and call nothing.
    const std::pair<const char*, const char*> sets[] = {
        {"C_voice.SetCtrlParam(20, 7)", "VoiceEngine.SetParam 20 1 07;"},
        {"C_voice.SetCtrlParam(19)", "VoiceEngine.SetParam 19 0 ;"},
        {"C_voice.SetCtrlParam(11, 300)", "VoiceEngine.SetParam 11 1 2c;"},
        {"C_voice.SetCtrlParam(24, (1, -1))", "VoiceEngine.SetParam 24 8 01000000ffffffff;"},
        {"C_voice.SetCtrlParam(104, (1, 2, -3))", "VoiceEngine.SetParam 104 12 0100000002000000fdffffff;"},
        {"C_voice.SetCtrlParam(12, 0.5)", "VoiceEngine.SetParam 12 4 0000003f;"},
        {"C_voice.SetCtrlParam(90, (1, 'a', 300, 2, 3, 4, 'b', 5, 6, 7, 8, 9, 10, -11))",
         "VoiceEngine.SetParam 90 56 1,a,44,2,3,4,b,5,6,7,8,9,10,-11;"},
        {"C_voice.SetControl('mode=1')", "VoiceEngine.SetParam 9999 7 mode=1;"},
    };
    // Numbers arrive as little-endian bytes: 300 is 0x12c and keeps 2c in a one-byte parameter, -3
    // becomes fdffffff, and the float 0.5 is 0000003f. The text 'mode=1' has 6 characters but is
    // passed as 7 bytes, counting its terminator.
    for (const auto& [call, expected] : sets) {
        EXPECT_EQ(evalLong(call), 0) << call;
        EXPECT_EQ(calls(), expected) << call;
    }
    // An id without the requested form, an unknown id, an id that is not a number and a missing id
    // all give the same -1, with no call to the library and no Python error.
    for (const char* none : {"C_voice.SetCtrlParam(17, 1.0)", "C_voice.GetCtrlParam(18)", "C_voice.GetCtrlParam(9999)",
                             "C_voice.SetCtrlParam(5000, 1)", "C_voice.SetCtrlParam('x', 1)", "C_voice.GetCtrlParam()"})
        EXPECT_EQ(evalLong(none), -1) << none;
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(takeError(), "");
    // Once the id is accepted, a bad value does raise. Id 20 checks the range of its byte, whereas
    // id 11 above cut 300 down to 2c.
    EXPECT_EQ(raised("C_voice.SetCtrlParam(20, 300)"), "OverflowError");
    EXPECT_EQ(raised("C_voice.SetCtrlParam(20)"), "TypeError");

    // Get: the answer built from what the library wrote.
    const std::pair<const char*, const char*> gets[] = {
        {"C_voice.GetCtrlParam(20)", "(0, 7)"},
        {"C_voice.GetCtrlParam(12)", "(0, 0.5)"},
        {"C_voice.GetCtrlParam(22)", "(0, 6, 'param text')"},
        {"C_voice.GetCtrlParam(24)", "(0, 3, 4)"},
        {"C_voice.GetCtrlParam(110)", "(0, 11)"},
        {"C_voice.GetCtrlParam(100)", "(0, '1.2.3.4')"},
        {"C_voice.GetCtrlParam(103)", "(0, 1, 2, 3)"},
        {"C_voice.GetCtrlParam(106)", "(0, 0, 1)"},
        {"C_voice.GetCtrlParam(107)", "(0, 0, 2, [40, 41], [1, 0])"},
        {"C_voice.GetCodecReset()", "(9, -8, 7)"},
        {"C_voice.GetFileVersion()", "1.2.3.4"},
        {"C_voice.GetControl('k')", "(0, 'value of k')"},
        {"C_voice.GetInputDevNum(), C_voice.GetOutputDevNum()", "(2, 3)"},
        {"C_voice.GetAudioPktState(4)", "5"},
    };
    // Tuples from GetCtrlParam begin with the library's result code, followed by the values.
    // Several of the named getters leave the code out and return the bare value.
    for (const auto& [call, expected] : gets) EXPECT_EQ(evalText(call), expected) << call;
    answerWith("VoiceEngine.GetParam", 5);
    // Each getter has its own shape for a failure: an empty text or None beside the code, None
    // alone, a count of 0, or the bare code in place of the version text.
    EXPECT_EQ(evalText("C_voice.GetControl('k')"), "(5, '')");
    EXPECT_EQ(evalText("C_voice.GetCtrlParam(107)"), "(5, None)");
    EXPECT_EQ(evalText("C_voice.GetHeartBeatState(1)"), "None");
    EXPECT_EQ(evalText("C_voice.GetInputDevNum()"), "0") << "a failure counts no device";
    EXPECT_EQ(evalText("C_voice.GetFileVersion()"), "5");
}

TEST_F(VoiceModuleTest, DictAnswersKeepTheLaterValueOfAnId) {
    // The levels are single-precision floats widened to Python's doubles, so they are rounded
    // before the comparison.
    EXPECT_EQ(evalText("{k: round(v, 3) for k, v in C_voice.QuerySpeakers(1).items()}"), "{5: 0.3, 7: 0.2}");
    EXPECT_EQ(calls(), "VoiceEngine.QuerySpeakers 1 capacity=50;");
    // The dictionary joins the two lists that GetCtrlParam(107) returns separately: ids [40, 41]
    // with states [1, 0].
    EXPECT_EQ(evalText("C_voice.GetHeartBeatState(1)"), "{40: 1, 41: 0}");
    // A successful call that finds nobody answers None, not an empty dictionary.
    answerWith("QuerySpeakers.count", 0);
    EXPECT_EQ(evalText("C_voice.QuerySpeakers(1)"), "None");
    // The stub claims 400 entries, far more than the 50 the arrays hold. Trusting that count would
    // read past their end.
    answerWith("HeartBeat.count", 400);
    EXPECT_EQ(evalLong("len(C_voice.GetCtrlParam(107)[3])"), 50) << "never above the capacity";
    EXPECT_EQ(evalText("C_voice.GetMicVolLevel()"), "0.25");
    // The failure code 2 is not passed on here, so a script cannot tell a failure from silence.
    answerWith("VoiceEngine.GetMicVolLevel", 2);
    EXPECT_EQ(evalText("C_voice.GetMicVolLevel()"), "0.0");
}

TEST_F(VoiceModuleTest, SongAndAudioEnginesPassThrough) {
    EXPECT_EQ(evalText("C_voice.SongEngine_GetRecordVoicePos()"), "1234");
    // The pair is the result code and the number the library assigned to the transfer.
    EXPECT_EQ(evalText("C_voice.SongEngine_UploadVoice('/f', 3, 't')"), "(0, 31)");
    EXPECT_EQ(evalText("C_voice.SongEngine_DownloadVoice(3, 't')"), "(0, 32)");
    EXPECT_EQ(evalLong("C_voice.SongEngine_PauseRecordVoice()"), 0);
    EXPECT_EQ(evalLong("C_voice.SongEngine_AdjustSoundEffect(4)"), 0);
    EXPECT_EQ(calls(), "SongEngine.GetRecordVoicePos;SongEngine.UploadVoice /f,3,t,pp;SongEngine.DownloadVoice 3,t,;"
                       "SongEngine.PauseRecordVoice 1;SongEngine.AdjustSoundEffect 0;");
    // The library's 5 is replaced by the failure code and a log line, unlike the calls that hand
    // the library's code through.
    answerWith("SongEngine.StopRecordVoice", 5);
    EXPECT_EQ(evalLong("C_voice.SongEngine_StopRecordVoice()"), -99999);
    EXPECT_EQ(logCount("<class 'Exception'>: SongEngine_StopRecordVoice\n"), 1);
    // Drops the calls recorded so far, so that the exact comparison below starts from an empty
    // record.
    calls();

    EXPECT_EQ(evalText("C_voice.AudioEngine_PlayAudioFromNet('http://h/a', 3, 'name', 4, timepos=30)"), "(0, 77)");
    // The audio engine is fetched on its first use, which is why GetAudioEngine appears here and
    // not in the record of the next call. A loop count that is not given is 1.
    EXPECT_EQ(calls(), "VoiceEngine.GetAudioEngine;AudioEngine.PlayAudioFromNet http://h/a name 4 id=3 loop=1 timepos=30 check=(none);");
    EXPECT_EQ(evalText("C_voice.AudioEngine_PlayAudioFromBuffer('b', 2, b'\\x01', loop=0, checkCode='c')"), "(0, 77)");
    EXPECT_EQ(calls(), "AudioEngine.PlayAudioFromBuffer b 01 id=2 loop=0 timepos=0 check=c;");
    EXPECT_EQ(evalLong("C_voice.AudioEngine_GetAudioPos(2)"), 4321);
    EXPECT_EQ(evalLong("C_voice.AudioEngine_GetAudioPos('x')"), -99999);
    EXPECT_EQ(logCount("<class 'Exception'>: (AudioEngine_GetAudioPos)\n"), 1);
    EXPECT_EQ(evalText("C_voice.GetEchoResult()"), "echo fine");
}

TEST_F(VoiceModuleTest, ExtendedInterfacePassesThrough) {
    EXPECT_EQ(evalLong("C_voiceEx.Init({'zqaLong': 'long', 'productId': 42, 'userName': 'me', 9: 1})"), 0);
    // The stub returns the record it was given at Init. The text 'long' is no number, so zqaLong
    // shows 300, and the key 9 is passed over.
    EXPECT_EQ(fire("ExInit"), "userName=me productId=42 productName=(none) zqaLong=300 bOtherAudioApiFirst=0");
    EXPECT_EQ(logCount("<class 'Exception'>"), 0) << "C_voiceEx's dict reads silently";
    EXPECT_EQ(takeError(), "");
    EXPECT_EQ(evalText("C_voiceEx.StopRecordAudio(0)"), "0") << "an int, even on success";
    EXPECT_EQ(evalText("C_voiceEx.StopRecordAudio(1)"), "stub-recording.amr");
    // 2147483653 is 2^31 + 5, which a signed 32-bit result would turn negative.
    EXPECT_EQ(evalText("C_voiceEx.GetAudioPlayPos('/a')"), "2147483653");
    EXPECT_EQ(evalText("C_voiceEx.PollLoadTask(1, 2)"), "(13, 0, 0, '')");
    EXPECT_EQ(evalText("C_voiceEx.AudioDuration('/a')"), "2500");
    EXPECT_EQ(evalText("C_voiceEx.RecordAudioVolume(1)"), "0.75");
    calls();
    EXPECT_EQ(evalLong("C_voiceEx.PlayAudio('/a', timepos=20)"), 0);
    EXPECT_EQ(evalLong("C_voiceEx.RecordAudio(2)"), 0);
    EXPECT_EQ(calls(), "PlayAudio /a,20,-;RecordAudio 2,8;");
}

TEST_F(VoiceModuleTest, ConversionCompletionsGoToTheLastCallable) {
    run("first = []; second = []\n"
        "def f(*a): first.append(a)\n"
        "def s(*a): second.append(a)\n");
    // Two conversions are started before either finishes, each with its own callable and its own
    // user value.
    EXPECT_EQ(evalText("C_voiceEx.ConvertZqaFormat('/in', 2, '', f, 'one')"), "(0, 66)");
    EXPECT_EQ(evalText("C_voiceEx.ConvertZqaFormat('/in', 3, '/out', s, 'two')"), "(0, 66)");
    EXPECT_EQ(calls(), "ConvertZqaFormat /in,2,(none),300;ConvertZqaFormat /in,3,/out,300;");
    fire("ConvertDone");
    ASSERT_TRUE(frameUntil("len(second) == 2"));
    // Both results go to `s`, because the second call replaced the callable for the whole module.
    // The user values stay with their conversions, so 'one' still comes with the first result.
    EXPECT_EQ(evalText("(first, second)"),
              "([], [('one', 1, -1, b'converted1'), ('two', 2, -2, b'converted2')])");
    run("C_voiceEx.Release()");
    // A conversion can be started again after Release, and it registers `s` anew for the second
    // Release to clear.
    EXPECT_EQ(evalText("C_voiceEx.ConvertZqaFormat('/in', 2, '', s, 'three')"), "(0, 66)");
    run("C_voiceEx.Release()");
    fire("ConvertDone");
    // These frames give a completion that was wrongly queued the chance to run before the count is
    // checked.
    frame(0.016f);
    frame(0.016f);
    EXPECT_EQ(evalLong("len(second)"), 2) << "Release clears the conversion callable";
}

TEST_F(VoiceModuleTest, EventsReachTheRegisteredObjectInTheirFormats) {
    ASSERT_EQ(evalLong("C_voice.Init(listener, {})"), 0);
    // Both engines are created up front, since the song and audio events fired below belong to
    // them.
    voice::GetVoiceAudioEngine();
    voice::GetVoiceSongEngine();
    for (const char* event : {"AuthResult", "CallStatisticNull", "SpeakingLevel", "SpeakingLevelEmpty",
                              "RequestStatusLong", "UserDataEmpty", "UserData", "RecordDataEmpty", "RecordData",
                              "DeviceResult", "SongInfo", "AudioStatus"})
        fire(event);
    // Twelve events are fired but eleven arrive: of the two record-data events, one reaches the
    // object.
    ASSERT_TRUE(frameUntil("len(events) == 11"));
    run("levels = [(e[0], e[1], {k: round(v, 3) for k, v in e[2].items()}) for e in events if e[0] == "
        "'SpeakingLevelStatus']\n"
        "rest = [e for e in events if e[0] not in ('SpeakingLevelStatus', 'RequestStatus')]\n"
        "request = [e for e in events if e[0] == 'RequestStatus'][0]");
    EXPECT_EQ(evalText("levels"), "[('SpeakingLevelStatus', 9, {5: 0.3, 7: 0.2}), ('SpeakingLevelStatus', 9, {})]");
    // Null texts arrive as empty strings, the result code as an unsigned number, and binary data
    // keeps the zero byte in its middle.
    EXPECT_EQ(evalText("rest"),
              "[('AuthResult', 4294967295, 2), ('CallStatistic', 1, 2, 3, 4, '', ''), ('UserData', -1, 2, b'\\x00'), "
              "('UserData', 3, 4, b'\\x01\\x00\\x02'), ('RecordData', b'\\t\\t\\t\\t'), ('DeviceResult', 1, 2), "
              "('SongInfo', ''), ('AudioStatus', 'audio ok')]");
    // The long text is checked by its length and its single repeated character instead of being
    // spelled out.
    EXPECT_EQ(evalText("(request[1:4], len(request[4]), set(request[4]))"), "((1, -2, 3), 299, {'r'})");

    // After the object is dropped, events are discarded quietly.
    run("events.clear()\ndel listener\nimport gc\ngc.collect()");
    // The module does not keep the listener alive, so deleting the script's last reference is
    // enough to end delivery.
    fire("AuthResult");
    frame(0.016f);
    frame(0.016f);
    EXPECT_EQ(evalText("events"), "[]");
    EXPECT_EQ(takeError(), "");
    EXPECT_EQ(logCount("VoiceEngineCallBackImpl::SetCallback="), 1);

    // The library's messages go straight to the speech side's handler, installed by a started call.
    fire("Message");
    run("C_voice.StartCall(1, 2, 3, 4, 'room', 'token', 4, 5, 6, 'server', 7)");
    fire("Message");
    run("C_voice.StopCall(1)");
    fire("Message");
    // Three messages are fired, before, during and after the call, and the middle one must appear.
    // The extra frame below would reveal a second line that came late.
    ASSERT_TRUE(stepUntil([this] { frame(0.016f); }, [this] { return logCount("_OnPlayCallback=played.amr") == 1; }));
    frame(0.016f);
    EXPECT_EQ(logCount("_OnPlayCallback=played.amr"), 1) << "only while a call runs";

    // The extended interface's object, given to C_voiceEx's Init.
    run("exEvents = []\nclass Ex:\n    def VoiceExInfo(self, text): exEvents.append(text)\nex = Ex()");
    ASSERT_EQ(evalLong("C_voiceEx.Init({}, callback=ex)"), 0);
    fire("ExInfoNull");
    fire("ExInfo");
    ASSERT_TRUE(frameUntil("len(exEvents) == 2"));
    EXPECT_EQ(evalText("exEvents"), "['inited', 'ex news']");
}

TEST_F(VoiceModuleTest, TheInterpreterEndReleasesWhatTheLibraryWouldCallBack) {
    run("import atexit, sys, weakref\n"
        "class Ex:\n    def VoiceExInfo(self, text): events.append(text)\n"
        "ex = Ex()\n");
    ASSERT_EQ(evalLong("C_voice.Init(listener, {})"), 0);
    ASSERT_EQ(evalLong("C_voiceEx.Init({}, callback=ex)"), 0);
    EXPECT_EQ(evalText("C_voiceEx.ConvertZqaFormat('/in', 2, '', completed, 'one')"), "(0, 66)");
    // One weak reference to each object shows that the library side observes them without owning
    // them. The conversion callable is held strongly, so its reference count is kept for
    // comparison.
    run("held = (weakref.getweakrefcount(listener), weakref.getweakrefcount(ex), sys.getrefcount(completed))");
    EXPECT_EQ(evalText("held[:2]"), "(1, 1)");
    // What the interpreter's finalisation runs first: the library, which stays, lets go there.
    run("atexit._run_exitfuncs()");
    // getrefcount counts its own argument in both readings, so that cancels out and the difference
    // of 1 is the reference the conversion held.
    EXPECT_EQ(evalText("(weakref.getweakrefcount(listener), weakref.getweakrefcount(ex),"
                       " held[2] - sys.getrefcount(completed))"),
              "(0, 0, 1)");
    // The stub stays loaded and can still raise events. None may reach a script object once the
    // exit functions have run.
    for (const char* event : {"AuthResult", "ExInfo", "ConvertDone"}) fire(event);
    frame(0.016f);
    frame(0.016f);
    EXPECT_EQ(evalText("(events, done)"), "([], [])");
    EXPECT_EQ(takeError(), "");
}

}  // namespace
}  // namespace engine::testing

// The voice-chat library's loader against files that are missing or not loadable and against
// the stand-in library built beside the tests: the load-error codes, the speech side's
// function object and its extended-interface gate, and the adapter's routes with it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "audio/SpeechAdapter.h"
#include "audio/VoiceEngineLoader.h"
#include "audio/VoiceFile.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace {

using voice::VoiceEngineFunctionInterface;

// The stub's own controls.
void stubAnswer(const char* operation, int code) {
    // RTLD_NOLOAD gives a handle only when the library is already loaded, so this reaches the very
    // instance the loader uses and never loads one itself. The handle still counts as a reference,
    // and without the dlclose below the library could not be unloaded.
    void* handle = ::dlopen(ZQ_VOICE_ENGINE_STUB, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    reinterpret_cast<void (*)(const char*, int)>(::dlsym(handle, "VoiceEngineStubAnswer"))(operation, code);
    ::dlclose(handle);
}

// Hands out the calls logged since the last time and empties the log. Tests therefore also call it
// just to discard what their setup caused.
std::string stubCalls() {
    void* handle = ::dlopen(ZQ_VOICE_ENGINE_STUB, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return "(not loaded)";
    // Copied into a string before dlclose, because the returned text belongs to the library.
    std::string calls = reinterpret_cast<const char* (*)()>(::dlsym(handle, "VoiceEngineStubTakeCalls"))();
    ::dlclose(handle);
    return calls;
}

// Loader, function object and routes are all process-wide, so every test has to end with the
// library unloaded and the load code reset. The first test relies on that state at its start.
class VoiceEngineLoaderTest : public ::testing::Test {
protected:
    // The handlers and the function object go first and the library last, so nothing that may
    // still call into it outlives it.
    void TearDown() override {
        engine::ClearRtFun();
        engine::setUseVoiceEx(false);
        engine::SetVoiceEngineFunction(nullptr);
        voice::VoiceEngineDestory();
    }
    // Loads the stub with a companion file present.
    void loadStub() {
        // Only the presence of the companion file matters: a single zero byte is enough for the
        // load to succeed, while a missing file makes it fail.
        audiotest::writeBytes(folder_.file("libVoiceUtil.so"), {0});
        voice::setVoiceEngineLibraryPaths({ZQ_VOICE_ENGINE_STUB, folder_.file("libVoiceUtil.so")});
        voice::VoiceEngineInit();
        ASSERT_NE(voice::GetVoiceEngine(), nullptr);
        // Drops the calls made during loading, so a test sees only its own.
        stubCalls();
    }
    // Looked up at each use, because loading and unloading replace the function object and a kept
    // reference would dangle.
    static VoiceEngineFunctionInterface& speech() { return *engine::GetVoiceEngineFunction(); }

    audiotest::TempFolder folder_;
};

TEST_F(VoiceEngineLoaderTest, EachInitTriesAgainAndTheCodeSaysWhyTheLibraryIsNotLoaded) {
    EXPECT_EQ(voice::GetVoiceEngineLoadError(), voice::kVoiceNotLoaded);
    const std::string engineFile = folder_.file("libVoiceEngine.so"), utilFile = folder_.file("libVoiceUtil.so");
    EXPECT_EQ(voice::voiceEngineLibraryPaths().engine.substr(voice::voiceEngineLibraryPaths().engine.rfind('/')),
              "/libVoiceEngine.so");
    struct Case {
        bool engine, util;
        int code;
    };
    // The first three codes tell which file is missing: both, the engine only, or the companion
    // only. In the last row both exist but the engine file is not a loadable library, which gives
    // a code of its own.
    const Case cases[] = {{false, false, -99996}, {false, true, -99998}, {true, false, -99997}, {true, true, -100126}};
    for (const Case& c : cases) {
        // Each row starts without either file, so leftovers of the previous row can't change its
        // code.
        std::filesystem::remove(engineFile);
        std::filesystem::remove(utilFile);
        if (c.engine) audiotest::writeBytes(engineFile, {'n', 'o', 't', ' ', 'E', 'L', 'F'});
        if (c.util) audiotest::writeBytes(utilFile, {0});
        voice::setVoiceEngineLibraryPaths({engineFile, utilFile});
        // A failed attempt is not remembered as final: every call looks at the files again, which
        // is why one process can walk through all four codes.
        voice::VoiceEngineInit();
        EXPECT_EQ(voice::GetVoiceEngineLoadError(), c.code) << c.engine << c.util;
        EXPECT_EQ(voice::GetVoiceEngine(), nullptr);
        EXPECT_FALSE(engine::hasVoiceEngine()) << "the placeholder stays without a library";
    }
    EXPECT_STREQ(voice::GetVoiceEngineVersion(), "");
}

TEST_F(VoiceEngineLoaderTest, TheStubLoadsOnceAndItsObjectsAreKept) {
    loadStub();
    // Asking for a load when the library is already loaded counts as success.
    EXPECT_EQ(voice::LoadVoiceEngineDll(), 1);
    EXPECT_NE(voice::GetVoiceEngineEx(), nullptr);
    EXPECT_TRUE(engine::hasVoiceEngine());
    // The code describes failures only and has the same value before a load and after a successful
    // one. Use GetVoiceEngine() to find out whether the library is there.
    EXPECT_EQ(voice::GetVoiceEngineLoadError(), voice::kVoiceNotLoaded) << "a load changes no code";
    voice::AudioEngine* audio = voice::GetVoiceAudioEngine();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(voice::GetVoiceAudioEngine(), audio);
    // Two requests led to one call into the library: the audio engine is fetched on first use and
    // kept.
    EXPECT_EQ(stubCalls(), "VoiceEngine.GetAudioEngine;") << "asked once";
    voice::VoiceEngine* loaded = voice::GetVoiceEngine();
    voice::VoiceEngineInit();
    // A repeated init keeps the existing object, so pointers that callers hold stay valid until
    // the unload.
    EXPECT_EQ(voice::GetVoiceEngine(), loaded);
    voice::VoiceEngineDestory();
    EXPECT_EQ(voice::GetVoiceEngine(), nullptr);
    // The kept audio engine is forgotten together with the library; otherwise callers would get a
    // pointer into an unloaded one.
    EXPECT_EQ(voice::GetVoiceAudioEngine(), nullptr);
    // An unload is not final: the next request loads the library again from the same paths.
    EXPECT_EQ(voice::LoadVoiceEngineDll(), 1);
}

TEST_F(VoiceEngineLoaderTest, AnUnloadForgetsTheFailedLoadsCode) {
    voice::setVoiceEngineLibraryPaths({folder_.file("libVoiceEngine.so"), folder_.file("libVoiceUtil.so")});
    voice::VoiceEngineInit();
    ASSERT_EQ(voice::GetVoiceEngineLoadError(), -99996);
    // Nothing was loaded here, yet the call still resets the code of the failed attempt.
    voice::VoiceEngineDestory();
    EXPECT_EQ(voice::GetVoiceEngineLoadError(), voice::kVoiceNotLoaded);
    loadStub();
    EXPECT_EQ(voice::GetVoiceEngineLoadError(), voice::kVoiceNotLoaded) << "the restarted load reports no earlier failure";
}

TEST_F(VoiceEngineLoaderTest, TheExtendedInterfaceRunsOnlyBetweenItsInitAndRelease) {
    loadStub();
    voice::VoiceEngineExInitInfo info;
    info.productId = 42;
    engine::testing::CapturedErrors errors;
    char text[300] = {};
    float volume = 0;
    int value = 0;
    // Runs the fourteen gated operations once each. The elements of a braced list are evaluated
    // from left to right, so the library's call log can be compared with a fixed string.
    const auto all = [&] {
        return std::vector<int>{
            speech().voice_recordAudioEx(1, 8),         speech().voice_stopRecordAudioEx(text, 299),
            speech().voice_playAudioEx("a.amr", 5, "c"), speech().voice_pausePlayAudioEx("a.amr"),
            speech().voice_resumePlayAudioEx("a.amr"),   speech().voice_stopPlayAudioEx("a.amr"),
            speech().voice_recordVolumeEx(&volume),      speech().voice_setRecordVolumeEx(0.5f),
            speech().voice_playVolumeEx("a.amr", &volume), speech().voice_setPlayVolumeEx(0.5f),
            speech().voice_audioDurationEx("a.amr", &value), speech().voice_uploadAudioEx(&value, "a.amr", 1, "t", "pp"),
            speech().voice_downloadAudioEx(&value, 1, "t"), speech().voice_pollLoadTaskEx(&value, &value, &value, text),
        };
    };
    // With the gate closed each operation answers -1 and logs one error, and none reaches the
    // library, as the empty call log shows.
    EXPECT_EQ(all(), std::vector<int>(14, -1));
    EXPECT_EQ(errors.count("C_speech-->voiceEx not inited!!"), 14);
    EXPECT_EQ(stubCalls(), "");
    EXPECT_EQ(speech().voice_releaseEx(), -1);
    EXPECT_TRUE(errors.contains("ERROR: voice_releaseEx has not Inited!"));

    stubAnswer("Init", -3);
    // The library's own code comes back unchanged, and the gate stays closed, so init may be tried
    // again.
    EXPECT_EQ(speech().voice_initEx(nullptr, &info), -3);
    stubAnswer("Init", 0);
    EXPECT_EQ(speech().voice_initEx(nullptr, &info), 0) << "a failed init leaves the gate closed";
    EXPECT_EQ(speech().voice_initEx(nullptr, &info), -1);
    EXPECT_TRUE(errors.contains("ERROR: voice_initEx has Inited!"));
    // Two entries for three inits: the one made while the interface was already open was refused
    // before it reached the library.
    EXPECT_EQ(stubCalls(), "Init 42;Init 42;");

    EXPECT_EQ(all(), std::vector<int>(14, 0));
    // Pause and resume are one library call, told apart by the last argument: 1 pauses and 0
    // resumes.
    EXPECT_EQ(stubCalls(),
              "RecordAudio 1,8;StopRecordAudio 299;PlayAudio a.amr,5,c;PausePlayAudio a.amr,1;PausePlayAudio a.amr,0;"
              "StopPlayAudio a.amr;RecordAudioVolume 1;AdjustAudioRecordVol;PlayAudioVolume;AdjustAudioPlayVol;"
              "AudioDuration a.amr;UploadAudio;DownloadAudio;PollLoadTask;");
    EXPECT_STREQ(text, "stub-recording.amr");
    EXPECT_EQ(speech().voice_releaseEx(), 0);
    // Release closes the gate again, and the same operation that just succeeded answers -1.
    EXPECT_EQ(speech().voice_playAudioEx("a.amr", 0, nullptr), -1);
}

TEST_F(VoiceEngineLoaderTest, ThePlaceholderAnswersNoLibraryToEveryOperation) {
    // The interface class itself is the placeholder: every operation has a default body, and a
    // real function object overrides them.
    VoiceEngineFunctionInterface placeholder;
    char text[8] = {};
    float volume = 0;
    int value = 0;
    const int answers[] = {
        placeholder.voice_startRecord(), placeholder.voice_stopRecord(), placeholder.voice_startPlay("a", 0),
        placeholder.voice_stopPlay(), placeholder.voice_pausePlay(), placeholder.voice_resumePlay(),
        placeholder.voice_reserved(0), placeholder.voice_initEx(nullptr, nullptr), placeholder.voice_releaseEx(),
        placeholder.voice_recordAudioEx(0, 0), placeholder.voice_stopRecordAudioEx(text, 8),
        placeholder.voice_playAudioEx("a", 0, nullptr), placeholder.voice_pausePlayAudioEx("a"),
        placeholder.voice_resumePlayAudioEx("a"), placeholder.voice_stopPlayAudioEx("a"),
        placeholder.voice_recordVolumeEx(&volume), placeholder.voice_setRecordVolumeEx(0),
        placeholder.voice_playVolumeEx("a", &volume), placeholder.voice_setPlayVolumeEx(0),
        placeholder.voice_audioDurationEx("a", &value), placeholder.voice_uploadAudioEx(&value, "a", 0, "", ""),
        placeholder.voice_downloadAudioEx(&value, 0, ""), placeholder.voice_pollLoadTaskEx(&value, &value, &value, text),
    };
    // The code differs from the -1 of a closed gate, so a caller can tell "no library" from "not
    // initialized".
    for (const int answer : answers) EXPECT_EQ(answer, -10001);
}

// Recorded data reaches the audio engine's callback from the library's own thread.
TEST_F(VoiceEngineLoaderTest, RealTimeRecordingStartsTheLibrarysRecordDataAndItsDataArrivesOnItsThread) {
    loadStub();
    // The callback runs on the library's thread while the test reads the results on its own, hence
    // the atomics.
    struct Receiver final : voice::AudioEngineCallback {
        void OnAudioStatus(const char*) override {}
        void OnRecordData(const void*, int size) override {
            bytes += size;
            onOtherThread = std::this_thread::get_id() != main;
        }
        // Set when the receiver is created on the test's thread, so the callback can compare its
        // own thread with it.
        std::thread::id main = std::this_thread::get_id();
        std::atomic<int> bytes{0};
        std::atomic<bool> onOtherThread{false};
    } receiver;
    voice::GetVoiceAudioEngine()->SetCallback(&receiver);
    stubCalls();
    EXPECT_EQ(speech().voice_startRecord(), 0);
    EXPECT_EQ(speech().voice_stopRecord(), 0);
    EXPECT_EQ(stubCalls(), "AudioEngine.StartRecordData 1.000000;AudioEngine.StopRecordData;");
    // Read straight after the stop, with no waiting: all the data has to be delivered by the time
    // voice_stopRecord returns.
    EXPECT_EQ(receiver.bytes, 8000);
    EXPECT_TRUE(receiver.onOtherThread);
    // The receiver is a local object, so the library must let go of it before the test returns.
    voice::GetVoiceAudioEngine()->SetCallback(nullptr);
}

TEST_F(VoiceEngineLoaderTest, WithTheStubARefusedRealTimePlayClearsItsHandlersAndVoiceExPlaysTheFile) {
    loadStub();
    const std::string file = folder_.file("message.amr");
    const auto pcm = audiotest::WaveBuilder::sine16(8000, 9000);
    ASSERT_EQ(sound::WriteVoiceFile(pcm.data(), pcm.size(), file), 0);
    engine::setUseVoiceEx(true);
    // Needed for the fallback: without it the gate would be closed and the extended play would
    // answer -1 as well.
    ASSERT_EQ(engine::platform_initVoiceEx({}), 0);
    engine::InitRtFun();
    ASSERT_TRUE(engine::isRtFunInstalled());
    EXPECT_NE(voice::GetVoiceMessageHandler(), nullptr);
    stubCalls();
    EXPECT_EQ(engine::speech_startPlay(file, 0, 0, nullptr), 0);
    EXPECT_FALSE(engine::isRtFunInstalled()) << "the speech side's real-time play answers -1";
    EXPECT_EQ(voice::GetVoiceMessageHandler(), nullptr);
    // The only call that reached the library is the extended play. The real-time attempt was
    // turned down before it got there, and the stub logs the null text as a dash.
    EXPECT_EQ(stubCalls(), "PlayAudio " + file + ",0,-;");
    EXPECT_EQ(engine::speech_getFileLength(file), 2500);
    // Released while the library is still loaded; TearDown unloads it afterwards.
    EXPECT_EQ(engine::platform_releaseVoiceEx(), 0);
}

}  // namespace

// C_speech as a game records and plays voice messages: a recording fed by a capture source,
// saved and reported to the script's record callback, then played back with its start ratio
// kept within 0..1; the recording defaults the voice-chat library is asked for; and the
// director's purge letting go of the engines the scripts hold.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/LocalSpeechRoute.h"
#include "audio/SimpleSpeechEngine.h"
#include "audio/SpeechAdapter.h"
#include "audio/VoiceFile.h"
#include "bindings/SpeechModule.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "network/HttpServices.h"
#include "script/BuiltinModules.h"
#include "tests/audio/FakeVoiceFunction.h"
#include "tests/audio/LocalRecording.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/script/ScriptTestHost.h"
#include "tests/support/StepUntil.h"

namespace {

using engine::SimpleSpeechEngine;

void stepGameThread() { engine::getGameScheduler()->update(0); }

class SpeechRecordingBindingTest : public engine::testing::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The program sets libcurl up on the main thread at start-up; here the token request's
        // worker would otherwise set up TLS on its own thread, which the exit then tears down.
        curl_global_init(CURL_GLOBAL_ALL);
        // As the program's start-up does: the purge stops the token request's transfer and ends its
        // HTTP client before the speech engines go. Without, the client outlived its director and
        // the transfer, finishing in a later test, posted to that director's freed scheduler.
        engine::network::installHttpServices();
        ASSERT_NE(engine::Python::installModule("C_speech", &initC_speech), nullptr);
        audiotest::LocalRecording::useFakeCapture();
        engine::setUseVoiceEx(false);
        engine::SetVoiceEngineFunction(nullptr);
        run("import C_speech\nS = C_speech.CSpeechEngine\ns = S.GetInstance()\ns.SetUseCommandBuffer(0)\ns.Clear()");
    }
    void TearDown() override {
        run("S.Destroy()");
        engine::setUseVoiceEx(false);
        engine::SetVoiceEngineFunction(nullptr);
        ScriptTest::TearDown();
    }
    static audiotest::FakeCaptureSource* source() { return audiotest::LocalRecording::source(); }
    std::string path(const char* name) { return (folder_ / name).string(); }
};

TEST_F(SpeechRecordingBindingTest, ARecordingReachesTheCallbackAndPlaysBackFromAClampedRatio) {
    audiotest::writeProcessOpenAlConfig();
    const std::string voice = path("message.amr");
    run("seen = []\n"
        "def saved(path, state): seen.append((path, state))\n"
        "s.SetRecordCallBack(saved)\n"
        "started = s.StartRecord(r'" + voice + "')");
    EXPECT_EQ(evalText("started"), "1");
    ASSERT_NE(source(), nullptr);
    const auto pcm = audiotest::WaveBuilder::sine16(2 * 8192, 9000);  // 2 s at 8 kHz
    ASSERT_TRUE(source()->feed(pcm));
    engine::platform_updateRecord();
    EXPECT_EQ(evalText("(s.GetRecordingFile(), s.EndRecord())"), "('" + voice + "', 1)");
    EXPECT_EQ(evalText("seen"), "[]") << "reported by the frame poll, not by the end";
    engine::platform_updateRecord();
    engine::platform_updateRecord();
    ASSERT_TRUE(engine::testing::stepUntil(stepGameThread, [&] { return evalText("seen") != "[]"; }));
    EXPECT_EQ(evalText("seen"), "[('" + voice + "', 1)]");
    std::vector<std::uint8_t> amr;
    ASSERT_EQ(sound::restoreAmrBytes(audiotest::readBytes(voice), "message.amr", amr), 0);
    EXPECT_EQ((amr.size() - 6) / 32, pcm.size() / 320) << "one 20 ms frame per 320 bytes of PCM";

    // The ratio the local player starts from, as the script's value is clamped.
    const std::vector<std::pair<std::string, std::string>> ratios = {
        {"5.0", "1.000000"}, {"-2.5", "0.000000"}, {"0.25", "0.250000"}, {"", "0.000000"}};
    for (const auto& [given, played] : ratios) {
        SCOPED_TRACE("ratio " + given);
        const std::string extra = given.empty() ? "" : ", " + given;
        EXPECT_EQ(evalText("s.StartPlay(r'" + voice + "'" + extra + ")"), "1");
        EXPECT_EQ(evalText("s.GetPlayingFile()"), voice);
        const std::string log = engineLog();
        const std::string line = "....platform_startPlay=" + voice + ",";
        const auto at = log.rfind(line);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.substr(at + line.size(), played.size()), played);
        EXPECT_EQ(evalText("s.EndPlay()"), "1");
        stepGameThread();
    }
}

TEST_F(SpeechRecordingBindingTest, StartRecordAsksTheLibraryForFormatZeroModeEightUnlessGiven) {
    auto* fake = new audiotest::FakeVoiceFunction;
    engine::SetVoiceEngineFunction(fake);
    engine::setUseVoiceEx(true);
    run("s.Clear()");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "recordAudioEx 0 8"},
        {", 3", "recordAudioEx 3 8"},
        {", mode=2", "recordAudioEx 0 2"},
        {", format=1, mode=5", "recordAudioEx 1 5"},
    };
    for (const auto& [arguments, asked] : cases) {
        SCOPED_TRACE("StartRecord(file" + arguments + ")");
        fake->calls.clear();
        fake->recordedFile = path("ex.amr");
        EXPECT_EQ(evalText("s.StartRecord(r'" + path("ex.amr") + "'" + arguments + ")"), "1");
        ASSERT_FALSE(fake->calls.empty());
        EXPECT_EQ(fake->calls.back(), asked);
        EXPECT_EQ(evalText("s.EndRecordNotSave()"), "1");
        stepGameThread();
    }
}

TEST_F(SpeechRecordingBindingTest, TheDirectorsPurgeLetsGoOfEverySpeechEngine) {
    run("H = C_speech.CSpeechHttpEngine\nV = C_speech.CVoiceRecognitionEngine\n"
        "h = H.GetInstance()\nv = V.GetInstance()\nv.StartVR(r'" +
        path("none.amr") + "', 16000)");
    engine::DirectorPurgeSteps{}.runWith(engine::directorPurgeSteps(), true);
    EXPECT_EQ(evalText("(s.GetSpeechStatus(), h.GetOutTime(), v.GetVRStatus('none.amr'))"), "(None, None, None)")
        << "the old wrappers no longer reach an engine";
    EXPECT_EQ(evalText("(S.GetInstance() is s, H.GetInstance() is h, V.GetInstance() is v)"), "(False, False, False)");
    EXPECT_EQ(evalText("(S.GetInstance().GetSpeechStatus(), V.GetInstance().GetVRStatus('none.amr'))"), "(0, -3)")
        << "the new engines start idle";
    run("s = S.GetInstance()");
}

}  // namespace

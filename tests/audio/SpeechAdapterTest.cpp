// The speech adapter's routes with a voice-chat library standing in: which route serves each
// request, the real-time route's fallback when the library refuses a start, its recordings
// joined and written on the game thread, and the answers without any library.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/SimpleAudioEngine.h"
#include "audio/SimpleSpeechEngine.h"
#include "audio/SoundKey.h"
#include "audio/SpeechAdapter.h"
#include "audio/VoiceFile.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "tests/audio/FakeVoiceFunction.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace {

using audiotest::FakeVoiceFunction;
using Calls = std::vector<std::string>;

// Each test gets its own folder holding message.amr, a playable recording of 16000 samples. The
// routes under test are chosen by state that belongs to the process, not to the fixture, so what a
// test switches on stays on until TearDown resets it.
class SpeechAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto pcm = audiotest::WaveBuilder::sine16(16000, 9000);
        ASSERT_EQ(sound::WriteVoiceFile(pcm.data(), pcm.size(), voice_), 0);
        engine::SimpleSpeechEngine::getInstance();
    }
    // Puts the process-wide state back: no handlers, the extended route off, the real-time route
    // on, no library. ClearRtFun runs while the fake is still installed, because the last call
    // deletes it.
    void TearDown() override {
        engine::ClearRtFun();
        engine::setUseVoiceEx(false);
        engine::setUseRtSpeech();
        engine::SetVoiceEngineFunction(nullptr);
    }
    // The engine owns the fake from here on. The returned reference is good until another object
    // or null is set, which TearDown does at the latest.
    FakeVoiceFunction& installFake() {
        auto* fake = new FakeVoiceFunction;
        engine::SetVoiceEngineFunction(fake);
        return *fake;
    }
    // One pass of the game thread's scheduler. Results from library threads show up only after
    // such a pass, so tests can check the state before and after it.
    static void stepGameThread() { engine::getGameScheduler()->update(0); }

    // Declared before voice_, whose initializer calls folder_.file(); members are initialized in
    // declaration order.
    audiotest::TempFolder folder_;
    std::string voice_ = folder_.file("message.amr");
};

TEST_F(SpeechAdapterTest, WithoutALibraryVoiceExAnswersNoEngineAndNoRealTimeHandlersAreInstalled) {
    // With no library set, this call must leave the handlers uninstalled. Otherwise the requests
    // below would take the real-time route instead of answering the code for no engine.
    engine::InitRtFun();
    EXPECT_FALSE(engine::isRtFunInstalled());
    EXPECT_FALSE(engine::hasVoiceEngine());
    engine::setUseVoiceEx(true);
    int task = 0, state = 0, progress = 0;
    char text[300] = {};
    const voice::VoiceEngineExInitInfo settings;
    // The volume and the length are cast so that all eight answers fit one int array and can be
    // compared with a single code.
    const int answers[] = {
        engine::speech_startPlay(voice_, 0, 0, nullptr),
        engine::speech_startRecord(folder_.file("new.amr"), 0, 8),
        engine::speech_endRecord(true),
        engine::platform_initVoiceEx(settings),
        engine::platform_releaseVoiceEx(),
        engine::platform_pollLoadTask(&task, &state, &progress, text),
        static_cast<int>(engine::speech_getRecordVolume()),
        static_cast<int>(engine::speech_getFileLength(voice_)),
    };
    for (const int answer : answers) EXPECT_EQ(answer, engine::kSpeechNoVoiceEngine);
}

// A library is present here, so the answers come from the switch alone. They differ by service:
// init fails with -1 and logs, release succeeds with 0, poll answers 1, and the two queries answer
// -1.
TEST_F(SpeechAdapterTest, WithVoiceExOffItsServicesAnswerTheirOffValues) {
    installFake();
    engine::testing::CapturedErrors errors;
    EXPECT_EQ(engine::platform_initVoiceEx({}), -1);
    EXPECT_TRUE(errors.contains("platform_initVoiceEx--> Please set use voiceEX first!!!"));
    EXPECT_EQ(engine::platform_releaseVoiceEx(), 0);
    int task = 0;
    EXPECT_EQ(engine::platform_pollLoadTask(&task, &task, &task, nullptr), 1);
    EXPECT_EQ(engine::speech_getRecordVolume(), -1);
    EXPECT_EQ(engine::speech_getFileLength(voice_), -1);
}

TEST_F(SpeechAdapterTest, ARefusedRealTimeStartClearsItsHandlersAndTheVoiceExRoutePlays) {
    FakeVoiceFunction& fake = installFake();
    engine::InitRtFun();
    ASSERT_TRUE(engine::isRtFunInstalled());
    ASSERT_NE(fake.messageHandler, nullptr);
    engine::setUseVoiceEx(true);
    // Any non-zero answer counts as a refusal: this test uses a positive 5 and the next one a
    // negative -3. Neither reaches the caller, who gets the answer of the route that played in the
    // end.
    fake.answers["startPlay"] = 5;
    EXPECT_EQ(engine::speech_startPlay(voice_, 1.5f, -3, "code"), 0);
    // The real-time route is tried first, with the decoded .wav copy and 1.5 limited to 1.0. The
    // extended route then gets the original file, with -3 raised to 0 and the text passed on.
    EXPECT_EQ(fake.calls, (Calls{"startPlay " + voice_ + ".wav 1.000000", "playAudioEx " + voice_ + " 0 code"}));
    // The refusal removes the handlers on both sides, in the engine and in the library object, so
    // later requests no longer try the real-time route.
    EXPECT_FALSE(engine::isRtFunInstalled());
    EXPECT_EQ(fake.messageHandler, nullptr);
    EXPECT_EQ(fake.dataHandler, nullptr);
    fake.calls.clear();
    engine::speech_pausePlay();
    engine::speech_restartPlay();
    engine::speech_endPlay();
    // Pause, restart and end take no file argument, yet the extended calls name the file: the
    // adapter remembers what it started and on which route.
    EXPECT_EQ(fake.calls, (Calls{"pausePlayAudioEx " + voice_, "resumePlayAudioEx " + voice_, "stopPlayAudioEx " + voice_}));
}

TEST_F(SpeechAdapterTest, ARefusedRealTimeStartPlaysTheFileOnTheLocalRoute) {
    // Must come before anything in this process touches OpenAL, which reads its configuration
    // once.
    audiotest::writeProcessOpenAlConfig();
    FakeVoiceFunction& fake = installFake();
    engine::InitRtFun();
    // The extended route is off in this test, so a refusal leaves only the local one.
    fake.answers["startPlay"] = -3;
    EXPECT_EQ(engine::speech_startPlay(voice_, 0, 0, nullptr), 0);
    EXPECT_FALSE(engine::isRtFunInstalled());
    // Finding the sound under the key of the original path shows that the local audio engine took
    // it over.
    EXPECT_NE(sound::SimpleAudioEngine::getInstance()->findSpeechSound(sound::computeSoundKey(voice_)), nullptr);
    engine::speech_endPlay();
    sound::SimpleAudioEngine::getInstance()->end();
}

TEST_F(SpeechAdapterTest, DuringACallPlayStepsGoToTheLibraryUntilTheRealTimeRouteIsTurnedOff) {
    FakeVoiceFunction& fake = installFake();
    engine::InitRtFun();
    ASSERT_EQ(engine::speech_startPlay(voice_, 0.5f, 0, nullptr), 0);
    // The library plays a decoded copy written beside the voice file, so the copy has to exist by
    // the time the start returns.
    EXPECT_TRUE(std::filesystem::exists(voice_ + ".wav"));
    engine::speech_pausePlay();
    engine::speech_restartPlay();
    engine::speech_endPlay();
    EXPECT_EQ(fake.calls, (Calls{"startPlay " + voice_ + ".wav 0.500000", "pausePlay", "resumePlay", "stopPlay"}));

    // Turns off the real-time route without removing its handlers. The next play goes straight to
    // the extended route, and isRtFunInstalled still answers true at the end. Installed handlers
    // alone therefore don't mean that the route is in use.
    EXPECT_EQ(engine::setUseRtSpeechEx(0), 1);
    engine::setUseVoiceEx(true);
    fake.calls.clear();
    engine::speech_startPlay(voice_, 0.5f, 250, nullptr);
    // 250 is passed through unchanged, unlike the negative value in the refusal test. The fake
    // logs a null text as (none).
    EXPECT_EQ(fake.calls, (Calls{"playAudioEx " + voice_ + " 250 (none)"}));
    EXPECT_TRUE(engine::isRtFunInstalled());
}

// The library hands recorded PCM over on a thread of its own; a saved stop joins it in order.
TEST_F(SpeechAdapterTest, ARealTimeRecordingIsWrittenOnTheGameThreadOnlyWhenSaved) {
    FakeVoiceFunction& fake = installFake();
    engine::InitRtFun();
    engine::SimpleSpeechEngine& speech = *engine::SimpleSpeechEngine::getInstance();
    // The dropped recording goes first, so any of its bytes left behind would lengthen the saved
    // one and fail the comparison.
    for (const bool save : {false, true}) {
        const std::string file = folder_.file(save ? "saved.amr" : "dropped.amr");
        ASSERT_EQ(engine::speech_startRecord(file, 0, 8), 0);
        // Two blocks of 8192 bytes with different amplitudes: joined in the wrong order, they
        // would encode to different frames.
        const auto first = audiotest::WaveBuilder::sine16(4096, 9000), second = audiotest::WaveBuilder::sine16(4096, 3000);
        std::thread library([&] {
            fake.dataHandler(first.data(), static_cast<int>(first.size()));
            fake.dataHandler(second.data(), static_cast<int>(second.size()));
        });
        // Joining before the stop makes sure both blocks have arrived when endRecord decides what
        // to keep.
        library.join();
        ASSERT_EQ(engine::speech_endRecord(save), 0);
        // No scheduler pass has run since the stop, so even a saved recording must not be on disk
        // yet.
        EXPECT_FALSE(std::filesystem::exists(file)) << "written by the game thread";
        if (save) {
            ASSERT_TRUE(engine::testing::stepUntil(stepGameThread, [&] { return speech.getRecordInfo(file).state == 1; }));
            // The expected file is made by the same writer from the two blocks in order. Both
            // files are then restored to plain AMR, each under its own name, and compared in that
            // form.
            std::vector<std::uint8_t> pcm(first);
            pcm.insert(pcm.end(), second.begin(), second.end());
            const std::string expected = folder_.file("expected.amr");
            ASSERT_EQ(sound::WriteVoiceFile(pcm.data(), pcm.size(), expected), 0);
            std::vector<std::uint8_t> written, wanted;
            ASSERT_EQ(sound::restoreAmrBytes(audiotest::readBytes(file), "saved.amr", written), 0);
            ASSERT_EQ(sound::restoreAmrBytes(audiotest::readBytes(expected), "expected.amr", wanted), 0);
            EXPECT_EQ(written, wanted);
        } else {
            // A few passes give a wrongly queued write the chance to run. State -1 then shows that
            // nothing was recorded under this name.
            for (int i = 0; i < 5; ++i) stepGameThread();
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_EQ(speech.getRecordInfo(file).state, -1);
        }
    }
    EXPECT_EQ(fake.calls, (Calls{"startRecord", "stopRecord", "startRecord", "stopRecord"}));
}

// The library reports the end of a played file on its own thread.
TEST_F(SpeechAdapterTest, TheLibrarysEndOfPlayReachesTheEngineOnTheGameThread) {
    FakeVoiceFunction& fake = installFake();
    engine::InitRtFun();
    engine::SimpleSpeechEngine& speech = *engine::SimpleSpeechEngine::getInstance();
    ASSERT_TRUE(speech.startPlay(voice_, 0, 0, nullptr));
    ASSERT_EQ(fake.calls, (Calls{"startPlay " + voice_ + ".wav 0.000000"}));
    const std::string played = voice_ + ".wav";
    // The handler takes the path as an address packed into an integer, so the string must outlive
    // the call; the join below guarantees it.
    std::thread library([&] { fake.messageHandler(reinterpret_cast<std::intptr_t>(played.c_str())); });
    library.join();
    // The library's report alone changes nothing: the status stays 4 until a scheduler pass on the
    // game thread turns it to 6.
    EXPECT_EQ(speech.getStatus(), 4);
    ASSERT_TRUE(engine::testing::stepUntil(stepGameThread, [&] { return speech.getStatus() == 6; }));
    EXPECT_TRUE(speech.getPlayingFile().empty());
    EXPECT_FALSE(std::filesystem::exists(played)) << "the decoded copy goes with the playback";
}

TEST_F(SpeechAdapterTest, AVoiceExRecordingIsMovedToTheRequestedFileAndReported) {
    FakeVoiceFunction& fake = installFake();
    engine::setUseVoiceEx(true);
    const std::string target = folder_.file("wanted.amr");
    fake.recordedFile = folder_.file("library.amr");
    audiotest::writeBytes(fake.recordedFile, {1, 2, 3});
    // The target already exists with other content, so the move has to replace it rather than fail
    // or append.
    audiotest::writeBytes(target, {9});
    ASSERT_EQ(engine::speech_startRecord(target, 3, 8), 0);
    ASSERT_EQ(engine::speech_endRecord(true), 0);
    EXPECT_EQ(fake.calls, (Calls{"recordAudioEx 3 8", "stopRecordAudioEx 299"}));
    EXPECT_EQ(audiotest::readBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(fake.recordedFile));
    engine::SimpleSpeechEngine& speech = *engine::SimpleSpeechEngine::getInstance();
    // The file is in place as soon as endRecord returns, but its state is reported only through
    // the scheduler.
    EXPECT_TRUE(engine::testing::stepUntil(stepGameThread, [&] { return speech.getRecordInfo(target).state == 1; }));

    fake.answers["recordAudioEx"] = -4;
    engine::testing::CapturedErrors errors;
    // A refused recording start has no fallback here: the library's code goes back to the caller
    // unchanged and is logged.
    EXPECT_EQ(engine::speech_startRecord(target, 0, 8), -4);
    EXPECT_TRUE(errors.contains("platform_startRecordEx Error:-4"));
}

TEST_F(SpeechAdapterTest, ReplacingTheFunctionObjectDeletesTheOldOneButNeverThePlaceholder) {
    bool firstGone = false, secondGone = false;
    auto* first = new FakeVoiceFunction(&firstGone);
    engine::SetVoiceEngineFunction(first);
    // Setting the object that is already installed must not delete it, or the engine would be left
    // with a dangling pointer.
    engine::SetVoiceEngineFunction(first);
    EXPECT_FALSE(firstGone);
    engine::SetVoiceEngineFunction(new FakeVoiceFunction(&secondGone));
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(engine::hasVoiceEngine());
    engine::SetVoiceEngineFunction(nullptr);
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(engine::hasVoiceEngine());
    // After null the getter still returns a usable object, the placeholder, so callers can call it
    // without a null check.
    EXPECT_EQ(engine::GetVoiceEngineFunction()->voice_startRecord(), voice::VoiceEngineFunctionInterface::kNoLibrary);
}

}  // namespace

// The local speech route on openal-soft's wave-file output: a voice file plays as the speech
// sound of its decoded copy, a pause keeps the part played (measured on the test's clock) and
// a resume starts the sound there, and a start that finds OpenAL down resets it once.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "audio/LocalSpeechRoute.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/SoundKey.h"
#include "audio/VoiceClock.h"
#include "audio/VoiceFile.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/FreshProcess.h"

namespace {

using sound::SimpleAudioEngine;

class LocalSpeechRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        audiotest::writeProcessOpenAlConfig(withDevice());
        engine::setVoiceClock([this] { return now_; });
        // Ten seconds of speech.
        const auto pcm = audiotest::WaveBuilder::sine16(80000, 9000);
        ASSERT_EQ(sound::WriteVoiceFile(pcm.data(), pcm.size(), voice_), 0);
    }
    void TearDown() override {
        engine::platform_endPlay();
        engine::setVoiceClock(nullptr);
        SimpleAudioEngine::getInstance()->end();
    }
    virtual bool withDevice() const { return true; }
    // Where the file's speech sound plays now, in seconds; -1 when it does not.
    static float playingAt(const std::string& file) {
        const sound::CWave* wave = SimpleAudioEngine::getInstance()->findSpeechSound(sound::computeSoundKey(file));
        if (!wave) return -1;
        ALint state = 0;
        alGetSourcei(wave->GetSource(), AL_SOURCE_STATE, &state);
        float offset = -1;
        alGetSourcef(wave->GetSource(), AL_SEC_OFFSET, &offset);
        return state == AL_PLAYING ? offset : -1;
    }

    audiotest::TempFolder folder_;
    std::string voice_ = folder_.file("message.amr");
    std::uint32_t now_ = 1000;
};

TEST_F(LocalSpeechRouteTest, AFirstStartWithOpenAlDownResetsItAndPlaysTheDecodedCopy) {
    // OpenAL is down only before its first start, which stays up for the process: a fresh one.
    engine::testing::inFreshProcess([this] {
        ASSERT_NE(SimpleAudioEngine::getOpenALState(), 1);
        ASSERT_EQ(engine::platform_startPlay(voice_, 0), 0);
        EXPECT_EQ(SimpleAudioEngine::getOpenALState(), 1);
        EXPECT_TRUE(std::filesystem::exists(voice_ + ".wav"));
        EXPECT_GE(playingAt(voice_), 0);
        EXPECT_LT(playingAt(voice_), 1);
        TearDown();
    });
}

TEST_F(LocalSpeechRouteTest, APauseKeepsThePartPlayedAndAResumeStartsThere) {
    ASSERT_EQ(engine::platform_startPlay(voice_, 0), 0);
    now_ += 4000;
    ASSERT_EQ(engine::platform_pausePlay(), 0);
    EXPECT_NEAR(engine::platform_getPlayedRatio(), 0.4, 1e-3);
    EXPECT_EQ(playingAt(voice_), -1) << "a pause stops the sound";
    {
        engine::testing::CapturedErrors errors;
        EXPECT_EQ(engine::platform_pausePlay(), -1);
        EXPECT_TRUE(errors.contains("platform_pausePlay error=[status is 1]")) << errors.joined();
    }
    ASSERT_EQ(engine::platform_restartPlay(), 0);
    EXPECT_NEAR(playingAt(voice_), 4.0, 0.5);
    now_ += 3000;
    ASSERT_EQ(engine::platform_pausePlay(), 0);
    EXPECT_NEAR(engine::platform_getPlayedRatio(), 0.7, 1e-3);
}

TEST_F(LocalSpeechRouteTest, ARestartWithoutAPauseIsRefused) {
    engine::testing::CapturedErrors errors;
    EXPECT_EQ(engine::platform_restartPlay(), -1);
    EXPECT_TRUE(errors.contains("platform_pausePlay error=[status is 0]")) << errors.joined();
    EXPECT_EQ(engine::platform_startPlay("", 0), -1);
}

TEST_F(LocalSpeechRouteTest, TheRestartFlagResetsOpenAlBeforeEveryStart) {
    ASSERT_TRUE(SimpleAudioEngine::InitOpenAL());
    audiotest::makeTone(folder_.file("effect.wav"), 0.2, 8000, 1, "-b 16");
    SimpleAudioEngine::getInstance()->preloadEffect(folder_.file("effect.wav"));
    ASSERT_EQ(SimpleAudioEngine::getInstance()->bufferCount(), 1u);
    engine::platform_setOpenalRestartFlag(1);
    EXPECT_EQ(engine::platform_startPlay(voice_, 0), 0);
    engine::platform_setOpenalRestartFlag(0);
    EXPECT_EQ(SimpleAudioEngine::getInstance()->bufferCount(), 0u);
    EXPECT_GE(playingAt(voice_), 0);
}

TEST_F(LocalSpeechRouteTest, AMissingVoiceFileIsAResourceErrorAndItsStartFails) {
    ASSERT_TRUE(SimpleAudioEngine::InitOpenAL());
    engine::testing::CapturedErrors errors;
    EXPECT_EQ(engine::platform_startPlay(folder_.file("gone.amr"), 0), SimpleAudioEngine::kOpenAlDown - 10000);
    EXPECT_TRUE(errors.contains("preloadEffect: file not found!")) << errors.joined();
    // The route's own code is progress for the log file: the engine's StartPlay reports the failure.
    EXPECT_FALSE(errors.contains("platform_startPlay playSpeechEffect error")) << errors.joined();
}

class LocalSpeechRouteWithoutDeviceTest : public LocalSpeechRouteTest {
protected:
    bool withDevice() const override { return false; }
};

TEST_F(LocalSpeechRouteWithoutDeviceTest, AStartThatFailsAfterTheResetAnswersTheCodeLess10000) {
    // OpenAL keeps the configuration of its first use: one without a device needs a fresh process.
    engine::testing::inFreshProcess([this] {
        {
            engine::testing::CapturedErrors errors;
            EXPECT_EQ(engine::platform_startPlay(voice_, 0.5f), SimpleAudioEngine::kOpenAlDown - 10000);
            EXPECT_FALSE(errors.contains("platform_startPlay playSpeechEffect error")) << errors.joined();
            // No speech sound is made while OpenAL is down, so no source fails to be made.
            EXPECT_FALSE(errors.contains("CWave::Play source null")) << errors.joined();
        }
        TearDown();
    });
}

}  // namespace

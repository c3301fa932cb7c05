// The sound-effect engine on openal-soft's wave-file output: buffers by key, instances by
// source, speech sounds, players, volumes and the release rules.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/SimpleAudioEngine.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/support/FreshProcess.h"

namespace {

using sound::SimpleAudioEngine;
using audiotest::WaveBuilder;

// Drives the one shared engine with generated sound files and checks its answers against the state
// of the OpenAL sources themselves. The file name's extension picks the route: WAVE and Ogg files
// become shared buffers with one source per play, other names go to a player, and speech sounds
// have a route of their own. The returned id shows the route, since player ids lie above 2000 and
// speech ids above 3000. Finished or stopped effects stay findable until update() releases them,
// so the tests read sources before calling it.
class SimpleAudioEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new audiotest::TempFolder();
        // The configuration has to exist before InitOpenAL; the returned path names the wave file
        // that the last fixture test reads back.
        mixed_ = audiotest::writeProcessOpenAlConfig();
        ASSERT_TRUE(SimpleAudioEngine::InitOpenAL());
        audiotest::makeTone(folder_->file("short.wav"), 0.05, 8000, 1, "-b 16");
        // Two seconds are long enough for this sound to be still playing while a test inspects it.
        audiotest::makeTone(folder_->file("long.wav"), 2.0, 8000, 2, "-e ima-adpcm");
        audiotest::makeTone(folder_->file("tone.ogg"), 0.5, 8000, 1, "");
        audiotest::makeTone(folder_->file("a.b.wav"), 0.5, 8000, 1, "-b 8");
        // WAVE content under another extension: the name decides the route, so this file goes to a
        // player although its bytes would suit a buffer.
        audiotest::makeTone(folder_->file("music.snd"), 0.5, 8000, 1, "-t wav -b 16");
        // Valid, with nothing to play: the source stops the moment it starts.
        audiotest::writeBytes(folder_->file("silent.wav"),
                              WaveBuilder().chunk("fmt ", WaveBuilder::fmt(1, 1, 8000, 16)).chunk("data", {}).bytes());
        // A bare voice recording: 16-bit mono samples at 8000 Hz without a header.
        audiotest::writeBytes(folder_->file("voice.raw"), WaveBuilder::sine16(8000, 12000));
    }
    static void TearDownTestSuite() {
        SimpleAudioEngine::getInstance()->end();
        delete folder_;
    }
    // The engine outlives each test, so sounds and volumes are put back here. The speech handler
    // has to go too, because a test installs one that captures a local vector by reference.
    void TearDown() override {
        audio().end();
        audio().setEffectsVolume(1.0f);
        audio().setSpeechVolume(1.0f);
        SimpleAudioEngine::setSpeechEndedHandler(nullptr);
    }
    static SimpleAudioEngine& audio() { return *SimpleAudioEngine::getInstance(); }
    static std::string file(const std::string& name) { return folder_->file(name); }
    // Answers -1 for an id that is no longer active, which no real gain can equal because OpenAL
    // gains are not negative.
    static float gainOf(std::uint32_t id) {
        const sound::CWave* wave = audio().findPlayingEffect(id);
        float gain = -1;
        if (wave) alGetSourcef(wave->GetSource(), AL_GAIN, &gain);
        return gain;
    }
    static audiotest::TempFolder* folder_;
    static std::string mixed_;  // the wave file OpenAL mixes into
};
audiotest::TempFolder* SimpleAudioEngineTest::folder_ = nullptr;
std::string SimpleAudioEngineTest::mixed_;

TEST_F(SimpleAudioEngineTest, SpellingsThatDifferInCaseShareOneBuffer) {
    const int first = audio().playEffect(file("long.wav"), false, 1, 0, 1);
    ASSERT_GT(first, 0);
    std::string shouted = file("LONG.WAV");
    const int second = audio().playEffect(shouted, false, 1, 0, 1);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(audio().bufferCount(), 1u);
    EXPECT_EQ(audio().playingEffectCount(), 2u);
    // Each play has its own id and source, while the sample data is loaded once and shared.
    EXPECT_EQ(audio().findPlayingEffect(first)->GetSharedBuffer(), audio().findPlayingEffect(second)->GetSharedBuffer());
}

TEST_F(SimpleAudioEngineTest, TheLastExtensionDecidesAndOggPlaysThroughOpenAl) {
    const int dotted = audio().playEffect(file("a.b.wav"), false, 1, 0, 1);
    const int ogg = audio().playEffect(file("tone.ogg"), true, 1, 0, 1);
    ASSERT_GT(dotted, 0);
    ASSERT_GT(ogg, 0);
    EXPECT_LT(dotted, 2000) << "a.b.wav went to the player";
    EXPECT_EQ(audio().bufferCount(), 2u);
    ALint looping = 0;
    // The looping flag is read from the source itself, which also proves that the Ogg file has one
    // and did not go to a player.
    alGetSourcei(audio().findPlayingEffect(ogg)->GetSource(), AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);
}

TEST_F(SimpleAudioEngineTest, StopKeepsTheEffectUntilUpdateAndFinishedEffectsAreReleased) {
    const int shortId = audio().playEffect(file("short.wav"), false, 1, 0, 1);
    const int longId = audio().playEffect(file("long.wav"), false, 1, 0, 1);
    ASSERT_GT(shortId, 0);
    ASSERT_GT(longId, 0);
    audio().stopEffect(longId);
    EXPECT_NE(audio().findPlayingEffect(longId), nullptr);
    EXPECT_FALSE(audio().findPlayingEffect(longId)->IsPlaying());
    audio().pauseEffect(longId);  // a stopped effect is not paused again
    ALint state = 0;
    alGetSourcei(audio().findPlayingEffect(longId)->GetSource(), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    // The short one ends by itself.
    for (int i = 0; i < 100; ++i) {
        ALint shortState = 0;
        alGetSourcei(audio().findPlayingEffect(shortId)->GetSource(), AL_SOURCE_STATE, &shortState);
        // Waits up to a second for the 50 ms tone. The loop must not call update(), which would
        // release the instance it looks up on each turn.
        if (shortState == AL_STOPPED) break;
        usleep(10000);
    }
    // One update releases both the effect stopped by hand and the one that ran out.
    audio().update();
    EXPECT_EQ(audio().playingEffectCount(), 0u);
    EXPECT_EQ(audio().bufferCount(), 2u);  // buffers stay for the next play
}

TEST_F(SimpleAudioEngineTest, PausedEffectsStayActiveAndResume) {
    const int id = audio().playEffect(file("long.wav"), false, 1, 0, 1);
    audio().pauseAllEffects();
    ALint state = 0;
    alGetSourcei(audio().findPlayingEffect(id)->GetSource(), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PAUSED);
    // An update must not take a paused source for a finished one and release it.
    audio().update();
    ASSERT_NE(audio().findPlayingEffect(id), nullptr);
    audio().resumeEffect(id);
    alGetSourcei(audio().findPlayingEffect(id)->GetSource(), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
}

TEST_F(SimpleAudioEngineTest, GainsMultiplyAndNeverDropBelowTheFloor) {
    const int id = audio().playEffect(file("long.wav"), true, 1, 0, 1);
    EXPECT_FLOAT_EQ(gainOf(id), 1.0f);
    audio().setEffectsVolume(0.5f);
    audio().setSingleEffectVolume(id, 0.5f);
    // The engine's volume and the effect's own multiply: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(gainOf(id), 0.25f);
    audio().setEffectsVolume(0.0f);
    EXPECT_FLOAT_EQ(gainOf(id), sound::CWave::kMinGain);
    // A later effect takes the current volume.
    const int later = audio().playEffect(file("short.wav"), false, 1, 0, 1);
    // The engine's volume is still 0 here, so an effect started at full volume of its own begins
    // at the floor.
    EXPECT_FLOAT_EQ(gainOf(later), sound::CWave::kMinGain);
}

TEST_F(SimpleAudioEngineTest, UnloadAndRemoveUnusedDropBuffersAndTheirInstances) {
    const int looping = audio().playEffect(file("long.wav"), true, 1, 0, 1);
    const int stopped = audio().playEffect(file("tone.ogg"), false, 1, 0, 1);
    ASSERT_GT(looping, 0);
    // There is no update() after this stop, so the stopped instance still refers to its buffer
    // when the unused ones are removed.
    audio().stopEffect(stopped);
    audio().removeUnusedEffects();
    // The playing one keeps its buffer; the other buffer and its stopped instance go.
    EXPECT_EQ(audio().bufferCount(), 1u);
    EXPECT_EQ(audio().findPlayingEffect(stopped), nullptr);
    ASSERT_NE(audio().findPlayingEffect(looping), nullptr);
    // Unlike removeUnusedEffects, unloading by name also takes an instance that is still playing.
    audio().unloadEffect(file("long.wav"));
    EXPECT_EQ(audio().bufferCount(), 0u);
    EXPECT_EQ(audio().playingEffectCount(), 0u);
    // The next play loads the file again.
    EXPECT_GT(audio().playEffect(file("long.wav"), false, 1, 0, 1), 0);
}

TEST_F(SimpleAudioEngineTest, AStartThatStopsAtOnceResetsOpenAlOnceAndRetriesOnce) {
    // A looping effect is active first, so that the checks below can show the reset releasing it
    // as well.
    ASSERT_GT(audio().playEffect(file("long.wav"), true, 1, 0, 1), 0);
    // A source that is already stopped right after its start looks like a failed OpenAL. The
    // engine resets and tries once more, and since the silent file stops again the answer is -1
    // and not an endless retry.
    EXPECT_EQ(audio().playEffect(file("silent.wav"), false, 1, 0, 1), -1);
    // The reset released everything; the retry loaded the silent file again.
    EXPECT_EQ(audio().playingEffectCount(), 0u);
    // The one buffer is the silent file's from the retry; the buffer of long.wav went with the
    // reset.
    EXPECT_EQ(audio().bufferCount(), 1u);
    EXPECT_EQ(SimpleAudioEngine::getOpenALState(), 1);
    EXPECT_GT(audio().playEffect(file("short.wav"), false, 1, 0, 1), 0);
}

TEST_F(SimpleAudioEngineTest, FilesThatCannotBeLoadedLeaveNothingBehind) {
    // The RIFF header breaks off in the middle of a chunk name, so no format and no data can be
    // found.
    audiotest::writeBytes(file("broken.wav"), {'R', 'I', 'F', 'F', 9, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a'});
    audiotest::writeBytes(file("broken.ogg"), std::vector<std::uint8_t>(300, 7));
    EXPECT_EQ(audio().playEffect(file("broken.wav"), false, 1, 0, 1), sound::SimpleAudioEngine::kOpenFailed);
    EXPECT_EQ(audio().playEffect(file("broken.ogg"), false, 1, 0, 1), sound::SimpleAudioEngine::kOpenFailed);
    // By its extension this name goes to a player, so the three calls cover the failure of each
    // effect route.
    EXPECT_EQ(audio().playEffect(file("missing.mp3"), false, 1, 0, 1), sound::SimpleAudioEngine::kOpenFailed);
    EXPECT_EQ(audio().bufferCount(), 0u);
    EXPECT_EQ(audio().extraPlayerCount(), 0u);
}

TEST_F(SimpleAudioEngineTest, ABusyPlayerEffectGetsATrackedSecondPlayer) {
    // Neither WAVE nor Ogg by name: played through a player.
    const int first = audio().playEffect(file("music.snd"), false, 1, 0, 1);
    const int second = audio().playEffect(file("music.snd"), false, 1, 0, 1);
    const int third = audio().playEffect(file("music.snd"), false, 1, 0, 1);
    ASSERT_GT(first, 2000);
    EXPECT_GT(second, 2000);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    // The first player is busy, so the second and third plays each needed an extra one.
    EXPECT_EQ(audio().extraPlayerCount(), 2u);
    audio().stopEffect(static_cast<std::uint32_t>(third));
    // Stopping an extra player drops it at once, without waiting for update().
    EXPECT_EQ(audio().extraPlayerCount(), 1u);
    // 0.7 s outlasts the half-second sound, so the next update finds the remaining extra player
    // finished.
    usleep(700000);
    audio().update();
    EXPECT_EQ(audio().extraPlayerCount(), 0u);
}

TEST_F(SimpleAudioEngineTest, SpeechSoundsPlayRawAndWaveDataAtAnOffsetAndReportTheirEndOnce) {
    std::vector<std::string> ended;
    SimpleAudioEngine::setSpeechEndedHandler([&](const std::string& path) { ended.push_back(path); });
    audio().setSpeechVolume(0.5f);
    const int raw = audio().playSpeechEffect(file("voice.raw"), 0.25f);
    const int wave = audio().playSpeechEffect(file("long.wav"), 1.0f);
    ASSERT_GT(raw, 3000);
    ASSERT_GT(wave, 3000);
    EXPECT_EQ(audio().speechSoundCount(), 2u);
    // A speech id is the OpenAL source name plus 3000; taking that off lets the test query the
    // source directly.
    ALuint source = static_cast<ALuint>(wave - 3000);
    float offset = 0, gain = 0;
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    alGetSourcef(source, AL_GAIN, &gain);
    // Playback began one second into the two-second file and may have moved on since, so the
    // offset is only bounded from below.
    EXPECT_GE(offset, 1.0f);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    ALint frequency = 0;
    ALint buffer = 0;
    alGetSourcei(static_cast<ALuint>(raw - 3000), AL_BUFFER, &buffer);
    alGetBufferi(static_cast<ALuint>(buffer), AL_FREQUENCY, &frequency);
    EXPECT_EQ(frequency, 8000);
    audio().stopAllEffects();
    EXPECT_EQ(audio().speechSoundCount(), 0u);
    // The stop has already ended both sounds; this update would expose a second report of either.
    audio().update();
    // The order in which the two ends are reported is left open, so the paths are sorted before
    // comparing.
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (std::vector<std::string>{file("long.wav"), file("voice.raw")}));
}

TEST_F(SimpleAudioEngineTest, EffectsReachTheMixedOutput) {
    // The mixed file already holds the sound of earlier tests, so its length is noted and only
    // samples written after this point are judged.
    const std::size_t before = audiotest::mixedSamples(mixed_).size();
    ASSERT_GT(audio().playEffect(file("long.wav"), false, 1, 0, 1), 0);
    usleep(400000);
    const std::vector<std::int16_t> after = audiotest::mixedSamples(mixed_);
    ASSERT_GT(after.size(), before);
    EXPECT_GT(audiotest::peak(std::vector<std::int16_t>(after.begin() + static_cast<long>(before), after.end())), 2000);
}

// The first start tries OpenAL once per process, so this runs in a new one.
TEST(SimpleAudioEngineStartTest, AFirstStartAfterAFullResetKeepsTheResetsContext) {
    engine::testing::inFreshProcess([] {
        audiotest::writeProcessOpenAlConfig();
        ASSERT_TRUE(SimpleAudioEngine::InitOpenALDirect());
        ALCcontext* context = alcGetCurrentContext();
        ASSERT_NE(context, nullptr);
        // The direct start has already made a context. The ordinary first start has to adopt it,
        // which the unchanged context pointer below proves.
        EXPECT_TRUE(SimpleAudioEngine::InitOpenAL());
        EXPECT_EQ(alcGetCurrentContext(), context) << "a second device was opened";
        EXPECT_EQ(SimpleAudioEngine::getOpenALState(), 1);
    });
}

}  // namespace

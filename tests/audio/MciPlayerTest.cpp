// The music player over OpenAL: repetitions as the media-control device counted them, the
// finish notification, pausing, ids and the volume floor at silence.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "audio/MciPlayer.h"
#include "audio/SimpleAudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "tests/audio/SoundFixtures.h"

namespace {

using sound::MciPlayer;
using sound::SimpleAudioEngine;

// Plays real 50 ms tones through OpenAL and checks the player against wall-clock time and a
// counted finish callback. The suite starts OpenAL if needed and writes the same tone in two
// formats; a test then opens a player, advances it by hand with poll() and reads IsPlaying().
// Finish notices arrive through the Director's scheduler, so a test sees them once finishes() has
// stepped it. The count is static and shared by the tests, so countFinishes() has to run before
// the playback whose notices are to be counted.
class MciPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new audiotest::TempFolder();
        // An OpenAL context that another suite started in this process stays in use. The
        // configuration has to be written before InitOpenAL, because openal-soft reads it while
        // starting up.
        if (SimpleAudioEngine::getOpenALState() == -1) {
            audiotest::writeProcessOpenAlConfig();
            SimpleAudioEngine::InitOpenAL();
        }
        audiotest::makeTone(folder_->file("blip.wav"), 0.05, 8000, 1, "-b 16");
        audiotest::makeTone(folder_->file("blip.ogg"), 0.05, 8000, 1, "");
    }
    static void TearDownTestSuite() { delete folder_; }
    void SetUp() override { ASSERT_EQ(SimpleAudioEngine::getOpenALState(), 1); }
    void TearDown() override { SimpleAudioEngine::getInstance()->setBackgroundFinishCallback(nullptr); }

    static int finishes() {
        engine::Director::getInstance()->getScheduler()->update(0);
        return finished_;
    }
    static void countFinishes() {
        // Finishes that earlier tests queued meet their own (by now dropped) callback.
        engine::Director::getInstance()->getScheduler()->update(0);
        finished_ = 0;
        SimpleAudioEngine::getInstance()->setBackgroundFinishCallback([](const std::string&) { ++finished_; });
    }
    static audiotest::TempFolder* folder_;
    static inline int finished_ = 0;
};
audiotest::TempFolder* MciPlayerTest::folder_ = nullptr;

TEST_F(MciPlayerTest, RepetitionsPlayThatOftenAndThenFinishOnce) {
    for (int repetitions : {1, 3}) {
        for (const char* name : {"blip.wav", "blip.ogg"}) {
            countFinishes();
            MciPlayer player;
            ASSERT_TRUE(player.Open(folder_->file(name), 100)) << name;
            const auto start = std::chrono::steady_clock::now();
            player.Play(repetitions);
            ASSERT_TRUE(player.IsPlaying());
            int polls = 0;
            // At 10 ms or more per poll, 300 polls allow about three seconds, so a player that
            // does not end fails the check below instead of hanging the run. Three passes of 50 ms
            // need about 15 polls.
            while (player.IsPlaying() && polls++ < 300) {
                usleep(10000);
                player.poll();
            }
            const auto played =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            EXPECT_FALSE(player.IsPlaying()) << name << " x" << repetitions;
            // Each pass takes at least the sound's 50 ms of the clock (a loaded machine's sleeps
            // last longer than asked, so the polls do not count the time).
            EXPECT_GE(played.count(), repetitions * 50 - 10) << name << " x" << repetitions;
            // The notice belongs to the whole Play, not to a pass, so three repetitions still
            // count 1.
            EXPECT_EQ(finishes(), 1) << name << " x" << repetitions;
        }
    }
}

TEST_F(MciPlayerTest, EndlessPlayNeverFinishesAndPausedStillCountsAsPlaying) {
    countFinishes();
    MciPlayer player;
    ASSERT_TRUE(player.Open(folder_->file("blip.wav"), 0));
    player.Play(-1);
    // Thirty sleeps last at least 300 ms, six lengths of the tone, which gives a player that
    // wrongly counted passes time to end.
    for (int i = 0; i < 30; ++i) {
        usleep(10000);
        player.poll();
    }
    EXPECT_TRUE(player.IsPlaying());
    player.Pause();
    EXPECT_TRUE(player.IsPlaying());
    player.poll();
    player.Resume();
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    // Stopping by hand sends no finish notice.
    EXPECT_EQ(finishes(), 0);
}

TEST_F(MciPlayerTest, TwoPlayersOfOneFileHaveDifferentIdsAndUnknownFormatsFailToOpen) {
    MciPlayer first, second, other;
    ASSERT_TRUE(first.Open(folder_->file("blip.wav"), 2000));
    ASSERT_TRUE(second.Open(folder_->file("blip.wav"), 2000));
    EXPECT_NE(first.GetId(), second.GetId());
    EXPECT_GT(first.GetId(), 2000u);
    EXPECT_EQ(first.GetFilePath(), folder_->file("blip.wav"));
    EXPECT_FLOAT_EQ(first.getAudioDuration(), 0.05f);
    // An existing file of a format the player cannot open and a missing file have to fail alike,
    // leaving the id at 0 and the duration at -1.
    audiotest::writeBytes(folder_->file("song.mid"), {'M', 'T', 'h', 'd', 0, 0, 0, 6});
    EXPECT_FALSE(other.Open(folder_->file("song.mid"), 0));
    EXPECT_FALSE(other.Open(folder_->file("absent.wav"), 0));
    EXPECT_EQ(other.GetId(), 0u);
    EXPECT_FLOAT_EQ(other.getAudioDuration(), -1.0f);
    EXPECT_FALSE(other.Rewind());
}

}  // namespace

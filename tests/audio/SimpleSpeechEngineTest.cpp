// The voice-message engine over the speech adapter: its status after each request (with the
// voice-chat library standing in, so every platform answer can be chosen), the request queue,
// the level meter, the recording records, the record callback held weakly, and a recording on
// the local route from the capture source to the saved file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/LocalSpeechRoute.h"
#include "audio/SimpleSpeechEngine.h"
#include "audio/SpeechAdapter.h"
#include "audio/VoiceClock.h"
#include "audio/VoiceFile.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "tests/audio/DirectorRestart.h"
#include "tests/audio/FakeVoiceFunction.h"
#include "tests/audio/LocalRecording.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/script/ScriptTestHost.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace {

using audiotest::FakeVoiceFunction;
using engine::SimpleSpeechEngine;
using Step = std::function<void(SimpleSpeechEngine&)>;

void stepGameThread() { engine::getGameScheduler()->update(0); }
// One step is not always enough: a report may start queued work that needs a later frame of the
// idle engine.
void drainGameThread() {
    for (int i = 0; i < 3; ++i) stepGameThread();
}

class SimpleSpeechEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto pcm = audiotest::WaveBuilder::sine16(16000, 9000);
        ASSERT_EQ(sound::WriteVoiceFile(pcm.data(), pcm.size(), voice_), 0);
        ASSERT_EQ(sound::WriteVoiceFile(pcm.data(), pcm.size(), other_), 0);
        // A file of 10 bytes exists but is refused as a voice message, which one row of the status
        // table relies on.
        audiotest::writeBytes(tiny_, std::vector<std::uint8_t>(10, 1));
        fresh();
    }
    // All of this outlives the test object. The clock matters in particular, because one test
    // installs a clock that reads a local variable.
    void TearDown() override {
        speech().clear();
        speech().setUseCommandBuffer(false);
        engine::setUseVoiceEx(false);
        engine::SetVoiceEngineFunction(nullptr);
        SimpleSpeechEngine::setCheckFile(0);
        engine::setVoiceClock(nullptr);
    }
    // An idle engine on the voiceEx route of a new stand-in library.
    FakeVoiceFunction& fresh() {
        // fake_ follows the library of the latest call, so each row of the status table starts
        // without failing answers left by the row before.
        fake_ = new FakeVoiceFunction;
        engine::SetVoiceEngineFunction(fake_);
        engine::setUseVoiceEx(true);
        speech().setUseCommandBuffer(false);
        speech().clear();
        // Reports still posted from earlier work are delivered before the log is wiped; otherwise
        // they could change the status or add calls in the middle of the next test.
        drainGameThread();
        fake_->calls.clear();
        return *fake_;
    }
    static SimpleSpeechEngine& speech() { return *SimpleSpeechEngine::getInstance(); }
    // In queue mode, two starts over an ended playback: they queue its end and the second start.
    void queueAnEndAndAStart() {
        speech().setUseCommandBuffer(true);
        ASSERT_TRUE(speech().startPlay(voice_, 0, 0, nullptr));
        // Status 6 means that the end was requested. In queue mode the engine still waits for the
        // library's own end report, so later starts are queued.
        ASSERT_TRUE(speech().endPlay());
        ASSERT_EQ(speech().getStatus(), 6);
        ASSERT_TRUE(speech().startPlay(voice_, 0.5f, 10, "a"));
        // The second start takes the place of the first, so the queue holds an end for voice_ and
        // a start for other_ with position 20 and code b.
        ASSERT_TRUE(speech().startPlay(other_, 0.25f, 20, "b"));
    }
    // The end of the first playback runs the queue: its end at once, then, at a frame of the
    // idle engine, the new start.
    void endPlaybackAndRunTheQueue() {
        // With the log emptied here, the last call found below must come from running the queue.
        fake_->calls.clear();
        speech().onPlayEnd(-1);
        drainGameThread();
        EXPECT_EQ(speech().getStatus(), 4);
        EXPECT_EQ(speech().getPlayingFile(), other_);
        ASSERT_FALSE(fake_->calls.empty());
        EXPECT_EQ(fake_->calls.back(), "playAudioEx " + other_ + " 20 b");
        EXPECT_TRUE(speech().commands().empty());
    }

    // The paths below are built from this member, so it has to be declared before them: members
    // are initialised in order of declaration.
    audiotest::TempFolder folder_;
    std::string voice_ = folder_.file("message.amr");
    std::string other_ = folder_.file("other.amr");
    std::string tiny_ = folder_.file("tiny.amr");
    FakeVoiceFunction* fake_ = nullptr;
};

// Each row brings a fresh engine into a state, makes one request and compares answer and status.
// As the rows show, 0 is idle, 1 recording, 3 recording ended, 4 playing, 5 paused, 6 playback
// ended and 8 a paused sound that the platform has released.
TEST_F(SimpleSpeechEngineTest, EveryRequestLeavesTheStatusItsTableGives) {
    const std::string v = voice_, o = other_, r = folder_.file("rec.amr");
    const Step record = [r](SimpleSpeechEngine& e) { e.startRecord(r, 0, 8); };
    const Step play = [v](SimpleSpeechEngine& e) { e.startPlay(v, 0, 0, nullptr); };
    const Step pause = [](SimpleSpeechEngine& e) { e.pausePlay(); };
    const Step endRecord = [](SimpleSpeechEngine& e) { e.endRecord(true); };
    const Step endPlay = [](SimpleSpeechEngine& e) { e.endPlay(); };
    struct Case {
        const char* name;
        bool queue;
        std::vector<Step> before;
        const char* failing;  // the library operation that answers -7 during the request
        std::function<int(SimpleSpeechEngine&)> request;
        int answer, status;
    };
    const auto startRecord = [r](SimpleSpeechEngine& e) { return int(e.startRecord(r, 0, 8)); };
    const auto startPlay = [o](SimpleSpeechEngine& e) { return int(e.startPlay(o, 0, 0, nullptr)); };
    // onPlayEnd has no result, so these rows carry 0 as their answer and only the status is
    // telling. The drain is needed because the report is posted.
    const auto playEnds = [](SimpleSpeechEngine& e) {
        e.onPlayEnd(-1);
        drainGameThread();
        return 0;
    };
    // Refusals do not all leave the same status. A refused pause keeps 4 and a refused endRecord
    // keeps 1, but a refused endPlay and a refused saving endRecordEx go to 0. endRecordEx hands
    // on the library's -7, where endRecord answers only 0.
    const Case cases[] = {
        {"record from idle", false, {}, nullptr, startRecord, 1, 1},
        {"record after a recording", false, {record, endRecord}, nullptr, startRecord, 1, 1},
        {"record after playback", false, {play, endPlay}, nullptr, startRecord, 1, 1},
        {"record while recording", false, {record}, nullptr, startRecord, 1, 1},
        {"record while recording, its end refused", false, {record}, "stopRecordAudioEx", startRecord, 0, 1},
        {"record while playing", false, {play}, nullptr, startRecord, 1, 1},
        {"record while paused", false, {play, pause}, nullptr, startRecord, 1, 1},
        {"record refused", false, {}, "recordAudioEx", startRecord, 0, 0},
        {"end a recording", false, {record}, nullptr, [](SimpleSpeechEngine& e) { return int(e.endRecord(true)); }, 1, 3},
        {"end a recording unsaved", false, {record}, nullptr, [](SimpleSpeechEngine& e) { return int(e.endRecord(false)); }, 1, 3},
        {"end a recording, refused", false, {record}, "stopRecordAudioEx", [](SimpleSpeechEngine& e) { return int(e.endRecord(true)); }, 0, 1},
        {"endRecordEx saving", false, {record}, nullptr, [](SimpleSpeechEngine& e) { return e.endRecordEx(true); }, 0, 3},
        {"endRecordEx saving, refused", false, {record}, "stopRecordAudioEx", [](SimpleSpeechEngine& e) { return e.endRecordEx(true); }, -7, 0},
        {"endRecordEx unsaved", false, {record}, "stopRecordAudioEx", [](SimpleSpeechEngine& e) { return e.endRecordEx(false); }, -7, 1},
        {"end a recording while playing", false, {play}, nullptr, [](SimpleSpeechEngine& e) { return int(e.endRecord(true)); }, 0, 6},
        {"endRecordEx while playing", false, {play}, nullptr, [](SimpleSpeechEngine& e) { return e.endRecordEx(true); }, -2, 6},
        {"end a recording when idle", false, {}, nullptr, [](SimpleSpeechEngine& e) { return int(e.endRecord(true)); }, 0, 0},
        {"end a recording twice", false, {record, endRecord}, nullptr, [](SimpleSpeechEngine& e) { return int(e.endRecord(true)); }, 0, 0},
        {"play from idle", false, {}, nullptr, startPlay, 1, 4},
        {"play after a recording", false, {record, endRecord}, nullptr, startPlay, 1, 4},
        {"play after playback", false, {play, endPlay}, nullptr, startPlay, 1, 4},
        {"play while playing", false, {play}, nullptr, startPlay, 1, 4},
        {"play while paused", false, {play, pause}, nullptr, startPlay, 1, 4},
        {"play refused", false, {}, "playAudioEx", startPlay, 0, 0},
        {"play while recording", false, {record}, nullptr, startPlay, 0, 1},
        {"play a file of 10 bytes", false, {}, nullptr, [this](SimpleSpeechEngine& e) { return int(e.startPlay(tiny_, 0, 0, nullptr)); }, 0, 0},
        {"pause", false, {play}, nullptr, [](SimpleSpeechEngine& e) { return int(e.pausePlay()); }, 1, 5},
        {"pause refused", false, {play}, "pausePlayAudioEx", [](SimpleSpeechEngine& e) { return int(e.pausePlay()); }, 0, 4},
        {"continue", false, {play, pause}, nullptr, [](SimpleSpeechEngine& e) { return int(e.continuePlay()); }, 1, 4},
        {"end playback", false, {play}, nullptr, [](SimpleSpeechEngine& e) { return int(e.endPlay()); }, 1, 6},
        {"end playback, refused", false, {play}, "stopPlayAudioEx", [](SimpleSpeechEngine& e) { return int(e.endPlay()); }, 0, 0},
        {"end playback when idle", false, {}, nullptr, [](SimpleSpeechEngine& e) { return int(e.endPlay()); }, 1, 0},
        {"playback ends", false, {play}, nullptr, playEnds, 0, 6},
        {"playback ends, queue mode", true, {play}, nullptr, playEnds, 0, 0},
        {"stopped playback ends, queue mode", true, {play, endPlay}, nullptr, playEnds, 0, 0},
        {"paused playback ends, queue mode", true, {play, pause}, nullptr, playEnds, 0, 8},
        {"recording saved, queue mode", true, {record, endRecord}, nullptr, [r](SimpleSpeechEngine& e) { e.postRecordSave(r); drainGameThread(); return 0; }, 0, 0},
        {"clear while playing", false, {play}, nullptr, [](SimpleSpeechEngine& e) { e.clear(); return 0; }, 0, 0},
        {"clear while recording", false, {record}, nullptr, [](SimpleSpeechEngine& e) { e.clear(); return 0; }, 0, 0},
    };
    for (const Case& c : cases) {
        FakeVoiceFunction& fake = fresh();
        speech().setUseCommandBuffer(c.queue);
        for (const Step& step : c.before) step(speech());
        // The failure is set after the preparing steps, so only the request itself meets it.
        if (c.failing) fake.answers[c.failing] = -7;
        EXPECT_EQ(c.request(speech()), c.answer) << c.name;
        EXPECT_EQ(speech().getStatus(), c.status) << c.name;
        // Only a request that answered 0 with an error code recorded is held to the library's -7.
        // A request the engine turned down by itself may leave the code at 0.
        if (c.failing && c.answer == 0 && speech().getErrorCode() != 0) {
            EXPECT_EQ(speech().getErrorCode(), -7) << c.name;
        }
    }
}

TEST_F(SimpleSpeechEngineTest, ARecordingStartedOverAnotherSavesTheFirstAndRestartsItsTime) {
    const std::string first = folder_.file("first.amr"), second = folder_.file("second.amr");
    ASSERT_TRUE(speech().startRecord(first, 0, 8));
    // Without a format the data counts as 16-bit mono at 8000 Hz, or 16000 bytes a second: 8192 /
    // 16000 s is 512 ms.
    speech().onRecordData(std::vector<std::uint8_t>(8192, 0).data(), 8192, nullptr);
    drainGameThread();
    EXPECT_EQ(speech().getRecordTime(), 512);
    ASSERT_TRUE(speech().startRecord(second, 2, 6));
    EXPECT_EQ(speech().getRecordTime(), 0);
    EXPECT_EQ(speech().getRecordingFile(), second);
    // The running recording is stopped before the next one starts, and each start passes on its
    // own two numbers.
    EXPECT_EQ(fake_->calls, (std::vector<std::string>{"recordAudioEx 0 8", "stopRecordAudioEx 299", "recordAudioEx 2 6"}));
    drainGameThread();
    // A record's state goes from 0 to 1 when its save is reported. The report belongs to the first
    // file even though the second is already recording.
    EXPECT_EQ(speech().getRecordInfo(first).state, 1) << "the first recording's save was reported";
    EXPECT_EQ(speech().getRecordInfo(second).state, 0);
}

TEST_F(SimpleSpeechEngineTest, TheQueueKeepsAnEndOfTheFirstAndTheNewStart) {
    queueAnEndAndAStart();
    ASSERT_EQ(speech().commands().size(), 2u);
    const auto& first = *speech().commands()[0];
    const auto& second = *speech().commands()[1];
    // Both commands are of the playback kind; operation 2 ends and operation 1 starts.
    EXPECT_EQ((std::vector<int>{first.kind, first.operation}), (std::vector<int>{1, 2}));
    EXPECT_EQ(first.file, voice_);
    EXPECT_EQ((std::vector<int>{second.kind, second.operation, second.timePosition}), (std::vector<int>{1, 1, 20}));
    EXPECT_EQ(second.file, other_);
    EXPECT_EQ(second.checkCode, "b");
    endPlaybackAndRunTheQueue();
}

// The engine outlives a director, as at a restart; the next director's frames run the queue.
TEST_F(SimpleSpeechEngineTest, AfterADirectorsEndTheNextDirectorsFramesRunTheQueue) {
    // Director and engine must both exist before the restart, or the test would not show an engine
    // that outlives its director.
    engine::Director::getInstance();
    speech();
    audiotest::restartDirector();
    queueAnEndAndAStart();
    ASSERT_EQ(speech().commands().size(), 2u);
    endPlaybackAndRunTheQueue();
}

TEST_F(SimpleSpeechEngineTest, InQueueModeAPausedSoundReleasedByThePlatformContinuesAtOnce) {
    speech().setUseCommandBuffer(true);
    ASSERT_TRUE(speech().startPlay(voice_, 0, 0, nullptr));
    ASSERT_TRUE(speech().pausePlay());
    EXPECT_FALSE(speech().pausePlay()) << "only a playing sound pauses in queue mode";
    // The platform ends a sound that is only paused. The engine keeps it as status 8, so that it
    // can still be continued.
    speech().onPlayEnd(-1);
    EXPECT_EQ(speech().getStatus(), 5) << "posted to the game thread";
    drainGameThread();
    ASSERT_EQ(speech().getStatus(), 8);
    fake_->calls.clear();
    EXPECT_TRUE(speech().continuePlay());
    EXPECT_EQ(speech().getStatus(), 4);
    // The library is asked to resume the same file, not to play it again from the start.
    EXPECT_EQ(fake_->calls, (std::vector<std::string>{"resumePlayAudioEx " + voice_}));
}

TEST_F(SimpleSpeechEngineTest, InQueueModeAPlayAfterARecordingWaitsForItsSave) {
    speech().setUseCommandBuffer(true);
    const std::string recording = folder_.file("rec.amr");
    ASSERT_TRUE(speech().startRecord(recording, 0, 8));
    ASSERT_TRUE(speech().endRecord(true));
    // The start is accepted although it cannot run yet: the status stays at 3 and one command
    // waits for the recording's save report.
    ASSERT_TRUE(speech().startPlay(voice_, 0, 0, nullptr));
    EXPECT_EQ(speech().getStatus(), 3);
    EXPECT_EQ(speech().commands().size(), 1u);
    drainGameThread();  // the voiceEx stop posted the save report
    EXPECT_EQ(speech().getStatus(), 4);
    EXPECT_EQ(speech().getPlayingFile(), voice_);
}

TEST_F(SimpleSpeechEngineTest, AnEndOfPlaybackFromAnotherThreadReachesTheStatusOnTheGameThread) {
    ASSERT_TRUE(speech().startPlay(voice_, 0, 0, nullptr));
    std::thread library([] { SimpleSpeechEngine::getInstance()->onPlayEnd(-1); });
    // Joining first makes the next checks certain: the report has been made, yet status and file
    // are unchanged until the game thread runs.
    library.join();
    EXPECT_EQ(speech().getStatus(), 4);
    EXPECT_EQ(speech().getPlayingFile(), voice_);
    drainGameThread();
    EXPECT_EQ(speech().getStatus(), 6);
    EXPECT_TRUE(speech().getPlayingFile().empty());
}

TEST_F(SimpleSpeechEngineTest, DisplayLevelsAndTheRecordVolume) {
    const std::pair<float, float> levels[] = {{0.2f, 0.1f}, {0.4f, 0.2f}, {0.6f, 0.55f}, {0.8f, 0.9f}, {1.0f, 1.0f}};
    // The five points fit three straight parts: half the raw level up to 0.4, then 0.2 + 1.75 *
    // (raw - 0.4) up to 0.8, then half slope again up to 1. For 0.6 that is 0.2 + 0.35 = 0.55.
    for (const auto& [raw, shown] : levels) EXPECT_NEAR(SimpleSpeechEngine::displayLevel(raw), shown, 1e-6) << raw;

    engine::setUseVoiceEx(false);
    struct Case {
        std::vector<float> raw;
        float volume;
    };
    // A raw level of 0.5 shows as 0.2 + 0.175 = 0.375, hence 37.5. A peak of 1.0 at half weight
    // with a newest level of 0.2, shown as 0.1, gives (100 + 10) / 2 = 55; without the peak only
    // the 10 remains.
    const Case cases[] = {
        {{}, 0},
        {{1.0f}, 100},
        {{0.0f, 0.5f}, 37.5f},                // the one before the newest is silent: the newest
        {{0.2f, 0.2f, 1.0f, 0.2f}, 55},       // the peak two back weighs half
        {{1.0f, 0.2f, 1.0f, 0.2f}, 55},       // of equal peaks the later counts
        {{1.0f, 0.2f, 0.2f, 0.2f}, 10},       // a peak as old as the history weighs nothing
    };
    // A start clears the history; the volume is then the engine's own (voiceEx off).
    const auto startMetering = [this] {
        fresh();
        ASSERT_TRUE(speech().startRecord(folder_.file("rec.amr"), 0, 8));
        engine::setUseVoiceEx(false);
    };
    for (const Case& c : cases) {
        startMetering();
        SimpleSpeechEngine& e = speech();
        for (const float raw : c.raw) e.pushRecordLevel(raw);
        EXPECT_NEAR(e.getRecordVolume(), c.volume, 1e-3) << c.raw.size();
    }
    // Raw levels measured from the PCM: 16-bit samples of magnitude 255 or -256, 8-bit 127.
    startMetering();
    std::vector<std::uint8_t> pcm16;
    for (int i = 0; i < 4096; ++i) {
        const std::int16_t sample = i % 2 ? 255 : -256;
        // Samples go in low byte first; the cast to an unsigned type keeps the sign bits out of
        // the shifted high byte.
        pcm16.push_back(static_cast<std::uint8_t>(sample));
        pcm16.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
    }
    speech().onRecordData(pcm16.data(), static_cast<int>(pcm16.size()), nullptr);
    drainGameThread();
    EXPECT_NEAR(speech().getRecordVolume(), SimpleSpeechEngine::displayLevel(0.5f) * 100, 1e-3);
    const SimpleSpeechEngine::PcmFormat eightBit{8000, 1, 8}, unusable{8000, 1, 24};
    speech().onRecordData(std::vector<std::uint8_t>(8000, 127).data(), 8000, &eightBit);
    speech().onRecordData(std::vector<std::uint8_t>(8000, 127).data(), 8000, &unusable);
    drainGameThread();
    // The 4096 samples of 16 bits last 512 ms and 8000 bytes of 8-bit mono last 1000 ms. The
    // buffer in the 24-bit format adds nothing.
    EXPECT_EQ(speech().getRecordTime(), 512 + 1000);
}

TEST_F(SimpleSpeechEngineTest, RecordingRecordsAndTheLengthCheck) {
    std::uint32_t now = 5000;
    engine::setVoiceClock([&now] { return now; });
    const SimpleSpeechEngine::RecordInfo never = speech().getRecordInfo(voice_);
    // A file that was never recorded answers state -1 with both times 0, which differs from state
    // 0 of a recording not yet reported as saved.
    EXPECT_EQ((std::vector<long>{never.state, never.startTime, never.endTime}), (std::vector<long>{-1, 0, 0}));
    const std::string recording = folder_.file("rec.amr");
    ASSERT_TRUE(speech().startRecord(recording, 0, 8));
    now = 5300;
    ASSERT_TRUE(speech().endRecord(true));
    const SimpleSpeechEngine::RecordInfo info = speech().getRecordInfo(recording);
    // The save report has not been drained yet, so the state is still 0 while both times already
    // come from the clock.
    EXPECT_EQ((std::vector<long>{info.state, info.startTime, info.endTime}), (std::vector<long>{0, 5000, 5300}));

    fake_->duration = 1234;  // what the library measures
    EXPECT_TRUE(speech().checkRecordFile(recording, 1, 5000, 5100)) << "no check until it is turned on";
    SimpleSpeechEngine::setCheckFile(1);
    // A span of 200 ms is refused and one of 300 ms, the span the record holds, is accepted. With
    // 0 as the second argument even an empty span passes.
    EXPECT_FALSE(speech().checkRecordFile(recording, 1, 5000, 5200));
    EXPECT_TRUE(speech().checkRecordFile(recording, 1, 5000, 5300));
    EXPECT_TRUE(speech().checkRecordFile(recording, 0, 5000, 5000));
    EXPECT_EQ(speech().getFileLength(recording), 1234);
}

// From the capture source through the recorder and the frame poll to the saved file.
TEST_F(SimpleSpeechEngineTest, ALocalRecordingIsMeteredSavedAndReportedByThePoll) {
    engine::setUseVoiceEx(false);
    const std::string recording = folder_.file("local.amr");
    ASSERT_TRUE(speech().startRecord(recording, 0, 8));
    // The source is asked for after startRecord, since the start on the local route is what opens
    // it.
    audiotest::FakeCaptureSource* source = audiotest::LocalRecording::source();
    ASSERT_NE(source, nullptr);
    const auto pcm = audiotest::WaveBuilder::sine16(8192, 9000);
    source->feed(pcm);
    // The poll carries captured sound to the engine, which posts it to the game thread, so time
    // and volume can be read only after the drain.
    engine::platform_updateRecord();
    drainGameThread();
    EXPECT_EQ(speech().getRecordTime(), 512) << "the latest buffer only";
    EXPECT_GT(speech().getRecordVolume(), 0);
    ASSERT_TRUE(speech().endRecord(true));
    EXPECT_EQ(speech().getRecordInfo(recording).state, 0);
    // Ending the recording does not report the save; further polls do, and the drain then brings
    // the state to 1.
    engine::platform_updateRecord();
    engine::platform_updateRecord();
    drainGameThread();
    EXPECT_EQ(speech().getRecordInfo(recording).state, 1);
    std::vector<std::uint8_t> amr;
    ASSERT_EQ(sound::restoreAmrBytes(audiotest::readBytes(recording), "local.amr", amr), 0);
    // An AMR file opens with 6 bytes, and each 20 ms frame takes 32 bytes here. At 8000 Hz a frame
    // covers 160 samples, or 320 bytes of PCM, so both sides count frames.
    EXPECT_EQ((amr.size() - 6) / 32, pcm.size() / 320);
    EXPECT_EQ(speech().hasMicrophone(), 1);
}

using SpeechCallbackTest = engine::testing::ScriptTest;

TEST_F(SpeechCallbackTest, TheRecordCallbackGetsTheFileAndOneThroughAWeaklyHeldMethod) {
    // The probe refers to the page weakly, so the test can tell later whether anything still holds
    // the page.
    run("import gc, weakref\n"
        "seen = []\n"
        "class Page:\n"
        "    def saved(self, path, state): seen.append((path, state))\n"
        "page = Page()\n"
        "probe = weakref.ref(page)\n");
    SimpleSpeechEngine& speech = *SimpleSpeechEngine::getInstance();
    drainGameThread();  // saves that earlier tests posted are reported before this callback is set
    // Python makes a new bound method for each access, and this one is released at the end of the
    // statement. A plain weak reference to it would be dead at once, so the page and its function
    // have to be tracked instead.
    speech.setRecordCallback(eval("page.saved").get());
    speech.postRecordSave("voice/a.amr");
    EXPECT_EQ(evalText("seen"), "[]") << "reported on the game thread";
    drainGameThread();
    EXPECT_EQ(evalText("seen"), "[('voice/a.amr', 1)]");
    run("del page\ngc.collect()");
    EXPECT_EQ(evalText("probe()"), "None") << "the engine did not keep the page alive";
    // With the page gone the callback is skipped without a script error, but the engine still
    // marks the file as saved.
    speech.postRecordSave("voice/b.amr");
    drainGameThread();
    EXPECT_EQ(evalText("seen"), "[('voice/a.amr', 1)]");
    EXPECT_EQ(speech.getRecordInfo("voice/b.amr").state, 1);
    EXPECT_EQ(takeError(), "");
    // A plain function has no object behind it; the script's own name for it keeps it alive.
    run("def plain(path, state): seen.append(state)");
    speech.setRecordCallback(eval("plain").get());
    speech.postRecordSave("voice/c.amr");
    drainGameThread();
    EXPECT_EQ(evalText("seen"), "[('voice/a.amr', 1), 1]");
    // None removes the callback, so the next save adds nothing to the list.
    speech.setRecordCallback(Py_None);
    speech.postRecordSave("voice/d.amr");
    drainGameThread();
    EXPECT_EQ(evalText("seen"), "[('voice/a.amr', 1), 1]");
    // The engine goes away together with what this test's scripts gave it. The reference above
    // must not be used after this call.
    SimpleSpeechEngine::destroyInstance();
}

}  // namespace

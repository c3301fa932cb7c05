// The wave-input recorder on a capture source fed by the test: the recording's file holds
// exactly what was captured while it ran, the store's limit, the latest-buffer copy, the finish
// report and the device's restart when capture will not start.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/SpeechRecordWin.h"
#include "audio/VoiceFile.h"
#include "audio/VoiceFileLog.h"
#include "tests/audio/FakeCaptureSource.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/CapturedErrors.h"

namespace {

using audiotest::FakeCaptureCounts;
using audiotest::FakeCaptureSource;
using engine::SpeechRecordWin;
using Bytes = std::vector<std::uint8_t>;

// Length of the AMR file signature that comes before the first frame.
constexpr std::size_t kAmrHeader = 6;
constexpr std::size_t kFrameBytes = 32;  // one 20 ms frame at 12.2 kbit/s
// 20 ms at 8000 samples a second is 160 samples, or 320 bytes at 16 bits.
constexpr std::size_t kPcmPerFrame = 320;

// Runs the recorder on a fake source, so a test decides when buffers arrive and which device calls
// fail. recorder_ is declared last and so destroyed first, while the counters and the folder still
// exist.
class SpeechRecordWinTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, since the recorder owns the source afterwards.
    // source_ is valid only as long as recorder_ lives.
    SpeechRecordWinTest() {
        auto source = std::make_unique<FakeCaptureSource>(counts_);
        source_ = source.get();
        recorder_ = std::make_unique<SpeechRecordWin>(std::move(source));
    }
    // The AMR frames of a voice file written by the recorder.
    std::size_t framesIn(const std::string& path) {
        // Voice files are not stored as plain AMR, so the bytes are restored under the file's own
        // name first. For 100 frames the result is 6 + 100 * 32 = 3206 bytes, and (3206 - 6) / 32
        // gives 100 again.
        Bytes amr;
        EXPECT_EQ(sound::restoreAmrBytes(audiotest::readBytes(path), sound::GetFileNameFromPath(path), amr), 0);
        return (amr.size() - kAmrHeader) / kFrameBytes;
    }
    std::string file(const std::string& name) const { return folder_.file(name); }

    audiotest::TempFolder folder_;
    std::shared_ptr<FakeCaptureCounts> counts_ = std::make_shared<FakeCaptureCounts>();
    FakeCaptureSource* source_ = nullptr;
    std::unique_ptr<SpeechRecordWin> recorder_;
};

TEST_F(SpeechRecordWinTest, ASavedRecordingHoldsWhatWasCapturedAndIsReportedOnce) {
    EXPECT_FALSE(source_->feed(Bytes(8192))) << "capture runs only while recording";
    ASSERT_EQ(recorder_->startRecord(file("a.amr")), 0);
    // A second start while recording is refused and leaves the running recording and its path
    // alone.
    EXPECT_EQ(recorder_->startRecord(file("b.amr")), -1);
    EXPECT_EQ(recorder_->getPath(), file("a.amr"));
    ASSERT_TRUE(source_->feed(audiotest::WaveBuilder::sine16(16000, 9000)));  // 2 s
    EXPECT_EQ(recorder_->takeFinished(), 0);
    ASSERT_EQ(recorder_->endRecord(true), 0);
    EXPECT_EQ(recorder_->endRecord(true), -1);
    // 16000 samples are 32000 bytes, and 32000 / 320 makes 100 frames. The buffer refused before
    // the start would have added 25 more.
    EXPECT_EQ(framesIn(file("a.amr")), 32000 / kPcmPerFrame);
    EXPECT_FALSE(std::filesystem::exists(file("b.amr")));
    // Reading the finish report clears it, so the second call answers 0.
    EXPECT_EQ(recorder_->takeFinished(), 1);
    EXPECT_EQ(recorder_->takeFinished(), 0);
    // The one open is the device's opening when the recorder was built; starting a recording
    // doesn't open it again.
    EXPECT_EQ(counts_->opens, 1);
    EXPECT_EQ(counts_->stops, 1);
}

TEST_F(SpeechRecordWinTest, AStopWithoutSavingWritesNothingAndIsReported) {
    ASSERT_EQ(recorder_->startRecord(file("a.amr")), 0);
    source_->feed(Bytes(16384, 0x11));
    ASSERT_EQ(recorder_->endRecord(false), 0);
    EXPECT_FALSE(std::filesystem::exists(file("a.amr")));
    // The report means that the recording ended, not that a file exists: a discarded recording is
    // reported as well.
    EXPECT_EQ(recorder_->takeFinished(), 1);
}

TEST_F(SpeechRecordWinTest, ARecordingTooShortToSaveDoesNotLeakIntoTheNextFile) {
    ASSERT_EQ(recorder_->startRecord(file("short.amr")), 0);
    source_->feed(audiotest::WaveBuilder::sine16(2000, 9000));  // 4000 bytes: refused by the writer
    // The stop itself succeeds with 0 although no file is written. The missing finish report is
    // what tells this apart from a saved recording.
    EXPECT_EQ(recorder_->endRecord(true), 0);
    EXPECT_FALSE(std::filesystem::exists(file("short.amr")));
    EXPECT_EQ(recorder_->takeFinished(), 0);

    ASSERT_EQ(recorder_->startRecord(file("next.amr")), 0);
    source_->feed(audiotest::WaveBuilder::sine16(8192, 9000));
    ASSERT_EQ(recorder_->endRecord(true), 0);
    // 16384 / 320 is 51.2, so 51 frames; the incomplete last one is dropped. With the 4000 bytes
    // of the short recording still in the store it would be 63.
    EXPECT_EQ(framesIn(file("next.amr")), 16384 / kPcmPerFrame);
    EXPECT_EQ(recorder_->takeFinished(), 1);
}

TEST_F(SpeechRecordWinTest, TheStoreKeepsTheFirst6653600BytesOfALongRecording) {
    ASSERT_EQ(recorder_->startRecord(file("long.amr")), 0);
    const Bytes buffer = audiotest::WaveBuilder::sine16(4096, 9000);
    // 812 buffers make 6,651,904 bytes and still fit. Of the last buffer only 1,696 bytes do.
    for (int i = 0; i < 813; ++i) source_->feed(buffer);  // 6,660,096 bytes
    ASSERT_EQ(recorder_->endRecord(true), 0);
    // 6,653,600 / 320 gives 20792 whole frames. Dropping the last buffer entirely would give 20787
    // and keeping all of it 20812, so the count shows that the buffer is cut at the limit.
    EXPECT_EQ(framesIn(file("long.amr")), static_cast<std::size_t>(SpeechRecordWin::kStoreCapacity) / kPcmPerFrame);
}

TEST_F(SpeechRecordWinTest, TakeChunkHandsOutTheLatestBufferOnce) {
    // Starts non-empty to show that a call with nothing to hand out clears the caller's vector.
    Bytes chunk{1};
    EXPECT_EQ(recorder_->takeChunk(chunk), 0);
    EXPECT_TRUE(chunk.empty());
    ASSERT_EQ(recorder_->startRecord(file("a.amr")), 0);
    Bytes first(8192, 0x21), second(8192, 0x42);
    source_->feed(first);
    source_->feed(second);
    EXPECT_EQ(recorder_->takeChunk(chunk), 8192);
    // Only the latest buffer is kept: the first was replaced before anyone took it. The
    // recording's own store is separate and keeps both.
    EXPECT_EQ(chunk, second);
    EXPECT_EQ(recorder_->takeChunk(chunk), 0) << "nothing new while recording";
    EXPECT_TRUE(chunk.empty());
    source_->feed(Bytes(1000, 0x63));
    // The answer is the size of the buffer in bytes, so a short one is handed out at its real
    // length.
    EXPECT_EQ(recorder_->takeChunk(chunk), 1000);
    EXPECT_EQ(chunk, Bytes(1000, 0x63));
    recorder_->endRecord(false);
    EXPECT_EQ(recorder_->takeChunk(chunk), 0);
}

// A start the device refuses closes and reopens it once, then starts again.
TEST_F(SpeechRecordWinTest, ARefusedStartReopensTheDeviceOnce) {
    // The two lists are the codes that the next open or start calls fail with, in order; once a
    // list is used up, calls succeed. The counts cover the recorder's whole life, including the
    // open at its construction.
    struct Case {
        std::vector<int> openFailures, startFailures;
        int devices;
        int result, opens, closes, starts;
        const char* line;
    };
    // In the first row start fails with 4, the device is closed and reopened, and the second start
    // works: two opens, one close, two starts. In the second row that start fails with 6, so the
    // answer is -6. In the third the reopening fails with 7 and no second start is tried. In the
    // last no device is counted, so nothing is reopened and the first code comes back as -4.
    const Case cases[] = {
        {{}, {4}, 1, 0, 2, 1, 2, "RecordProc waveInStart 2 = 0,0"},
        {{}, {4, 6}, 1, -6, 2, 1, 2, "RecordProc waveInStart 2 = 0,0"},
        {{7}, {4}, 1, -7, 2, 1, 1, "RecordProc waveInStart 3 = 0,7"},
        {{}, {4}, 0, -4, 1, 0, 1, "RecordProc waveInStart error=4"},
    };
    for (const Case& c : cases) {
        auto counts = std::make_shared<FakeCaptureCounts>();
        SpeechRecordWin recorder(std::make_unique<FakeCaptureSource>(counts));
        // Set after the recorder was built, so the open at construction succeeds and the 7 in the
        // third row hits the reopening.
        counts->openFailures = c.openFailures;
        counts->startFailures = c.startFailures;
        counts->devices = c.devices;
        engine::testing::CapturedErrors errors;
        EXPECT_EQ(recorder.startRecord(file("a.amr")), c.result) << c.line;
        EXPECT_EQ(counts->opens, c.opens) << c.line;
        EXPECT_EQ(counts->closes, c.closes) << c.line;
        EXPECT_EQ(counts->starts, c.starts) << c.line;
        EXPECT_TRUE(errors.contains("RecordProc waveInStart error=4")) << errors.joined();
        EXPECT_TRUE(errors.contains(c.line)) << errors.joined();
        // A failed start must not leave the recorder in the recording state, so ending it answers
        // -1.
        EXPECT_EQ(recorder.endRecord(true), c.result == 0 ? 0 : -1) << c.line;
    }
}

TEST_F(SpeechRecordWinTest, ADeviceThatWouldNotOpenIsTriedAgainAtTheNextStart) {
    auto counts = std::make_shared<FakeCaptureCounts>();
    // Set before the recorder is built: the first failure hits the open at construction, the
    // second the first start, and the third open succeeds.
    counts->openFailures = {2, 2};
    SpeechRecordWin recorder(std::make_unique<FakeCaptureSource>(counts));
    // Until the device is open, the other calls answer its negated open code too, instead of
    // "nothing finished" or "not recording".
    EXPECT_EQ(recorder.takeFinished(), -2);
    EXPECT_EQ(recorder.endRecord(true), -2);
    Bytes chunk;
    EXPECT_EQ(recorder.takeChunk(chunk), -2);
    EXPECT_EQ(recorder.startRecord(file("a.amr")), -2);
    EXPECT_EQ(recorder.startRecord(file("a.amr")), 0);
    EXPECT_EQ(counts->opens, 3);
    EXPECT_EQ(recorder.endRecord(false), 0);
}

}  // namespace

namespace {

// OpenAL's own capture source on a configuration that names no usable driver: no device to
// count or open, so the recorder answers the device's code and nothing hangs or crashes.
TEST(SpeechRecordWinOpenAlTest, WithoutACaptureDeviceTheStartAnswersTheDevicesCode) {
    // OpenAL keeps the configuration of its first use: one without a device needs a fresh process.
    engine::testing::inFreshProcess([] {
        // Created inside the function, so the folder belongs to the fresh process that uses it.
        audiotest::TempFolder folder;
        // Must come before the capture source is made, since OpenAL reads its configuration at its
        // first call.
        audiotest::writeProcessOpenAlConfig(false);
        SpeechRecordWin recorder(engine::makeOpenAlCaptureSource());
        EXPECT_EQ(recorder.deviceCount(), 0);
        EXPECT_EQ(recorder.takeFinished(), -2);
        // The start tries to open the device again, fails the same way and leaves no file behind.
        EXPECT_EQ(recorder.startRecord(folder.file("a.amr")), -2);
        EXPECT_FALSE(std::filesystem::exists(folder.file("a.amr")));
    });
}

}  // namespace

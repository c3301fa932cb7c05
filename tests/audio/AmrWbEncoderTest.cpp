// The recognisers' 16 kHz audio: the 2x resampler against the true signal, the AMR-WB encoder's
// accepted set-ups, the stream's header and frames, its capacity bound, and ffmpeg reading an
// AMR-NB recording we turned into AMR-WB.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/AmrWbEncoder.h"
#include "audio/VoiceFile.h"
#include "tests/audio/SoundFixtures.h"

namespace {

using sound::Resampler_SILK;
using sound::XAMRWBEncoder;

TEST(AmrWbEncoder, OnlySixteenKilohertzFramesOf320AndTheTablesBitRatesAreAccepted) {
    struct Case {
        int rate, frame, bitRate, result, mode;
    };
    // Each of the first three rows breaks one argument: the rate, the bit rate or the frame size.
    // A refused init is expected to leave the mode at 8, while the accepted rows take theirs from
    // the bit rate: 7000 gives 0 and 24000 gives 8.
    const std::vector<Case> cases = {
        {8000, 320, 24000, -1, 8}, {16000, 320, 22050, -1, 8}, {16000, 160, 24000, -1, 8},
        {16000, 320, 7000, 0, 0},  {16000, 320, 16000, 0, 4},  {16000, 320, 24000, 0, 8},
    };
    for (const Case& c : cases) {
        // A new encoder for each row, so a mode set by an earlier row cannot satisfy a later one.
        XAMRWBEncoder encoder;
        EXPECT_EQ(encoder.init(c.rate, c.frame, c.bitRate), c.result) << c.rate << " " << c.frame << " " << c.bitRate;
        EXPECT_EQ(encoder.mode(), c.mode) << c.bitRate;
    }
    XAMRWBEncoder encoder;
    ASSERT_EQ(encoder.init(16000, 320, 24000), 0);
    std::vector<std::int16_t> samples(320, 0);
    std::uint8_t out[80];
    int length = 0;
    // A frame one sample short and a null input are both refused, and the same encoder must still
    // encode a full frame afterwards.
    EXPECT_EQ(encoder.encode(samples.data(), 319, out, &length), -1);
    EXPECT_EQ(encoder.encode(nullptr, 320, out, &length), -1);
    ASSERT_EQ(encoder.encode(samples.data(), 320, out, &length), 0);
    // One header byte plus 60 bytes of speech.
    EXPECT_EQ(length, 61);
    // The mode sits above the low three bits: 8 << 3 is 0x40, and the quality bit 0x04 makes 0x44.
    EXPECT_EQ(out[0], 0x44) << "mode 8, quality bit set";
}

TEST(AmrWbEncoder, TheStreamHasItsMagicWholeFramesOnlyAndStopsAtTheCapacity) {
    const std::vector<std::uint8_t> silence(640 + 300, 0);  // one frame and a partial one
    // The 16 spare bytes hold a marker value, so anything written past the single frame shows up
    // in the check of out[length].
    std::vector<std::uint8_t> out(sound::amrwbCapacity(silence.size()) + 16, 0xEE);
    EXPECT_EQ(sound::amrwbCapacity(silence.size()), 9u + 61u);
    std::size_t length = 0;
    ASSERT_EQ(sound::WriteAmrwbFile(silence.data(), silence.size(), out.data(), out.size(), &length), 0);
    EXPECT_EQ(length, 9u + 61u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 9), "#!AMR-WB\n");
    EXPECT_EQ(out[9], 0x44);
    EXPECT_EQ(out[length], 0xEE);

    const auto speech = audiotest::WaveBuilder::sine16(320 * 10, 9000);
    // Ten frames need 9 + 610 = 619 bytes and get 618. Nine frames end at 558, which leaves 60
    // bytes, one too few for the tenth.
    const std::size_t room = sound::amrwbCapacity(speech.size()) - 1;
    std::vector<std::uint8_t> tight(room + 16, 0xEE);
    length = 0;
    EXPECT_EQ(sound::WriteAmrwbFile(speech.data(), speech.size(), tight.data(), room, &length), sound::kAmrWbNoRoom);
    EXPECT_EQ(length, 9u + 9 * 61u) << "the frames that fitted";
    for (std::size_t i = room; i < tight.size(); ++i) ASSERT_EQ(tight[i], 0xEE) << i;
    length = 0;
    // Five bytes cannot hold even the nine-byte magic, so nothing is counted as written.
    EXPECT_EQ(sound::EncodePcmDataToAmrwbData(speech.data(), speech.size(), tight.data(), 5, &length),
              sound::kAmrWbNoRoom);
    EXPECT_EQ(length, 0u);
}

TEST(AmrWbResampler, DoublesTheRateAndFollowsTheTrueSignal) {
    Resampler_SILK resampler;
    std::vector<std::int16_t> input(160), output(320);
    EXPECT_FALSE(resampler.init(8000, 22050));
    // The refused init before this must leave the resampler unusable, and it answers 0 samples.
    EXPECT_EQ(resampler.resample(input.data(), 160, output.data()), 0) << "not set up";
    ASSERT_TRUE(resampler.init(8000, 16000));
    // A 382 Hz tone fed in two pieces: the filter's history carries across.
    constexpr double kStep = 0.3, kAmplitude = 10000;
    std::vector<std::int16_t> tone(800);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(std::lround(kAmplitude * std::sin(i * kStep)));
    std::vector<std::int16_t> wide(1600);
    EXPECT_EQ(resampler.resample(tone.data(), 160, wide.data()), 320);
    // Input and output both continue where the first call ended, so history lost between the calls
    // would distort the samples after output 320.
    EXPECT_EQ(resampler.resample(tone.data() + 160, 640, wide.data() + 320), 1280);
    double worst = 0;
    // Output sample k lies at input time k / 2 - kHalfTaps. Starting at 4 * kHalfTaps makes that
    // time kHalfTaps, late enough for the filter to reach back no further than the tone's first
    // sample.
    for (int k = 4 * Resampler_SILK::kHalfTaps; k < 1600; ++k) {
        const double t = k / 2.0 - Resampler_SILK::kHalfTaps;  // input time of output sample k
        worst = std::max(worst, std::abs(wide[k] - kAmplitude * std::sin(t * kStep)));
    }
    EXPECT_LT(worst, 0.02 * kAmplitude);
    // Clearing also drops the set-up, so the next call yields nothing until another init.
    resampler.clear();
    EXPECT_EQ(resampler.resample(tone.data(), 160, wide.data()), 0);
}

TEST(AmrWbEncoder, FfmpegReadsAnAmrNbRecordingTurnedIntoAmrWb) {
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    audiotest::TempFolder folder;
    const auto pcm = audiotest::WaveBuilder::sine16(160 * 50, 9000);
    const std::string narrow = folder.file("n.amr");
    ASSERT_EQ(sound::WriteAMRFile(pcm.data(), pcm.size(), narrow), 0);
    const std::vector<std::uint8_t> wide = sound::amrNbToAmrWb(audiotest::readBytes(narrow));
    // Each 160-sample narrow frame becomes one 320-sample wide frame, so 50 frames stay 50.
    ASSERT_EQ(wide.size(), 9u + 50 * 61u);
    const std::string awb = folder.file("w.awb"), raw = folder.file("w.raw");
    audiotest::writeBytes(awb, wide);
    // Headerless 16-bit little-endian mono, so the file's bytes can be read straight back as
    // samples.
    const std::string command = "ffmpeg -v error -y -i '" + awb + "' -f s16le -ac 1 '" + raw + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string probe = "ffprobe -v error -show_entries stream=codec_name,sample_rate -of csv=p=0 '" + awb + "' > '" +
                              folder.file("probe.txt") + "'";
    ASSERT_EQ(std::system(probe.c_str()), 0);
    const auto described = audiotest::readBytes(folder.file("probe.txt"));
    EXPECT_EQ(std::string(described.begin(), described.end()), "amr_wb,16000\n");
    const std::vector<std::int16_t> decoded = audiotest::samples16(audiotest::readBytes(raw));
    ASSERT_EQ(decoded.size(), 320u * 50);
    // The first 20 frames, 0.4 seconds, are left out so the start of the codecs does not count.
    // Two lossy codecs change the sample values, so the peak only has to fall in a wide band that
    // excludes both silence and clipping.
    const int loud = audiotest::peak(std::vector<std::int16_t>(decoded.begin() + 320 * 20, decoded.end()));
    EXPECT_GT(loud, 4000);
    EXPECT_LT(loud, 14000);
    // A magic with no frames behind it converts to nothing at all, not to a bare wide-band header.
    EXPECT_TRUE(sound::amrNbToAmrWb({'#', '!', 'A', 'M', 'R', '\n'}).empty());
    EXPECT_TRUE(sound::amrNbToAmrWb({}).empty());
}

}  // namespace

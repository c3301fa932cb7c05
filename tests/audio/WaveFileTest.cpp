// The WAVE reader: every kind sox writes decodes to the samples sox itself decodes, and broken
// or unusual files are refused or read safely.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/WaveFile.h"
#include "tests/audio/SoundFixtures.h"

namespace {

using audiotest::WaveBuilder;

struct Parsed {
    int result;
    sound::PcmSound pcm;
    std::string error;
};

Parsed parseAndDecode(const std::vector<std::uint8_t>& bytes) {
    Parsed out{};
    sound::WaveChunks chunks;
    bool empty = false;
    out.result = sound::parseWaveChunks(bytes.data(), bytes.size(), chunks, empty, out.error);
    if (out.result == sound::kWaveOk && !empty) out.result = sound::decodeWavePcm(chunks, out.pcm, out.error);
    return out;
}

struct Kind {
    const char* name;
    int channels;
    const char* encoding;
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class WaveKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(WaveKinds, DecodeToTheSamplesSoxDecodes) {
    const Kind kind = GetParam();
    audiotest::TempFolder folder;
    const std::string source = folder.file("tone.wav");
    const std::string reference = folder.file("reference.wav");
    audiotest::makeTone(source, 0.25, 8000, kind.channels, kind.encoding);
    const bool eightBit = std::string(kind.encoding) == "-b 8";
    audiotest::sox("'" + source + "' " + (eightBit ? "-e unsigned -b 8 " : "-e signed -b 16 ") + "'" + reference + "'");

    const Parsed ours = parseAndDecode(audiotest::readBytes(source));
    const Parsed theirs = parseAndDecode(audiotest::readBytes(reference));
    ASSERT_EQ(ours.result, 0) << ours.error;
    ASSERT_EQ(theirs.result, 0) << theirs.error;
    EXPECT_EQ(ours.pcm.channels, kind.channels);
    EXPECT_EQ(ours.pcm.sampleRate, 8000u);
    EXPECT_EQ(ours.pcm.bitsPerSample, eightBit ? 8 : 16);
    // ADPCM decodes whole blocks; sox trims the last one to the stated sample count.
    ASSERT_GE(ours.pcm.bytes.size(), theirs.pcm.bytes.size());
    EXPECT_LT(ours.pcm.bytes.size() - theirs.pcm.bytes.size(), 4096u);
    const std::vector<std::uint8_t> head(ours.pcm.bytes.begin(),
                                         ours.pcm.bytes.begin() + static_cast<long>(theirs.pcm.bytes.size()));
    EXPECT_EQ(head, theirs.pcm.bytes);
    if (!eightBit) { EXPECT_GT(audiotest::peak(audiotest::samples16(head)), 8000); }
}

INSTANTIATE_TEST_SUITE_P(Sox, WaveKinds,
                         ::testing::Values(Kind{"pcm8_mono", 1, "-b 8"}, Kind{"pcm8_stereo", 2, "-b 8"},
                                           Kind{"pcm16_mono", 1, "-b 16"}, Kind{"pcm16_stereo", 2, "-b 16"},
                                           Kind{"ima_mono", 1, "-e ima-adpcm"}, Kind{"ima_stereo", 2, "-e ima-adpcm"},
                                           Kind{"ms_mono", 1, "-e ms-adpcm"}, Kind{"ms_stereo", 2, "-e ms-adpcm"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveFile, MalformedFilesAreRefusedWithAReason) {
    const std::vector<std::uint8_t> pcm = WaveBuilder::sine16(64, 10000);
    const auto fmt = WaveBuilder::fmt(1, 1, 8000, 16);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int result;
        const char* reason;
    };
    std::vector<std::uint8_t> notRiff = WaveBuilder().chunk("fmt ", fmt).chunk("data", pcm).bytes();
    notRiff[0] = 'X';
    std::vector<std::uint8_t> truncatedHeader = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A'};
    const Case cases[] = {
        {"not RIFF", notRiff, sound::kWaveNotWave, "not a RIFF/WAVE block"},
        {"short header", truncatedHeader, sound::kWaveNotWave, "not a RIFF/WAVE block"},
        {"data before fmt", WaveBuilder().chunk("data", pcm).chunk("fmt ", fmt).bytes(), sound::kWaveNotWave,
         "data chunk before any fmt chunk"},
        {"no data", WaveBuilder().chunk("fmt ", fmt).chunk("LIST", {1, 2, 3, 4}).bytes(), sound::kWaveNotWave,
         "no data chunk"},
        {"fmt past the end", WaveBuilder().chunkWithSize("fmt ", 400, fmt).bytes(), sound::kWaveNotWave,
         "fmt chunk runs past the end of the file"},
        {"short fmt", WaveBuilder().chunk("fmt ", {1, 0, 1, 0}).chunk("data", pcm).bytes(), sound::kWaveNotWave,
         "fmt chunk shorter than 16 bytes"},
        {"short extensible fmt", WaveBuilder().chunk("fmt ", WaveBuilder::fmt(0xFFFE, 1, 8000, 16)).chunk("data", pcm).bytes(),
         sound::kWaveNotWave, "extensible fmt chunk shorter than 40 bytes"},
        {"no channels", WaveBuilder().chunk("fmt ", WaveBuilder::fmt(1, 0, 8000, 16)).chunk("data", pcm).bytes(),
         sound::kWaveNotWave, "fmt chunk without channels or sample rate"},
        {"mp3 inside", WaveBuilder().chunk("fmt ", WaveBuilder::fmt(0x55, 1, 8000, 16)).chunk("data", pcm).bytes(),
         sound::kWaveUnsupported, "no decoder for WAVE format 85"},
        {"ADPCM block smaller than its header",
         WaveBuilder().chunk("fmt ", WaveBuilder::fmt(0x11, 1, 8000, 4)).chunk("data", pcm).bytes(),
         sound::kWaveUnsupported, "ADPCM block smaller than its header"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parseAndDecode(c.bytes);
        EXPECT_EQ(parsed.result, c.result) << c.name;
        EXPECT_EQ(parsed.error, c.reason) << c.name;
    }
}

TEST(WaveFile, OddChunksExtensibleFormatsAndShortDataAreReadSafely) {
    const std::vector<std::uint8_t> pcm = WaveBuilder::sine16(64, 10000);
    // An odd-sized chunk before fmt is followed by its pad byte.
    Parsed padded = parseAndDecode(
        WaveBuilder().chunk("LIST", {'a', 'b', 'c'}).chunk("fmt ", WaveBuilder::fmt(1, 2, 11025, 16)).chunk("data", pcm).bytes());
    ASSERT_EQ(padded.result, 0) << padded.error;
    EXPECT_EQ(padded.pcm.channels, 2);
    EXPECT_EQ(padded.pcm.sampleRate, 11025u);
    EXPECT_EQ(padded.pcm.bytes, pcm);

    // A 40-byte extensible fmt (larger than the plain record) names its PCM sub-format.
    Parsed extensible =
        parseAndDecode(WaveBuilder().chunk("fmt ", WaveBuilder::extensibleFmt(1, 1, 22050, 16)).chunk("data", pcm).bytes());
    ASSERT_EQ(extensible.result, 0) << extensible.error;
    EXPECT_EQ(extensible.pcm.sampleRate, 22050u);
    EXPECT_EQ(extensible.pcm.bytes, pcm);
    Parsed extensibleFloat =
        parseAndDecode(WaveBuilder().chunk("fmt ", WaveBuilder::extensibleFmt(3, 1, 22050, 32)).chunk("data", pcm).bytes());
    EXPECT_EQ(extensibleFloat.result, sound::kWaveUnsupported);

    // A data chunk that states more than the file holds plays what is there.
    Parsed cut = parseAndDecode(WaveBuilder().chunk("fmt ", WaveBuilder::fmt(1, 1, 8000, 16)).chunkWithSize("data", 100000, pcm).bytes());
    ASSERT_EQ(cut.result, 0) << cut.error;
    EXPECT_EQ(cut.pcm.bytes, pcm);

    // A chunk whose size runs past the end ends the walk without a data chunk.
    Parsed runaway = parseAndDecode(WaveBuilder().chunk("fmt ", WaveBuilder::fmt(1, 1, 8000, 16)).chunkWithSize("LIST", 0xFFFFFFF0u, {1, 2}).bytes());
    EXPECT_EQ(runaway.result, sound::kWaveNotWave);
    EXPECT_EQ(runaway.error, "no data chunk");

    // A block whose first four bytes are zero carries nothing.
    std::vector<std::uint8_t> zeros(64, 0);
    sound::WaveChunks chunks;
    bool empty = false;
    std::string error;
    EXPECT_EQ(sound::parseWaveChunks(zeros.data(), zeros.size(), chunks, empty, error), 0);
    EXPECT_TRUE(empty);
}

TEST(WaveFile, MsAdpcmPredictorOutsideTheTableIsRefused) {
    audiotest::TempFolder folder;
    audiotest::makeTone(folder.file("ms.wav"), 0.1, 8000, 1, "-e ms-adpcm");
    std::vector<std::uint8_t> bytes = audiotest::readBytes(folder.file("ms.wav"));
    sound::WaveChunks chunks;
    bool empty = false;
    std::string error;
    ASSERT_EQ(sound::parseWaveChunks(bytes.data(), bytes.size(), chunks, empty, error), 0);
    const std::size_t dataOffset = static_cast<std::size_t>(chunks.data - bytes.data());
    bytes[dataOffset] = 7;  // the file's table has 7 entries
    sound::PcmSound pcm;
    ASSERT_EQ(sound::parseWaveChunks(bytes.data(), bytes.size(), chunks, empty, error), 0);
    EXPECT_EQ(sound::decodeWavePcm(chunks, pcm, error), sound::kWaveUnsupported);
    EXPECT_EQ(error, "MS ADPCM predictor outside the coefficient table");
}

}  // namespace

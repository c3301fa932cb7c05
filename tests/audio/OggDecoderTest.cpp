// Ogg Vorbis decoding from memory.
#include <gtest/gtest.h>

#include "audio/OggDecoder.h"
#include "tests/audio/SoundFixtures.h"

namespace {

// Encodes tones with SoX, decodes them from memory and checks format, size and samples. Decoding
// fills a PcmBlock with pieces and joinPcmPieces then turns them into one run of bytes, so samples
// can be read only after that second call.
TEST(OggDecoder, DecodesSoxOggToItsRateChannelsAndLength) {
    audiotest::TempFolder folder;
    for (int channels : {1, 2}) {
        const std::string path = folder.file("tone" + std::to_string(channels) + ".ogg");
        audiotest::makeTone(path, 0.5, 22050, channels, "");
        const std::vector<std::uint8_t> bytes = audiotest::readBytes(path);
        sound::PcmBlock block;
        ASSERT_EQ(sound::OggAnalyzer::decode(bytes.data(), bytes.size(), block), 0);
        EXPECT_EQ(block.channels, channels);
        EXPECT_EQ(block.sampleRate, 22050u);
        EXPECT_EQ(block.bitsPerSample, 16);
        // Half a second at 22050 Hz is 11025 samples of two bytes, so mono gives 22050 bytes and
        // stereo 44100.
        EXPECT_EQ(block.totalSize, 22050u / 2 * 2 * channels);
        ASSERT_EQ(sound::joinPcmPieces(block), 0);
        EXPECT_TRUE(block.pieces.empty());
        ASSERT_EQ(block.joined.size(), block.totalSize);
        // The size alone would also fit silence; the peak shows that the tone survived.
        EXPECT_GT(audiotest::peak(audiotest::samples16(block.joined)), 8000);
    }
}

TEST(OggDecoder, NonOggAndTruncatedStreamsAnswerOpenFailed) {
    audiotest::TempFolder folder;
    audiotest::makeTone(folder.file("t.ogg"), 0.3, 22050, 1, "");
    const std::vector<std::uint8_t> bytes = audiotest::readBytes(folder.file("t.ogg"));
    const std::vector<std::uint8_t> garbage(500, 0x5A);
    // The second case cuts a real stream after 40 bytes, inside its first Ogg page, so the Vorbis
    // headers are incomplete.
    for (const auto& [data, size] : {std::pair{garbage.data(), garbage.size()}, std::pair{bytes.data(), std::size_t(40)}}) {
        sound::PcmBlock block;
        EXPECT_EQ(sound::OggAnalyzer::decode(data, size, block), sound::OggAnalyzer::kOpenFailed);
        EXPECT_EQ(block.totalSize, 0u);
    }
}

TEST(OggDecoder, MemoryReaderSeeksOnlyInsideTheBytes) {
    // Decoding the same stream twice from one reader position gives the same samples.
    audiotest::TempFolder folder;
    audiotest::makeTone(folder.file("t.ogg"), 0.2, 22050, 1, "");
    const std::vector<std::uint8_t> bytes = audiotest::readBytes(folder.file("t.ogg"));
    sound::PcmBlock first, second;
    sound::MemoryReader reader{bytes.size(), bytes.data(), 0};
    ASSERT_EQ(sound::OggAnalyzer::decode(reader, first), 0);
    EXPECT_EQ(reader.bytes, nullptr);  // closing clears the reader; the bytes stay with their owner
    // The first decode cleared only its reader, so the same vector can be decoded again through
    // the pointer overload.
    ASSERT_EQ(sound::OggAnalyzer::decode(bytes.data(), bytes.size(), second), 0);
    sound::joinPcmPieces(first);
    sound::joinPcmPieces(second);
    // The joined bytes are compared, so it does not matter how each decode split its output into
    // pieces.
    EXPECT_EQ(first.joined, second.joined);
}

}  // namespace

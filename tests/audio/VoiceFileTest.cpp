// Voice files: AMR-NB written by our encoder, scrambled in both written forms, read back from
// every form, decoded to WAVE, and broken files refused without leaving files behind; a full disk
// or a kill while writing keeps the file written before.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/AmrCodec.h"
#include "audio/VoiceFile.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/CutWrites.h"
#include "utils/Md5.h"

namespace {

using audiotest::readBytes;
using audiotest::TempFolder;
using audiotest::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// 0x3C is 0011 1100: shifted right by three and masked with 15 it gives 7, and bit 2 is the
// quality bit. A frame of this type is the header and 31 bytes of speech, hence the steps of 32 in
// the tests.
constexpr std::uint8_t kFrame122Header = 0x3C;  // frame type 7, quality bit set

// A 440 Hz tone at 8 kHz, 16-bit little-endian.
Bytes tonePcm(std::size_t bytes, double amplitude = 8000) {
    Bytes pcm(bytes);
    // Runs over whole samples only, so an odd size leaves a last byte of 0: 4001 bytes hold 2000
    // samples and one spare byte.
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        auto sample = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * 440 * (i / 2) / 8000.0));
        pcm[i] = static_cast<std::uint8_t>(sample);
        // Made unsigned before the shift so that negative samples split cleanly: -2 is 0xFFFE and
        // gives the bytes FE FF.
        pcm[i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8);
    }
    return pcm;
}

// A set makes the comparison independent of directory order. Comparing the full listing also
// catches temporary files that a writer left behind.
std::set<std::string> filesIn(const TempFolder& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.insert(entry.path().filename().string());
    return names;
}

Bytes plainAmr(const TempFolder& folder, std::size_t pcmBytes) {
    std::string path = folder.file("plain.amr");
    Bytes pcm = tonePcm(pcmBytes);
    // EXPECT rather than ASSERT, since an ASSERT needs a function that returns nothing.
    EXPECT_EQ(sound::WriteAMRFile(pcm.data(), pcm.size(), path), 0);
    Bytes amr = readBytes(path);
    // Removed again so that later listings of the folder show only the files of the test itself.
    std::filesystem::remove(path);
    return amr;
}

std::uint32_t le32(const Bytes& bytes, std::size_t at) {
    // The top byte is widened to unsigned first; as an int, a value of 0x80 or more would be
    // shifted into the sign bit. The bytes 44 AC 00 00 give 44100.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The version is global to the sound code, so it is put back to 0 even when an ASSERT leaves the
// test early. It goes back to 0, not to the earlier value, so guards should not be nested.
class VersionGuard {
public:
    explicit VersionGuard(int version) { sound::SetAudioVersion(version); }
    ~VersionGuard() { sound::SetAudioVersion(0); }
};

struct SizeCase {
    std::size_t pcmBytes;
    int result;
    std::size_t amrBytes;
};

// 4000 bytes are 2000 samples, exactly a quarter second, and are still refused; one byte more is
// accepted. Of those 4001 bytes, 12 frames of 320 use 3840 and the rest is dropped, which gives 6
// + 12 * 32 = 390 bytes.
TEST(VoiceFileWriter, EncodesWholeFramesOfMoreThanAQuarterSecond) {
    const SizeCase cases[] = {
        {4000, -11, 0},
        {4001, 0, 390},                     // 12 frames
        {320 * 20 + 319, 0, 6 + 20 * 32},   // the partial frame is dropped
        {320 * 25, 0, 6 + 25 * 32},
    };
    TempFolder folder;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.pcmBytes);
        std::string path = folder.file("out.amr");
        Bytes pcm = tonePcm(c.pcmBytes);
        ASSERT_EQ(sound::WriteAMRFile(pcm.data(), pcm.size(), path), c.result);
        if (c.result != 0) {
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        Bytes amr = readBytes(path);
        ASSERT_EQ(amr.size(), c.amrBytes);
        EXPECT_EQ(std::memcmp(amr.data(), "#!AMR\n", 6), 0);
        for (std::size_t at = 6; at < amr.size(); at += 32) EXPECT_EQ(amr[at], kFrame122Header) << at;
        // The next case must start without the file, or its check that nothing was written would
        // find this one.
        std::filesystem::remove(path);
    }
    EXPECT_EQ(sound::WriteAMRFile(nullptr, 8000, folder.file("x.amr")), -11);
    EXPECT_EQ(sound::WriteVoiceFile(tonePcm(4000).data(), 4000, folder.file("x.voice")), -11);
    Bytes pcm = tonePcm(8000);
    // Valid sound with a folder that does not exist reaches the file step, where the two writers
    // answer different codes: -12 and -22.
    EXPECT_EQ(sound::WriteAMRFile(pcm.data(), pcm.size(), folder.file("missing/x.amr")), -12);
    EXPECT_EQ(sound::WriteVoiceFile(pcm.data(), pcm.size(), folder.file("missing/x.voice")), -22);
    EXPECT_TRUE(filesIn(folder).empty());
}

// The expected values equal (i * (i - 1) + 1) mod keyLength. For 46341 the product is 2147441940
// and still fits a signed 32-bit number; for 46342 it is 2147534622 and does not, and the index
// must still be 7 for a key of 12.
TEST(VoiceFileWriter, KeyIndexStaysInRangePastTheSignedProduct) {
    const struct {
        std::size_t i, keyLength, index;
    } cases[] = {{0, 4, 1}, {1, 4, 1}, {2, 8, 3}, {46341, 16, 5}, {46342, 12, 7}, {100000, 12, 1}, {3000000, 8, 1}};
    for (const auto& c : cases) EXPECT_EQ(sound::VoiceKeyIndex(c.i, c.keyLength), c.index) << c.i;
}

// Both written forms carry exactly the AMR file the plain writer makes, also past the
// position where the key index product leaves 32 bits.
TEST(VoiceFileWriter, BothFormsReadBackToTheSameAmrBytes) {
    TempFolder folder;
    // The first size gives 50 frames and 1606 bytes. The second gives 1600 frames and 51206 bytes,
    // enough to pass position 46342, where the product outgrows a signed 32-bit number.
    for (std::size_t pcmBytes : {std::size_t{16000}, std::size_t{320 * 1600}}) {
        Bytes plain = plainAmr(folder, pcmBytes);
        ASSERT_EQ(plain.size(), 6 + pcmBytes / 320 * 32);
        for (int version : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "pcm " << pcmBytes << " version " << version);
            VersionGuard guard(version);
            std::string path = folder.file("msg.voice");
            Bytes pcm = tonePcm(pcmBytes);
            ASSERT_EQ(sound::WriteVoiceFile(pcm.data(), pcm.size(), path), 0);
            Bytes file = readBytes(path);
            if (version == 0) {
                ASSERT_EQ(file.size(), 4 + plain.size());
                // A zero key byte would leave the bytes it covers unchanged by the XOR.
                for (int k = 0; k < 4; ++k) EXPECT_NE(file[k], 0);
                EXPECT_EQ(file[4], '#' ^ file[0]);
                // 6 % 3 is 0, so the first frame header, at position 6 of the AMR data, is hidden
                // with file[1]. The data starts at 4, after the key bytes.
                EXPECT_EQ(file[4 + 6], plain[6] ^ file[1 + 6 % 3]);
            } else {
                ASSERT_EQ(std::memcmp(file.data(), "MZQA0001", 8), 0);
                std::size_t keyLength = file[8];
                EXPECT_TRUE(keyLength == 4 || keyLength == 8 || keyLength == 12 || keyLength == 16) << keyLength;
                // Eight letters, one length byte, the key and then the data: with a key of 12 the
                // data starts at 21.
                ASSERT_EQ(file.size(), 9 + keyLength + plain.size());
            }
            // The data is the tail of the file in both forms; it must not be readable as it
            // stands.
            EXPECT_NE(Bytes(file.end() - plain.size(), file.end()), plain);
            Bytes restored;
            ASSERT_EQ(sound::restoreAmrBytes(file, "msg.voice", restored), 0);
            EXPECT_EQ(restored, plain);
            EXPECT_EQ(filesIn(folder), std::set<std::string>{"msg.voice"});
            std::filesystem::remove(path);
        }
    }
}

// Each writer over a good file of the same name; the voice file's random keys are compared by the
// AMR bytes they hide.
TEST(VoiceFileWriter, CutWritesKeepTheGoodFile) {
    const Bytes pcm = tonePcm(320 * 20);
    auto goodFile = [](const std::string& folder, const char* name) {
        // The old content is a recognisable text, so a file kept from before cannot be confused
        // with a newly written one.
        zqtest::writeBytes(folder + "/" + name, std::string("the good ") + name);
        return folder + "/" + name;
    };
    const zqtest::KeptFileCase cases[] = {
        {"AMR file", [&](const std::string& folder) { return goodFile(folder, "msg.amr"); },
         [&](const std::string& folder) { return sound::WriteAMRFile(pcm.data(), pcm.size(), folder + "/msg.amr") == 0; },
         {}},
        {"voice file", [&](const std::string& folder) { return goodFile(folder, "msg.voice"); },
         [&](const std::string& folder) { return sound::WriteVoiceFile(pcm.data(), pcm.size(), folder + "/msg.voice") == 0; },
         [](std::string& bytes) {
             Bytes amr;
             // Two runs over the same sound give different files because the keys are random.
             // Replacing the bytes by the AMR data makes them comparable; content that cannot be
             // restored is left as it is.
             if (sound::restoreAmrBytes(Bytes(bytes.begin(), bytes.end()), "msg.voice", amr) == 0) bytes.assign(amr.begin(), amr.end());
         }},
        {"WAVE file",
         [&](const std::string& folder) {
             // The input is written during preparation, so that the step under test writes only
             // the WAVE file.
             EXPECT_EQ(sound::WriteAMRFile(pcm.data(), pcm.size(), folder + "/in.amr"), 0);
             return goodFile(folder, "msg.wav");
         },
         [](const std::string& folder) { return sound::DecodeAMRFileToWAVEFile(folder + "/in.amr", folder + "/msg.wav") == 0; },
         {}},
    };
    for (const auto& c : cases) zqtest::expectCutWritesKeepFiles(c);
}

// The header has 48 bytes: 12 for RIFF and WAVE, 8 + 20 for the fmt chunk and 8 for the data
// chunk's head. Each frame adds 160 samples, or 320 bytes, so 50 frames make 16048 bytes. The
// first check is an ASSERT because the reads after it rely on the size.
void expectVoiceWave(const Bytes& wave, std::uint32_t frames) {
    ASSERT_EQ(wave.size(), 48 + 320 * frames);
    EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0);
    // The RIFF size leaves out its own first 8 bytes: 48 - 8 = 40, plus the sound.
    EXPECT_EQ(le32(wave, 4), 40 + 320 * frames);
    EXPECT_EQ(std::memcmp(wave.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(wave, 16), 20u);
    EXPECT_EQ(le32(wave, 20), 1u | 1u << 16);  // PCM, one channel
    EXPECT_EQ(le32(wave, 24), 8000u);
    EXPECT_EQ(le32(wave, 28), 16000u);
    EXPECT_EQ(le32(wave, 32), 2u | 16u << 16);
    EXPECT_EQ(std::memcmp(wave.data() + 40, "data", 4), 0);
    EXPECT_EQ(le32(wave, 44), 320 * frames);
    // The tone comes back: a decoded frame of silence or noise would not reach this.
    int loud = audiotest::peak(audiotest::samples16(Bytes(wave.begin() + 48 + 320 * (frames / 2), wave.end())));
    // The tone was written with a peak of 8000. The codec is lossy, so the peak of the second half
    // is checked against a wide range rather than an exact value.
    EXPECT_GT(loud, 5000);
    EXPECT_LT(loud, 12000);
}

TEST(VoiceFileReader, EveryFormDecodesToTheWaveOfItsFrames) {
    TempFolder folder;
    constexpr std::uint32_t kFrames = 50;
    Bytes pcm = tonePcm(320 * kFrames);
    for (int version : {0, 1}) {
        VersionGuard guard(version);
        std::string voice = folder.file("v" + std::to_string(version));
        ASSERT_EQ(sound::WriteVoiceFile(pcm.data(), pcm.size(), voice), 0);
        ASSERT_EQ(sound::DecodeAMRFileToWAVEFile(voice, voice + ".out"), 0);
        expectVoiceWave(readBytes(voice + ".out"), kFrames);
    }
    std::string plain = folder.file("p.amr");
    ASSERT_EQ(sound::WriteAMRFile(pcm.data(), pcm.size(), plain), 0);
    // This function answers the number of decoded frames, while DecodeAMRFileToWAVEFile and
    // ChangeVoiceFileToWaveFile answer 0 for success.
    EXPECT_EQ(sound::AMRFileToWAVEFile(plain, folder.file("p.wav")), static_cast<int>(kFrames));
    expectVoiceWave(readBytes(folder.file("p.wav")), kFrames);
    EXPECT_EQ(sound::ChangeVoiceFileToWaveFile(plain, folder.file("c.wav")), 0);
    EXPECT_EQ(readBytes(folder.file("c.wav")), readBytes(folder.file("p.wav")));

    // For 50 frames this is (6 + 16000) / 16 = 1000.375. One millisecond of 16-bit sound at 8 kHz
    // is 16 bytes, so the result is in milliseconds.
    EXPECT_FLOAT_EQ(sound::GetVoiceFileDuration(plain), (6 + 320.0f * kFrames) / 16);
    // Asking for the duration leaves a decoded WAVE file beside the source, which the listing
    // below has to include.
    EXPECT_EQ(readBytes(plain + ".wav"), readBytes(folder.file("p.wav")));
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{"v0", "v0.out", "v1", "v1.out", "p.amr", "p.wav", "c.wav",
                                                      "p.amr.wav"}));
}

TEST(VoiceFileReader, FfmpegDecodesOurPlainAmr) {
    // An outside decoder shows that the encoder's output is real AMR and not merely something our
    // own decoder accepts. Without it the test is skipped, not failed.
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    TempFolder folder;
    Bytes pcm = tonePcm(320 * 40);
    std::string amr = folder.file("t.amr");
    ASSERT_EQ(sound::WriteAMRFile(pcm.data(), pcm.size(), amr), 0);
    std::string raw = folder.file("t.raw");
    std::string command = "ffmpeg -v error -y -i '" + amr + "' -f s16le -ac 1 -ar 8000 '" + raw + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::int16_t> decoded = audiotest::samples16(readBytes(raw));
    ASSERT_EQ(decoded.size(), 160u * 40);
    int loud = audiotest::peak(std::vector<std::int16_t>(decoded.begin() + 160 * 20, decoded.end()));
    EXPECT_GT(loud, 5000);
    EXPECT_LT(loud, 12000);
}

// Stray bytes between frames are skipped: the frames after them decode as in the clean file.
TEST(VoiceFileReader, ResynchronisesOnTheFirstFrameHeaderAfterGarbage) {
    TempFolder folder;
    Bytes clean = plainAmr(folder, 320 * 15);
    // The magic and the first four frames, 6 + 4 * 32 = 134 bytes; the junk goes in exactly at a
    // frame boundary.
    Bytes dirty(clean.begin(), clean.begin() + 6 + 4 * 32);
    // None of these bytes equals the frame header 0x3C, so a search for the next header must pass
    // over all five.
    for (std::uint8_t junk : {0x00, 0xFF, 0x12, 0x7E, 0x3B}) dirty.push_back(junk);
    dirty.insert(dirty.end(), clean.begin() + 6 + 4 * 32, clean.end());
    Bytes cleanWave, dirtyWave;
    ASSERT_EQ(sound::amrToWave(clean, cleanWave), 15);
    ASSERT_EQ(sound::amrToWave(dirty, dirtyWave), 15);
    EXPECT_EQ(dirtyWave, cleanWave);
    // A partial last frame ends the stream.
    Bytes cut(clean.begin(), clean.end() - 1);
    Bytes cutWave;
    // The last frame lacks one of its 32 bytes and is dropped whole, which leaves 14 of 15.
    EXPECT_EQ(sound::amrToWave(cut, cutWave), 14);
    // Only the sound after the 48 header bytes is compared, because the sizes in the headers
    // differ. The clean wave is shortened by one frame of 320 bytes.
    EXPECT_EQ(Bytes(cutWave.begin() + 48, cutWave.end()), Bytes(cleanWave.begin() + 48, cleanWave.end() - 320));
}

// A digest-form file as its producer makes it, for the base name it is stored under.
Bytes digestForm(const Bytes& plain, const std::string& baseName, unsigned value) {
    // Seven letters, the value with its low byte first (1000 becomes E8 03) and six further bytes,
    // 15 in all. The 16 digest bytes follow, so the frames start at 31.
    Bytes file = {'#', '!', 'Z', 'Q', 'A', '2', '\n', static_cast<std::uint8_t>(value),
                  static_cast<std::uint8_t>(value >> 8), 1, 2, 3, 4, 5, 6};
    // The checksum covers the frames without the six magic bytes, the same range that is appended
    // at the end.
    auto crc = static_cast<std::uint32_t>(crc32(0L, plain.data() + 6, static_cast<uInt>(plain.size() - 6)));
    std::string text = sound::VoiceDigestText(baseName, crc);
    engine::MD5 md5;
    md5.update(text.data(), text.size());
    file.insert(file.end(), md5.digest().begin(), md5.digest().end());
    file.insert(file.end(), plain.begin() + 6, plain.end());
    return file;
}

TEST(VoiceFileReader, DigestFormIsCheckedAgainstItsName) {
    TempFolder folder;
    Bytes plain = plainAmr(folder, 320 * 30);
    writeBytes(folder.file("a.zqa"), digestForm(plain, "a.zqa", 1000));
    EXPECT_EQ(sound::DecodeAMRFileToWAVEFile(folder.file("a.zqa"), folder.file("a.wav")), 0);
    expectVoiceWave(readBytes(folder.file("a.wav")), 30);

    // The content stays the same and only the name changes. The digest was made with the old base
    // name, so the file must now be refused.
    std::filesystem::rename(folder.file("a.zqa"), folder.file("b.zqa"));
    {
        engine::testing::CapturedErrors errors;
        EXPECT_EQ(sound::DecodeAMRFileToWAVEFile(folder.file("b.zqa"), folder.file("b.wav")),
                  sound::kVoiceDigestMismatch);
        EXPECT_TRUE(errors.contains("[Amr Error]ZqaCheck Failed")) << errors.joined();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("b.wav")));

    // The digest matches the name here, so the refusal comes from the value: 1000 was accepted
    // above and 999 answers -888.
    writeBytes(folder.file("c.zqa"), digestForm(plain, "c.zqa", 999));
    EXPECT_EQ(sound::DecodeAMRFileToWAVEFile(folder.file("c.zqa"), folder.file("c.wav")), -888);
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{"a.wav", "b.zqa", "c.zqa"}));
}

struct BrokenCase {
    const char* name;
    Bytes file;
    int result;
};

// GoogleTest finds this function by its name and shows the case name in place of the raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

// The key length in the header is independent of the key bytes that really follow, so
// container(200, 10, 10) claims 200 bytes where only 20 are left.
Bytes container(std::uint8_t keyLength, std::size_t keyBytes, std::size_t payload) {
    Bytes file = {'M', 'Z', 'Q', 'A', '0', '0', '0', '1', keyLength};
    file.resize(file.size() + keyBytes + payload, 0x41);
    return file;
}

// The header is followed by rest bytes of 0x11. With the 12.2 header and 20 bytes the frame is
// cut, as it needs 31.
Bytes amrWithFirstHeader(std::uint8_t header, std::size_t rest) {
    Bytes file = {'#', '!', 'A', 'M', 'R', '\n', header};
    file.resize(file.size() + rest, 0x11);
    return file;
}

class BrokenVoiceFiles : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenVoiceFiles, AreRefusedWithTheirCodeAndNoWave) {
    TempFolder folder;
    writeBytes(folder.file("in"), GetParam().file);
    EXPECT_EQ(sound::DecodeAMRFileToWAVEFile(folder.file("in"), folder.file("out.wav")), GetParam().result);
    // The listing must hold the input alone, so neither a wave nor a temporary file may remain
    // after a refusal.
    EXPECT_EQ(filesIn(folder), std::set<std::string>{"in"});
}

// The codes tell how far decoding got: -5 for a bad container, -12 for content that is not AMR
// after unscrambling, -14 for AMR without a usable first frame and -21 for an empty file. Header
// 0x44 carries type 8, since 0x44 shifted right by three is 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenVoiceFiles,
    ::testing::Values(BrokenCase{"ContainerKeyLengthZero", container(0, 0, 40), -5},
                      BrokenCase{"ContainerKeyLengthNotGroups", container(5, 5, 40), -5},
                      BrokenCase{"ContainerKeyLengthPastData", container(200, 10, 10), -5},
                      BrokenCase{"ContainerKeyLeavesNoPayload", container(16, 16, 0), -5},
                      BrokenCase{"ContainerTooShort", container(4, 4, 4), -5},
                      BrokenCase{"ContainerPayloadNotAmr", container(4, 4, 40), -12},
                      BrokenCase{"FirstFrameTypeBeyondTable", amrWithFirstHeader(0x44, 40), -14},
                      BrokenCase{"FirstFrameCut", amrWithFirstHeader(kFrame122Header, 20), -14},
                      BrokenCase{"MagicOnly", Bytes{'#', '!', 'A', 'M', 'R', '\n'}, -14},
                      BrokenCase{"OtherContentIsFormA", Bytes(64, 0x5A), -12},
                      BrokenCase{"Empty", Bytes{}, -21}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VoiceFileReader, BufferDecoderStopsAtItsCapacity) {
    TempFolder folder;
    Bytes amr = plainAmr(folder, 320 * 15);
    // Exactly the needed room, 48 + 15 * 320 = 4848 bytes. With one byte less the answer is -18,
    // not a shortened wave.
    Bytes out(48 + 320 * 15);
    std::size_t written = 0;
    EXPECT_EQ(sound::AMRBufferToWAVEBuffer(amr.data(), amr.size(), out.data(), out.size(), &written), 15);
    EXPECT_EQ(written, out.size());
    EXPECT_EQ(sound::AMRBufferToWAVEBuffer(amr.data(), amr.size(), out.data(), out.size() - 1, &written), -18);
    EXPECT_EQ(sound::AMRBufferToWAVEBuffer(amr.data(), amr.size(), nullptr, 0, &written), -13);
    // Five bytes cannot hold the six-byte magic, so the data is refused as not AMR.
    EXPECT_EQ(sound::AMRBufferToWAVEBuffer(amr.data(), 5, out.data(), out.size(), &written), -12);
}

TEST(VoiceFileReader, FileFailuresAreNotReportedAsSuccess) {
    TempFolder folder;
    Bytes amr = plainAmr(folder, 320 * 15);
    writeBytes(folder.file("p.amr"), amr);
    EXPECT_EQ(sound::AMRFileToWAVEFile(folder.file("none.amr"), folder.file("x.wav")), -11);
    // The source is good and only the target's folder is missing, so the code has to name the wave
    // file and not the input.
    EXPECT_EQ(sound::AMRFileToWAVEFile(folder.file("p.amr"), folder.file("missing/x.wav")),
              sound::kVoiceWaveNotCreated);
    EXPECT_EQ(sound::DecodeAMRFileToWAVEFile(folder.file("p.amr"), folder.file("missing/x.wav")),
              sound::kVoiceWaveNotCreated);
    {
        engine::testing::CapturedErrors errors;
        EXPECT_EQ(sound::GetVoiceFileDuration(folder.file("none")), 0.0f);
        EXPECT_TRUE(errors.contains("[Amr Error]platform_getFileLength err : %d, -21")) << errors.joined();
    }
    EXPECT_EQ(sound::DecodeVoiceContainer(amr.data(), amr.size(), ""), -5);
    EXPECT_EQ(filesIn(folder), std::set<std::string>{"p.amr"});
}

TEST(VoiceFileTools, PcmFileBecomesAVoiceFile) {
    TempFolder folder;
    Bytes pcm = tonePcm(320 * 20);
    writeBytes(folder.file("in.pcm"), pcm);
    // An existing file of zero bytes must be told apart from a missing one: -103 here, -102 for
    // the missing file and -101 for an empty path.
    writeBytes(folder.file("empty.pcm"), {});
    EXPECT_EQ(sound::ChangePcmFileToVoiceFile("", folder.file("o")), -101);
    EXPECT_EQ(sound::ChangePcmFileToVoiceFile(folder.file("in.pcm"), ""), -101);
    EXPECT_EQ(sound::ChangePcmFileToVoiceFile(folder.file("none.pcm"), folder.file("o")), -102);
    EXPECT_EQ(sound::ChangePcmFileToVoiceFile(folder.file("empty.pcm"), folder.file("o")), -103);
    EXPECT_EQ(sound::ChangeVoiceFileToWaveFile("", folder.file("o.wav")), -101);
    ASSERT_EQ(sound::ChangePcmFileToVoiceFile(folder.file("in.pcm"), folder.file("o")), 0);
    ASSERT_EQ(sound::ChangeVoiceFileToWaveFile(folder.file("o"), folder.file("o.wav")), 0);
    // The 6400 bytes are 20 whole frames, so nothing is dropped on the way through the voice file
    // and back.
    expectVoiceWave(readBytes(folder.file("o.wav")), 20);
}

}  // namespace

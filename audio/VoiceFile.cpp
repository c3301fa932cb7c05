/*
 * Turns recorded PCM into scrambled AMR voice files and turns such files back into WAVE files.
 * Writing encodes the PCM, XORs the result with a fresh key stored in the file itself, and
 * replaces the target through a ReplacementFile. Reading loads the whole file, lets
 * restoreAmrBytes recognise its form by the leading bytes, and passes the plain AMR on to the WAVE
 * writer. The audio version is the only shared setting and affects writing alone, so files of
 * either form stay readable after it changes.
 */
#include "audio/VoiceFile.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "audio/AmrCodec.h"
#include "audio/VoiceFileLog.h"
#include "engine/base/Log.h"
#include "platform/ByteCopy.h"
#include "platform/ReplaceFile.h"
#include "utils/Md5.h"

namespace sound {

const char kVoiceContainerMagic[8] = {'M', 'Z', 'Q', 'A', '0', '0', '0', '1'};
const char kVoiceDigestMagic[7] = {'#', '!', 'Z', 'Q', 'A', '2', '\n'};

namespace {

// Atomic, so one thread may set the version while another writes a file; the initial 0 selects
// form A.
std::atomic<int> s_audioVersion{0};

// Layout of the digest form: magic in bytes 0 to 6, a 16-bit value at 7, the 16-byte MD5 at 15 to
// 30, and frames from 31 on.
constexpr std::size_t kDigestHeaderBytes = 31;
constexpr std::size_t kDigestValueOffset = 7;
constexpr std::size_t kDigestOffset = 15;
constexpr unsigned kDigestMinValue = 1000;
constexpr std::size_t kFormAKeyBytes = 4;
constexpr std::size_t kFormAPlainHeader = 6;  // the AMR magic is scrambled with k0 alone

// unique_ptr skips its deleter for null, so a failed fopen never reaches fclose.
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

File openFile(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

// An empty or unreadable file gives nothing.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    File file = openFile(path, "rb");
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return bytes;
    long size = std::ftell(file.get());
    // Also catches the -1 of a failed ftell before it could become a huge unsigned size.
    if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return bytes;
    bytes.resize(static_cast<std::size_t>(size));
    // A short read is dropped entirely, so callers never decode part of a file.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) bytes.clear();
    return bytes;
}

bool startsWith(const std::vector<std::uint8_t>& bytes, const char* magic, std::size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

// The first six bytes use key[0]; after that the other three take turns: j = 6, 7, 8, 9 picks
// key[1], key[2], key[3], key[1]. Writer and reader share this function and must stay in step.
std::uint8_t formAKey(const std::uint8_t key[4], std::size_t j) {
    return j < kFormAPlainHeader ? key[0] : key[1 + j % 3];
}

// The codes a failed write answers: the file not created, a write cut short, the file not closed.
struct WriteFailures {
    // Callers fill these by position, so the order of the fields matters.
    int notCreated, cut, notClosed;
};

// Voice files and their WAVE files replace the file of their name only once whole, so a full disk
// or a kill keeps the old file, never a prefix that reads as a shorter message. 0 or a failure code.
int writeWhole(engine::platform::ReplacementFile& out, const std::vector<std::uint8_t>& bytes, WriteFailures codes) {
    if (!out.stream()) return codes.notCreated;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size()) {
        out.finish(false);
        return codes.cut;
    }
    return out.finish(true) ? 0 : codes.notClosed;
}

// Plain AMR bytes to a WAVE file: the frame count or a negative code.
int writeWaveFile(const std::vector<std::uint8_t>& amr, const std::string& wav) {
    std::vector<std::uint8_t> wave;
    // Decoding comes before the output is opened, so undecodable input leaves an existing WAVE
    // file alone.
    int frames = amrToWave(amr, wave);
    if (frames < 0) return frames;
    engine::platform::ReplacementFile out(wav);
    const int result = writeWhole(out, wave, {kVoiceWaveNotCreated, -13, -16});
    return result == 0 ? frames : result;
}

// Success becomes 0; a failure is logged and returned.
int writeWaveFileLogged(const std::vector<std::uint8_t>& amr, const std::string& wav) {
    int result = writeWaveFile(amr, wav);
    if (result >= 0) return 0;
    AmrLogError("DecodeAMRFileToWAVEFile", result);
    return result;
}

int restoreDigestForm(const std::vector<std::uint8_t>& file, const std::string& baseName,
                      std::vector<std::uint8_t>& amr) {
    // Low byte first: E8 03 reads as 1000, the smallest value accepted. The caller has already
    // checked that the file is longer than the header.
    unsigned value = file[kDigestValueOffset] | (file[kDigestValueOffset + 1] << 8);
    if (value < kDigestMinValue) return -888;
    const std::uint8_t* frames = file.data() + kDigestHeaderBytes;
    std::size_t frameBytes = file.size() - kDigestHeaderBytes;
    auto crc = static_cast<std::uint32_t>(crc32(0L, frames, static_cast<uInt>(frameBytes)));
    // The digest covers the file's name as well as its frames, so a renamed file no longer
    // matches.
    std::string text = VoiceDigestText(baseName, crc);
    engine::MD5 md5;
    md5.update(text.data(), text.size());
    if (std::memcmp(md5.digest().data(), file.data() + kDigestOffset, 16) != 0) {
        AmrLogError("ZqaCheck Failed");
        return kVoiceDigestMismatch;
    }
    engine::logToFile("ZqaCheck Succeed!");
    // This form stores its frames without the AMR magic, which the WAVE decoder's input needs back
    // in front.
    amr.assign(kAmrMagic, kAmrMagic + sizeof(kAmrMagic));
    amr.insert(amr.end(), frames, frames + frameBytes);
    return 0;
}

int restoreContainer(const std::uint8_t* data, std::size_t len, std::vector<std::uint8_t>& amr) {
    // Here len excludes the magic. 17 is the length byte plus the largest key of 16, so anything
    // longer has at least one payload byte.
    if (len <= 17) return -5;
    std::size_t keyLength = data[0];
    // Only whole key groups, and something left to carry.
    if (keyLength == 0 || keyLength > 16 || keyLength % 4 != 0 || len - 1 - keyLength == 0) return -5;
    const std::uint8_t* key = data + 1;
    const std::uint8_t* payload = key + keyLength;
    // For example, len 100 with an 8-byte key leaves 100 - 1 - 8 = 91 payload bytes.
    std::size_t payloadBytes = len - 1 - keyLength;
    amr.resize(payloadBytes);
    for (std::size_t i = 0; i < payloadBytes; ++i) amr[i] = payload[i] ^ key[VoiceKeyIndex(i, keyLength)];
    return 0;
}

void restoreFormA(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& amr) {
    std::uint8_t key[kFormAKeyBytes] = {};
    engine::copyBytes(key, file.data(), std::min(file.size(), kFormAKeyBytes));
    engine::logToFile("dec=%d,%d,%d,%d", key[0], key[1], key[2], key[3]);
    amr.clear();
    // Adding to j instead of subtracting from the size avoids unsigned wrap-around: a file of four
    // bytes or fewer gives an empty result.
    for (std::size_t j = 0; j + kFormAKeyBytes < file.size(); ++j)
        amr.push_back(file[j + kFormAKeyBytes] ^ formAKey(key, j));
}

}  // namespace

void SetAudioVersion(int version) { s_audioVersion = version; }

int GetAudioVersion() { return s_audioVersion; }

// keyLength must not be 0. With a length of 4, positions 0, 1, 2, 3 use key bytes 1, 1, 3, 3.
// Existing container files depend on this exact sequence.
std::size_t VoiceKeyIndex(std::size_t i, std::size_t keyLength) {
    // i × (i − 1) is taken modulo keyLength factor by factor, so it cannot overflow.
    std::uint64_t a = i % keyLength;
    // Adding keyLength before subtracting 1 keeps i = 0 from wrapping below zero.
    std::uint64_t b = (i + keyLength - 1) % keyLength;
    return static_cast<std::size_t>((a * b + 1) % keyLength);
}

void MakeKeyBytes(std::uint8_t key[4]) {
    static constexpr std::uint8_t kInsteadOfZero[4] = {0x5A, 0xA5, 0x3C, 0xC3};
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (int i = 0; i < 4; ++i) {
        key[i] = static_cast<std::uint8_t>(std::rand());
        // XOR with 0 would leave the bytes under that key byte unscrambled, so each position has a
        // fixed substitute.
        if (key[i] == 0) key[i] = kInsteadOfZero[i];
    }
}

std::string VoiceDigestText(const std::string& baseName, std::uint32_t crc) {
    return baseName + ":" + std::to_string(crc);
}

// Form A carries no marker, so it has to be the last choice: whatever matches no magic is
// unscrambled as form A and answers 0. Content that is not AMR is therefore noticed only by a
// later decoding step.
int restoreAmrBytes(const std::vector<std::uint8_t>& file, const std::string& baseName,
                    std::vector<std::uint8_t>& amr) {
    if (file.size() > kDigestHeaderBytes && startsWith(file, kVoiceDigestMagic, sizeof(kVoiceDigestMagic)))
        return restoreDigestForm(file, baseName, amr);
    if (startsWith(file, kAmrMagic, sizeof(kAmrMagic))) {
        amr = file;
        return 0;
    }
    if (startsWith(file, kVoiceContainerMagic, sizeof(kVoiceContainerMagic)))
        return restoreContainer(file.data() + sizeof(kVoiceContainerMagic), file.size() - sizeof(kVoiceContainerMagic),
                                amr);
    restoreFormA(file, amr);
    return 0;
}

// Writes the encoder's output unscrambled. Exactly 4000 bytes of PCM are still refused with -11;
// 4001 pass.
int WriteAMRFile(const std::uint8_t* pcm, std::size_t size, const std::string& path) {
    if (!pcm || size <= kVoiceMinPcmBytes) return -11;
    engine::platform::ReplacementFile out(path);
    if (!out.stream()) return -12;
    std::vector<std::uint8_t> amr;
    if (int result = encodeAmrFrames(pcm, size, amr); result != 0) return result;
    return writeWhole(out, amr, {-12, -12, -12});
}

int WriteVoiceFile(const std::uint8_t* pcm, std::size_t size, const std::string& path) {
    if (!pcm || size <= kVoiceMinPcmBytes) return -11;
    std::vector<std::uint8_t> amr;
    if (int result = encodeAmrFrames(pcm, size, amr); result != 0) return result;
    std::vector<std::uint8_t> file;
    // Form A is the 4-byte key followed by the scrambled bytes, with no magic.
    if (GetAudioVersion() == 0) {
        std::uint8_t key[kFormAKeyBytes];
        MakeKeyBytes(key);
        file.assign(key, key + kFormAKeyBytes);
        for (std::size_t j = 0; j < amr.size(); ++j) file.push_back(amr[j] ^ formAKey(key, j));
    } else {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        // One to four groups give a key of 4, 8, 12 or 16 bytes, the lengths restoreContainer
        // accepts.
        std::size_t groups = static_cast<std::size_t>(std::rand() % 4) + 1;
        std::size_t keyLength = 4 * groups;
        file.assign(kVoiceContainerMagic, kVoiceContainerMagic + sizeof(kVoiceContainerMagic));
        file.push_back(static_cast<std::uint8_t>(keyLength));
        // An index rather than a pointer, because push_back may move the vector's storage while
        // the key is still being read.
        std::size_t keyAt = file.size();
        file.resize(keyAt + keyLength);
        for (std::size_t g = 0; g < groups; ++g) MakeKeyBytes(file.data() + keyAt + 4 * g);
        for (std::size_t i = 0; i < amr.size(); ++i)
            file.push_back(amr[i] ^ file[keyAt + VoiceKeyIndex(i, keyLength)]);
    }
    engine::platform::ReplacementFile out(path);
    return writeWhole(out, file, {-22, -22, -22});
}

// Answers 0 on success, not the frame count; an empty or unreadable source gives -21.
int DecodeAMRFileToWAVEFile(const std::string& src, const std::string& wav) {
    std::vector<std::uint8_t> file = ReadWholeFile(src);
    if (file.empty()) return -21;
    std::vector<std::uint8_t> amr;
    if (int result = restoreAmrBytes(file, GetFileNameFromPath(src), amr); result != 0) return result;
    return writeWaveFileLogged(amr, wav);
}

int AMRFileToWAVEFile(const std::string& amr, const std::string& wav) {
    // Opened once just to tell a file that cannot be opened (-11) from one that is empty or not
    // plain AMR (-12).
    if (!openFile(amr, "rb")) return -11;
    std::vector<std::uint8_t> bytes = ReadWholeFile(amr);
    if (!startsWith(bytes, kAmrMagic, sizeof(kAmrMagic))) return -12;
    return writeWaveFile(bytes, wav);
}

// Takes a container already in memory, so neither the magic nor a file name is involved.
int DecodeVoiceContainer(const std::uint8_t* data, std::size_t len, const std::string& wav) {
    if (!data || wav.empty()) return -5;
    std::vector<std::uint8_t> amr;
    if (int result = restoreContainer(data, len, amr); result != 0) return result;
    return writeWaveFileLogged(amr, wav);
}

float GetVoiceFileDuration(const std::string& path) {
    // The decoded file replaces any earlier one of that name.
    std::string wav = path + ".wav";
    if (int result = DecodeAMRFileToWAVEFile(path, wav); result != 0) {
        AmrLogError("platform_getFileLength err : %d", result);
        return 0;
    }
    File file = openFile(wav, "rb");
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return 0;
    long size = std::ftell(file.get());
    // Sixteen bytes make a millisecond, as in 16-bit mono at 8000 samples a second: a size of
    // 16042 gives 1000.
    return size < static_cast<long>(kVoiceWaveHeaderBytes) ? 0.0f : static_cast<float>(size - 42) / 16.0f;
}

int ChangePcmFileToVoiceFile(const std::string& pcmPath, const std::string& voicePath) {
    if (pcmPath.empty() || voicePath.empty()) return -101;
    File file = openFile(pcmPath, "rb");
    if (!file) return -102;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return -103;
    long size = std::ftell(file.get());
    if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return -103;
    // The non-throwing new turns a failed allocation into -104 instead of an exception.
    std::unique_ptr<std::uint8_t[]> pcm(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
    if (!pcm) return -104;
    if (std::fread(pcm.get(), 1, static_cast<std::size_t>(size), file.get()) != static_cast<std::size_t>(size))
        return -1086;
    return WriteVoiceFile(pcm.get(), static_cast<std::size_t>(size), voicePath);
}

// Only the empty-path check is added here; other codes come from the decoder.
int ChangeVoiceFileToWaveFile(const std::string& voicePath, const std::string& wavPath) {
    if (voicePath.empty() || wavPath.empty()) return -101;
    return DecodeAMRFileToWAVEFile(voicePath, wavPath);
}

}  // namespace sound

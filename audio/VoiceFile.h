#pragma once
// Voice files: AMR-NB voice messages in the program's two scrambled forms (chosen by the audio
// version when writing), read back also from plain AMR and the digest form, and decoded to the
// WAVE file that playback and measuring use. Results: 0 or a count, or a negative code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sound {

// Codes beyond the writers' and decoders' own.
constexpr int kVoiceDigestMismatch = -889;  // a digest-form file failed its check
constexpr int kVoiceWaveNotCreated = -17;   // the WAVE file could not be created

constexpr std::size_t kVoiceMinPcmBytes = 4000;  // a quarter of a second or less is refused
extern const char kVoiceContainerMagic[8];        // "MZQA0001"
extern const char kVoiceDigestMagic[7];           // "#!ZQA2\n"

// 0 writes form A, any other value form B.
void SetAudioVersion(int version);
int GetAudioVersion();

// (i × (i − 1) + 1) mod keyLength without overflow.
std::size_t VoiceKeyIndex(std::size_t i, std::size_t keyLength);
// Four key bytes from the C generator seeded with the current second; none is 0.
void MakeKeyBytes(std::uint8_t key[4]);

// The check text of a digest-form file: its base name and the CRC-32 of its frames.
std::string VoiceDigestText(const std::string& baseName, std::uint32_t crc);

// In memory: a voice file of any form back to its plain AMR bytes. `baseName` serves the
// digest check. 0, or -888, kVoiceDigestMismatch, -5.
int restoreAmrBytes(const std::vector<std::uint8_t>& file, const std::string& baseName,
                    std::vector<std::uint8_t>& amr);

int WriteAMRFile(const std::uint8_t* pcm, std::size_t size, const std::string& path);
int WriteVoiceFile(const std::uint8_t* pcm, std::size_t size, const std::string& path);
int DecodeAMRFileToWAVEFile(const std::string& src, const std::string& wav);
// Frame count, or -11 … -17.
int AMRFileToWAVEFile(const std::string& amr, const std::string& wav);
// The bytes after the container's magic.
int DecodeVoiceContainer(const std::uint8_t* data, std::size_t len, const std::string& wav);
// Milliseconds of the decoded path + ".wav" (left on disk), 0 on failure.
float GetVoiceFileDuration(const std::string& path);
int ChangePcmFileToVoiceFile(const std::string& pcmPath, const std::string& voicePath);
int ChangeVoiceFileToWaveFile(const std::string& voicePath, const std::string& wavPath);

}  // namespace sound

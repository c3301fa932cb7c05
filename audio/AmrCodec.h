#pragma once
// AMR-NB frames (opencore-amr) in memory: 8 kHz mono 16-bit PCM to a "#!AMR\n" file at
// 12.2 kbit/s, and an AMR file back to the 48-byte-header WAVE form the voice files use.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

constexpr std::size_t kAmrPcmFrameBytes = 320;  // 160 samples, 20 ms
constexpr std::size_t kAmrMaxFrameBytes = 32;   // 12.2 kbit/s, header byte included
constexpr std::size_t kVoiceWaveHeaderBytes = 48;
extern const char kAmrMagic[6];  // "#!AMR\n", no terminator

// Bytes of a frame, header byte included, from its header byte; 0 for types 8 to 15.
std::size_t amrFrameSize(std::uint8_t header);

// Encodes floor(size / 320) frames (a partial last frame is dropped) after the magic.
// 0, or -13 when the encoder cannot be made.
int encodeAmrFrames(const std::uint8_t* pcm, std::size_t size, std::vector<std::uint8_t>& amr);

// The 48-byte WAVE header for `frames` frames at `offset`, which is advanced.
void WriteWAVEHeaderToBuffer(std::uint8_t* out, std::size_t& offset, std::uint32_t frames);

// The first frame fixes the frame type; later frames are found by scanning for its header
// byte, so stray bytes between frames are skipped. Frame count, or -12 (no magic), -13 (no
// output), -14 (no readable first frame), -18 (the output capacity cannot hold the next frame).
// `outLen` receives 48 + 320 × frames.
int AMRBufferToWAVEBuffer(const std::uint8_t* amr, std::size_t len, std::uint8_t* out, std::size_t capacity,
                          std::size_t* outLen);

// The whole WAVE form in a vector sized to fit every frame the input can hold.
int amrToWave(const std::vector<std::uint8_t>& amr, std::vector<std::uint8_t>& wave);

}  // namespace sound

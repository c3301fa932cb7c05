#pragma once
// RIFF/WAVE files held in memory: the chunk walk and the PCM they carry. Every chunk is bounded
// by the bytes present and odd-sized chunks are followed by their pad byte. IMA and MS ADPCM
// are decoded to 16-bit PCM here; other compressed formats are refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sound {

constexpr std::uint16_t kWaveFormatPcm = 1;
constexpr std::uint16_t kWaveFormatMsAdpcm = 2;
constexpr std::uint16_t kWaveFormatImaAdpcm = 0x11;
constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

struct WaveFormat {
    std::uint16_t tag = 0;  // the sub-format's tag for an extensible fmt chunk
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t samplesPerBlock = 0;                          // ADPCM only
    std::vector<std::pair<std::int16_t, std::int16_t>> coefs;  // MS ADPCM only
};

struct WaveChunks {
    WaveFormat format;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
};

// Answers of the loader (shared with the OpenAL upload).
enum WaveResult : int {
    kWaveOk = 0,
    kWaveNotWave = -2,      // not RIFF/WAVE, a broken fmt chunk, no fmt before data, no data
    kWaveUnsupported = -3,  // a compressed format without a decoder here
    kWaveNoMemory = -6,
};

// Walks the chunks. kWaveOk with `empty` set for a block whose first four bytes are zero (it
// carries nothing to play). On failure `error` says why.
int parseWaveChunks(const std::uint8_t* bytes, std::size_t size, WaveChunks& out, bool& empty, std::string& error);

// Decoded PCM: 8-bit unsigned or 16-bit little-endian samples, channels interleaved.
struct PcmSound {
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t sampleRate = 0;
    std::vector<std::uint8_t> bytes;
};

// The data chunk as PCM: copied for PCM, decoded for IMA and MS ADPCM.
int decodeWavePcm(const WaveChunks& chunks, PcmSound& out, std::string& error);

// ADPCM blocks to 16-bit samples; a short last block is decoded as far as it goes.
bool decodeImaAdpcm(const WaveFormat& format, const std::uint8_t* data, std::size_t size,
                    std::vector<std::int16_t>& out, std::string& error);
bool decodeMsAdpcm(const WaveFormat& format, const std::uint8_t* data, std::size_t size,
                   std::vector<std::int16_t>& out, std::string& error);

}  // namespace sound

/*
 * Converts between raw 8 kHz speech and AMR-NB bytes in memory. Encoding cuts the PCM into 20 ms
 * frames and appends each encoded frame after the magic. Decoding goes the other way behind a
 * 48-byte WAVE header, which is written twice because the frame count is known only at the end.
 * The codec states are held by unique_ptr, so each return path frees them.
 */
#include "audio/AmrCodec.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <cstring>
#include <memory>

#include "audio/VoiceFileLog.h"
#include "engine/base/Log.h"

namespace sound {

const char kAmrMagic[6] = {'#', '!', 'A', 'M', 'R', '\n'};

namespace {

constexpr std::size_t kMagicBytes = sizeof(kAmrMagic);
constexpr int kBitRates[8] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};

// Writes byte by byte, so the header is little-endian on any host and the target need not be
// aligned.
void putLe16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void putLe32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct EncoderRelease {
    void operator()(void* state) const { Encoder_Interface_exit(state); }
};
struct DecoderRelease {
    void operator()(void* state) const { Decoder_Interface_exit(state); }
};

}  // namespace

// The type sits in bits 3 to 6 of the header byte. For 0x3C it is 7: 12200 / 50 is 244 bits, (244
// + 4) / 8 is 31 bytes, and the header byte makes 32. Type 0 gives 95 bits, 12 bytes and 13 in
// all. Adding 4 is enough to round up for the eight rates of the table.
std::size_t amrFrameSize(std::uint8_t header) {
    int type = (header >> 3) & 0x0F;
    if (type > 7) return 0;
    // Bits per 20 ms rounded to bytes, plus the header byte.
    return static_cast<std::size_t>((kBitRates[type] / 50 + 4) / 8 + 1);
}

int encodeAmrFrames(const std::uint8_t* pcm, std::size_t size, std::vector<std::uint8_t>& amr) {
    // The 0 turns discontinuous transmission off.
    std::unique_ptr<void, EncoderRelease> encoder(Encoder_Interface_init(0));
    if (!encoder) return -13;
    engine::logToFile("Code compiled with VAD option: VAD1");
    std::size_t frames = size / kAmrPcmFrameBytes;
    amr.assign(kAmrMagic, kAmrMagic + kMagicBytes);
    amr.reserve(kMagicBytes + frames * kAmrMaxFrameBytes);
    short samples[kAmrPcmFrameBytes / 2];
    unsigned char frame[kAmrMaxFrameBytes * 2];
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* in = pcm + f * kAmrPcmFrameBytes;
        // Samples are put together from low and high byte, so the input may start at an odd
        // address.
        for (std::size_t s = 0; s < kAmrPcmFrameBytes / 2; ++s)
            samples[s] = static_cast<short>(in[2 * s] | (in[2 * s + 1] << 8));
        int bytes = Encoder_Interface_Encode(encoder.get(), MR122, samples, frame, 0);
        if (bytes > 0) amr.insert(amr.end(), frame, frame + bytes);
    }
    engine::logToFile("Frame structure AMR MIME file storage format: %i frames, %i bytes.", static_cast<int>(frames),
                      static_cast<int>(amr.size()));
    return 0;
}

// The format chunk is 20 bytes long, not the usual 16: four zero bytes at 36 move the data chunk
// to 40 and the samples to 48. The RIFF size leaves out its own first 8 bytes, hence 40 +
// dataSize; one frame gives 360.
void WriteWAVEHeaderToBuffer(std::uint8_t* out, std::size_t& offset, std::uint32_t frames) {
    std::uint8_t* h = out + offset;
    std::uint32_t dataSize = static_cast<std::uint32_t>(kAmrPcmFrameBytes) * frames;
    std::memcpy(h, "RIFF", 4);
    putLe32(h + 4, 40 + dataSize);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLe32(h + 16, 20);
    putLe16(h + 20, 1);
    putLe16(h + 22, 1);
    putLe32(h + 24, 8000);
    putLe32(h + 28, 16000);
    putLe16(h + 32, 2);
    putLe16(h + 34, 16);
    putLe32(h + 36, 0);
    std::memcpy(h + 40, "data", 4);
    putLe32(h + 44, dataSize);
    offset += kVoiceWaveHeaderBytes;
}

int AMRBufferToWAVEBuffer(const std::uint8_t* amr, std::size_t len, std::uint8_t* out, std::size_t capacity,
                          std::size_t* outLen) {
    if (!amr || len < kMagicBytes || std::memcmp(amr, kAmrMagic, kMagicBytes) != 0) return -12;
    if (!out || capacity < kVoiceWaveHeaderBytes) return -13;
    std::size_t offset = 0;
    // Holds the header's place with a count of 0 and moves offset to 48, where the samples begin.
    WriteWAVEHeaderToBuffer(out, offset, 0);
    std::size_t pos = kMagicBytes;
    if (pos >= len) {
        AmrLogError("ReadAMRFrameFirst out of range");
        return -14;
    }
    std::uint8_t header = amr[pos];
    std::size_t frameSize = amrFrameSize(header);
    if (frameSize == 0 || len - pos < frameSize) {
        AmrLogError("ReadAMRFrameFirst out of range2");
        return -14;
    }
    std::unique_ptr<void, DecoderRelease> decoder(Decoder_Interface_init());
    if (!decoder) return -14;
    std::uint32_t frames = 0;
    short samples[kAmrPcmFrameBytes / 2];
    for (;;) {
        // Offset grows only after this check has passed, so the unsigned subtraction cannot wrap.
        // Returning here leaves the header at 0 frames and outLen unwritten.
        if (capacity - offset < kAmrPcmFrameBytes) return -18;
        Decoder_Interface_Decode(decoder.get(), amr + pos, samples, 0);
        for (std::size_t s = 0; s < kAmrPcmFrameBytes / 2; ++s)
            putLe16(out + offset + 2 * s, static_cast<std::uint16_t>(samples[s]));
        offset += kAmrPcmFrameBytes;
        ++frames;
        // With 32-byte frames from position 6, the next header is expected at 38. If another byte
        // stands there, the scan moves on one byte at a time until it matches. A frame cut short
        // by the end of the input is dropped.
        pos += frameSize;
        while (pos < len && amr[pos] != header) ++pos;
        if (pos >= len || len - pos < frameSize) break;
    }
    // A separate position rewrites the header at the front, while offset keeps the total length
    // for outLen.
    std::size_t start = 0;
    WriteWAVEHeaderToBuffer(out, start, frames);
    if (outLen) *outLen = offset;
    return static_cast<int>(frames);
}

// Sizes for the smallest frame, then trims: 1300 input bytes give room for 101 frames, 48 + 101 *
// 320 = 32368 bytes. On failure the vector ends up empty.
int amrToWave(const std::vector<std::uint8_t>& amr, std::vector<std::uint8_t>& wave) {
    // Every frame is at least 13 bytes, so this holds all the frames the input can carry.
    wave.resize(kVoiceWaveHeaderBytes + (amr.size() / amrFrameSize(0) + 1) * kAmrPcmFrameBytes);
    std::size_t written = 0;
    int result = AMRBufferToWAVEBuffer(amr.data(), amr.size(), wave.data(), wave.size(), &written);
    wave.resize(result >= 0 ? written : 0);
    return result;
}

}  // namespace sound

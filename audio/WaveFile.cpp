/*
 * Turns the bytes of a WAVE file into PCM in two steps. parseWaveChunks walks the RIFF chunks and
 * yields the format and the place of the sound data; decodeWavePcm then copies plain PCM or
 * decodes IMA or MS ADPCM to 16-bit samples. The result of the first step points into the caller's
 * bytes, which must stay alive until the second is done. The ADPCM decoders go block by block,
 * each block starting afresh from its own header.
 */
#include "audio/WaveFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sound {

namespace {

// Built byte by byte, so neither alignment nor the host's byte order matters: 44 AC (hex) gives
// AC44, which is 44100.
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

constexpr std::size_t kPlainFmtSize = 16;
constexpr std::size_t kExtensibleFmtSize = 40;

bool readFormat(const std::uint8_t* p, std::size_t size, WaveFormat& format, std::string& error) {
    if (size < kPlainFmtSize) {
        error = "fmt chunk shorter than 16 bytes";
        return false;
    }
    format = {};
    format.tag = le16(p);
    format.channels = le16(p + 2);
    format.sampleRate = le32(p + 4);
    format.blockAlign = le16(p + 12);
    format.bitsPerSample = le16(p + 14);
    // The stated size of the extra part is capped by what the chunk holds: a 20-byte chunk that
    // states 32 gets 2. A 16-byte chunk has no size field and gets 0, so extra is then never read.
    const std::size_t extraSize = size >= 18 ? std::min<std::size_t>(le16(p + 16), size - 18) : 0;
    const std::uint8_t* extra = p + 18;
    if (format.tag == kWaveFormatExtensible) {
        // 18 bytes up to the extra part plus its 22 make the 40.
        if (size < kExtensibleFmtSize || extraSize < 22) {
            error = "extensible fmt chunk shorter than 40 bytes";
            return false;
        }
        // From here on the sub-format stands in for the tag, so decodeWavePcm needs no case for
        // extensible files.
        format.tag = le16(extra + 6);  // the first two bytes of the sub-format GUID
    } else if ((format.tag == kWaveFormatImaAdpcm || format.tag == kWaveFormatMsAdpcm) && extraSize >= 2) {
        format.samplesPerBlock = le16(extra);
        if (format.tag == kWaveFormatMsAdpcm && extraSize >= 4) {
            // Two bytes of block length and two of count come before the pairs of four bytes each.
            // An extra part of 32 bytes thus holds at most (32 - 4) / 4 = 7 pairs, whatever count
            // is stated.
            const std::size_t count = std::min<std::size_t>(le16(extra + 2), (extraSize - 4) / 4);
            for (std::size_t i = 0; i < count; ++i)
                format.coefs.emplace_back(static_cast<std::int16_t>(le16(extra + 4 + 4 * i)),
                                          static_cast<std::int16_t>(le16(extra + 6 + 4 * i)));
        }
    }
    // The decoders divide by the channel count, so zero must not get past this point.
    if (format.channels == 0 || format.sampleRate == 0) {
        error = "fmt chunk without channels or sample rate";
        return false;
    }
    return true;
}

}  // namespace

int parseWaveChunks(const std::uint8_t* bytes, std::size_t size, WaveChunks& out, bool& empty, std::string& error) {
    empty = false;
    out = {};
    // Four leading zero bytes mean a deliberately silent block: the answer is kWaveOk with empty
    // set and no data, so the caller has to look at empty before using the chunks.
    if (size >= 4 && le32(bytes) == 0) {
        empty = true;
        return kWaveOk;
    }
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE block";
        return kWaveNotWave;
    }
    bool haveFormat = false;
    std::size_t offset = 12;
    // offset never exceeds size, so the unsigned subtraction cannot wrap. The check on next below
    // keeps it so.
    while (size - offset >= 8) {
        const std::uint8_t* header = bytes + offset;
        // Held in 64 bits so that adding a stated size near 4 GB cannot wrap where size_t has 32
        // bits.
        const std::uint64_t stated = le32(header + 4);
        const std::size_t body = offset + 8;
        const std::size_t present = size - body;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // Unlike sound data, a format cut short is of no use and is refused.
            if (stated > present) {
                error = "fmt chunk runs past the end of the file";
                return kWaveNotWave;
            }
            if (!readFormat(bytes + body, static_cast<std::size_t>(stated), out.format, error)) return kWaveNotWave;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // The walk ends at the first data chunk, so a fmt chunk placed after it would never be
            // read.
            if (!haveFormat) {
                error = "data chunk before any fmt chunk";
                return kWaveNotWave;
            }
            // A data chunk cut short by a truncated file plays what is there.
            out.data = bytes + body;
            out.dataSize = static_cast<std::size_t>(std::min<std::uint64_t>(stated, present));
            return kWaveOk;
        }
        // Chunks are padded to an even length: a body at 20 with 5 bytes puts the next header at
        // 26.
        const std::uint64_t next = std::uint64_t(body) + stated + (stated & 1);
        if (next > size) break;
        offset = static_cast<std::size_t>(next);
    }
    error = "no data chunk";
    return kWaveNotWave;
}

namespace {

const int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Added to the step index after each nibble. Small magnitudes (0 to 3) lower the step slowly and
// large ones raise it fast; bit 8 is only the sign, so both halves are alike.
const int kImaIndexShift[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

std::int16_t clamp16(int value) {
    return static_cast<std::int16_t>(std::clamp(value, int(std::numeric_limits<std::int16_t>::min()),
                                                int(std::numeric_limits<std::int16_t>::max())));
}

// The running state of one channel. The index must stay within 0 to 88, which the block header and
// next both see to by clamping.
struct ImaChannel {
    int predictor = 0;
    int index = 0;
    std::int16_t next(unsigned nibble) {
        const int step = kImaSteps[index];
        // Each part is shifted, and so truncated, on its own; one multiplication would round
        // differently and drift from the encoder. With index 0 (step 7) and nibble 7 the parts are
        // 0 + 1 + 3 + 7 = 11, so a predictor of 0 becomes 11 and the index 8.
        int diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        predictor = clamp16(nibble & 8 ? predictor - diff : predictor + diff);
        index = std::clamp(index + kImaIndexShift[nibble & 15], 0, 88);
        return static_cast<std::int16_t>(predictor);
    }
};

// Both decoders rely on this: they keep state for two channels only, and a block larger than its
// header makes the offset advance and keeps the block arithmetic from going below zero. Stereo
// IMA, with 4 bytes per channel, needs more than 8.
bool checkAdpcmFormat(const WaveFormat& format, std::size_t headerPerChannel, std::string& error) {
    if (format.channels > 2) {
        error = "ADPCM with more than two channels";
        return false;
    }
    if (format.blockAlign <= headerPerChannel * format.channels) {
        error = "ADPCM block smaller than its header";
        return false;
    }
    return true;
}

}  // namespace

bool decodeImaAdpcm(const WaveFormat& format, const std::uint8_t* data, std::size_t size,
                    std::vector<std::int16_t>& out, std::string& error) {
    if (!checkAdpcmFormat(format, 4, error)) return false;
    const std::size_t channels = format.channels;
    out.clear();
    out.reserve(size / channels * 2 + 8);
    for (std::size_t offset = 0; size - offset >= 4 * channels; offset += format.blockAlign) {
        // The last block may be shorter than the rest; it is decoded as far as it goes, provided
        // its header is whole.
        const std::size_t blockSize = std::min<std::size_t>(format.blockAlign, size - offset);
        const std::uint8_t* block = data + offset;
        ImaChannel state[2];
        for (std::size_t c = 0; c < channels; ++c) {
            // The header's predictor is itself the first sample, so it is output as well as used
            // as the starting value.
            state[c].predictor = static_cast<std::int16_t>(le16(block + 4 * c));
            // The index comes from the file and is capped to stay inside kImaSteps.
            state[c].index = std::min<int>(block[4 * c + 2], 88);
            out.push_back(static_cast<std::int16_t>(state[c].predictor));
        }
        // Then groups of four bytes per channel, eight samples each, low nibble first.
        const std::size_t first = out.size();
        // A mono block of 256 bytes has (256 - 4) / 4 = 63 groups, giving 504 samples and the
        // header's one. An incomplete last group is dropped.
        const std::size_t groups = (blockSize - 4 * channels) / (4 * channels);
        out.resize(first + groups * 8 * channels);
        for (std::size_t g = 0; g < groups; ++g) {
            for (std::size_t c = 0; c < channels; ++c) {
                const std::uint8_t* bytes = block + 4 * channels + (g * channels + c) * 4;
                for (std::size_t i = 0; i < 8; ++i) {
                    const unsigned nibble = (bytes[i / 2] >> ((i & 1) * 4)) & 15;
                    // The input holds eight samples of one channel in a row, the output alternates
                    // channels, so the place is computed: in stereo, group 1, sample 2, channel 1
                    // goes to (8 + 2) * 2 + 1 = 21.
                    out[first + (g * 8 + i) * channels + c] = state[c].next(nibble);
                }
            }
        }
        // Leaves before offset can pass size, where size - offset would wrap to a huge number.
        if (size - offset <= format.blockAlign) break;
    }
    return true;
}

namespace {

// Factors in 256ths for the next delta: 230 shrinks it to about nine tenths, 768 triples it.
const int kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
const std::pair<std::int16_t, std::int16_t> kMsStandardCoefs[7] = {
    {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

// Predicts from the last two outputs, sample1 being the newer.
struct MsChannel {
    int coef1 = 0, coef2 = 0, delta = 0, sample1 = 0, sample2 = 0;
    std::int16_t next(unsigned nibble) {
        // Four-bit two's complement: 7 stays 7, 8 becomes -8 and 15 becomes -1.
        const int signedNibble = nibble & 8 ? int(nibble) - 16 : int(nibble);
        // An arithmetic shift, as the format's reference decoder rounds.
        const int predicted = (sample1 * coef1 + sample2 * coef2) >> 8;
        // With coefficients 256 and 0, sample1 100, delta 16 and nibble 15, the prediction is 100
        // and the sample 84. The new delta would be 230 * 16 / 256 = 14 and is raised to 16.
        const std::int16_t sample = clamp16(predicted + signedNibble * delta);
        sample2 = sample1;
        sample1 = sample;
        // Bounded so that a hostile block cannot overflow the next products.
        delta = std::clamp((kMsAdaptation[nibble & 15] * delta) / 256, 16, std::numeric_limits<int>::max() / 768);
        return sample;
    }
};

}  // namespace

bool decodeMsAdpcm(const WaveFormat& format, const std::uint8_t* data, std::size_t size,
                   std::vector<std::int16_t>& out, std::string& error) {
    if (!checkAdpcmFormat(format, 7, error)) return false;
    // The file's own pairs win; the standard seven serve when the fmt chunk brought none.
    const auto* coefs = format.coefs.empty() ? kMsStandardCoefs : format.coefs.data();
    const std::size_t coefCount = format.coefs.empty() ? 7 : format.coefs.size();
    const std::size_t channels = format.channels;
    const std::size_t header = 7 * channels;
    out.clear();
    out.reserve(size * 2 + 8);
    for (std::size_t offset = 0; size - offset >= header; offset += format.blockAlign) {
        const std::size_t blockSize = std::min<std::size_t>(format.blockAlign, size - offset);
        const std::uint8_t* block = data + offset;
        MsChannel state[2];
        for (std::size_t c = 0; c < channels; ++c) {
            const std::size_t predictor = block[c];
            // The predictor is an index read from the file, so it is checked against the table in
            // use before the lookup.
            if (predictor >= coefCount) {
                error = "MS ADPCM predictor outside the coefficient table";
                return false;
            }
            state[c].coef1 = coefs[predictor].first;
            state[c].coef2 = coefs[predictor].second;
            // The header is grouped by field, not by channel. In stereo the predictors are at 0
            // and 1, the deltas at 2 and 4, sample1 at 6 and 8, sample2 at 10 and 12, and the
            // nibbles start at 14.
            state[c].delta = static_cast<std::int16_t>(le16(block + channels + 2 * c));
            state[c].sample1 = static_cast<std::int16_t>(le16(block + 3 * channels + 2 * c));
            state[c].sample2 = static_cast<std::int16_t>(le16(block + 5 * channels + 2 * c));
        }
        // sample2 is the older one, so it goes out first to keep the order of time.
        for (std::size_t c = 0; c < channels; ++c) out.push_back(static_cast<std::int16_t>(state[c].sample2));
        for (std::size_t c = 0; c < channels; ++c) out.push_back(static_cast<std::int16_t>(state[c].sample1));
        // Then nibbles, high first, alternating between the channels.
        std::size_t channel = 0;
        // Each byte gives two samples: a mono block of 256 bytes yields 2 + 249 * 2 = 500.
        for (std::size_t i = header; i < blockSize; ++i) {
            for (unsigned nibble : {unsigned(block[i] >> 4), unsigned(block[i] & 15)}) {
                out.push_back(state[channel].next(nibble));
                // In mono this stays 0, so both nibbles of a byte belong to the one channel.
                channel = (channel + 1) % channels;
            }
        }
        // Ends the loop before offset can pass size, as in decodeImaAdpcm.
        if (size - offset <= format.blockAlign) break;
    }
    return true;
}

// Plain PCM keeps the bit depth of the file, while ADPCM comes out as 16 bits. An unknown tag and
// a failed decode both return kWaveUnsupported; error tells them apart.
int decodeWavePcm(const WaveChunks& chunks, PcmSound& out, std::string& error) {
    const WaveFormat& format = chunks.format;
    out = {};
    out.channels = format.channels;
    out.sampleRate = format.sampleRate;
    if (format.tag == kWaveFormatPcm) {
        out.bitsPerSample = format.bitsPerSample;
        out.bytes.assign(chunks.data, chunks.data + chunks.dataSize);
        return kWaveOk;
    }
    std::vector<std::int16_t> samples;
    bool decoded = false;
    if (format.tag == kWaveFormatImaAdpcm) {
        decoded = decodeImaAdpcm(format, chunks.data, chunks.dataSize, samples, error);
    } else if (format.tag == kWaveFormatMsAdpcm) {
        decoded = decodeMsAdpcm(format, chunks.data, chunks.dataSize, samples, error);
    } else {
        error = "no decoder for WAVE format " + std::to_string(format.tag);
        return kWaveUnsupported;
    }
    if (!decoded) return kWaveUnsupported;
    out.bitsPerSample = 16;
    out.bytes.resize(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto value = static_cast<std::uint16_t>(samples[i]);
        // Low byte first on every host, as in a WAVE file: -2 is FFFE in hex and is stored as FE
        // FF.
        out.bytes[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
        out.bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return kWaveOk;
}

}  // namespace sound

/*
 * Turns 8 kHz speech into an AMR-WB stream. amrNbToAmrWb runs the whole chain: decode to a WAVE
 * form, skip its header, double the sample rate, then encode 320-sample frames behind the magic.
 * The resampler keeps the last 16 input samples between calls, and the encoder needs a successful
 * init before encode. Output is appended at the caller's running length, which moves forward with
 * each piece written.
 */
#include "audio/AmrWbEncoder.h"

#include <vo-amrwbenc/enc_if.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "audio/AmrCodec.h"
#include "audio/VoiceFileLog.h"
#include "platform/ByteCopy.h"

namespace sound {
namespace {

constexpr char kAmrWbMagic[] = "#!AMR-WB\n";
// Leaves out the string's terminating zero, which is not part of the stored magic.
constexpr std::size_t kAmrWbMagicSize = sizeof(kAmrWbMagic) - 1;

struct BitRateMode {
    int bitRate, mode;
};
// init looks for an exact match, so 24000 selects mode 8 and a rate between two entries is
// refused.
constexpr BitRateMode kModes[] = {{7000, 0},  {9000, 1},  {12000, 2}, {14000, 3}, {16000, 4},
                                  {18000, 5}, {20000, 6}, {23000, 7}, {24000, 8}};

// Windowed-sinc taps at the half-sample points, Blackman window, normalised to unit gain.
const std::array<float, 2 * Resampler_SILK::kHalfTaps>& halfBandTaps() {
    // Worked out once, on the first call, and shared by all resamplers.
    static const auto taps = [] {
        std::array<float, 2 * Resampler_SILK::kHalfTaps> t{};
        constexpr int n = 2 * Resampler_SILK::kHalfTaps;
        float sum = 0;
        for (int j = 0; j < n; ++j) {
            // The half-sample offset keeps x away from zero: j = 7 gives -0.5 pi and j = 8 gives
            // 0.5 pi, so sin(x) / x never divides by zero.
            const double x = (j - Resampler_SILK::kHalfTaps + 0.5) * M_PI;
            const double w = 0.42 - 0.5 * std::cos(2 * M_PI * (j + 0.5) / n) + 0.08 * std::cos(4 * M_PI * (j + 0.5) / n);
            t[j] = static_cast<float>(std::sin(x) / x * w);
            sum += t[j];
        }
        // With the taps adding up to 1, a constant input comes out at the same level.
        for (float& v : t) v /= sum;
        return t;
    }();
    return taps;
}

// The filter has negative taps, so a loud input can overshoot the 16-bit range; without the clamp
// the value would wrap.
std::int16_t saturate(float v) { return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

}  // namespace

bool Resampler_SILK::init(int inputRate, int outputRate) {
    if (inputRate != 8000 || outputRate != 16000) return false;
    inputRate_ = inputRate;
    outputRate_ = outputRate;
    // A new stream starts from silence, not from the tail of the one before.
    std::fill(std::begin(history_), std::end(history_), 0);
    return true;
}

void Resampler_SILK::clear() {
    inputRate_ = outputRate_ = 0;
    std::fill(std::begin(history_), std::end(history_), 0);
}

// Each input sample gives two outputs: the sample kHalfTaps places back, unchanged, and the
// filtered value halfway to its successor. input[0] therefore appears at output[16], and the last
// 8 inputs wait in the history for the next call. The returned count is truncated: 100 inputs give
// 200.99..., so 200. A resampler that was not set up, or was cleared, returns 0.
int Resampler_SILK::resample(const std::int16_t* input, int inputSamples, std::int16_t* output) {
    if (inputRate_ == 0 || !input || inputSamples <= 0 || !output) return 0;
    const auto& taps = halfBandTaps();
    constexpr int n = 2 * kHalfTaps;
    // The window slides over the history followed by the input; the output lags the input by
    // kHalfTaps samples.
    std::int16_t window[n];
    std::memcpy(window, history_, sizeof(window));
    for (int i = 0; i < inputSamples; ++i) {
        std::memmove(window, window + 1, (n - 1) * sizeof(std::int16_t));
        window[n - 1] = input[i];
        float odd = 0;
        for (int j = 0; j < n; ++j) odd += taps[j] * window[j];
        output[2 * i] = window[kHalfTaps - 1];
        output[2 * i + 1] = saturate(odd);
    }
    // Saved for the next call, so a stream fed in pieces has no seam.
    std::memcpy(history_, window, sizeof(window));
    // outputRate x inputSamples / inputRate, rounded up as the kit reports it.
    return static_cast<int>(static_cast<double>(outputRate_) * inputSamples / inputRate_ + 0.9999989867210388);
}

int XAMRWBEncoder::init(int sampleRate, int frameSamples, int bitRate) {
    sampleRate_ = sampleRate;
    frameSamples_ = frameSamples;
    bitRate_ = bitRate;
    frameBytes_ = 2 * frameSamples;
    if (sampleRate != 16000 || frameSamples != kFrameSamples) return -1;
    const auto found = std::find_if(std::begin(kModes), std::end(kModes), [&](const BitRateMode& m) { return m.bitRate == bitRate; });
    if (found == std::end(kModes)) return -1;
    mode_ = found->mode;
    // Frees the state of an earlier init before a new one replaces the pointer. The checks above
    // return first, so a refused init leaves an open state open.
    close();
    state_ = E_IF_init();
    return state_ ? 0 : -1;
}

void XAMRWBEncoder::close() {
    if (state_) E_IF_exit(state_);
    // Clearing the pointer lets the destructor call close again after an explicit close, and makes
    // encode refuse until the next init.
    state_ = nullptr;
}

int XAMRWBEncoder::encode(const std::int16_t* samples, int sampleCount, std::uint8_t* output, int* outputLength) {
    if (!state_ || !samples || sampleCount != kFrameSamples || !output) return -1;
    const int written = E_IF_encode(state_, mode_, samples, output, 0);
    if (written <= 0) return -1;
    if (outputLength) *outputLength = written;
    return 0;
}

// 32000 bytes, one second, hold 50 frames of 640 bytes: 9 + 50 * 61 = 3059.
std::size_t amrwbCapacity(std::size_t byteLength) {
    return kAmrWbMagicSize + byteLength / (2 * XAMRWBEncoder::kFrameSamples) * XAMRWBEncoder::kMaxFrameBytes;
}

int WriteAmrwbFile(const std::uint8_t* pcm, std::size_t byteLength, std::uint8_t* output, std::size_t capacity,
                   std::size_t* outputLength) {
    // outputLength is read as well as written: it must hold the offset to append at, 0 for an
    // empty output.
    if (!output || !outputLength || capacity < *outputLength + kAmrWbMagicSize) return kAmrWbNoRoom;
    std::unique_ptr<XAMRWBEncoder> encoder(XAMRWBEncoder::create());
    if (encoder->init(16000, XAMRWBEncoder::kFrameSamples, 24000) != 0) return kAmrWbRefused;
    std::memcpy(output + *outputLength, kAmrWbMagic, kAmrWbMagicSize);
    *outputLength += kAmrWbMagicSize;
    constexpr std::size_t kFrameBytes = 2 * XAMRWBEncoder::kFrameSamples;
    std::int16_t frame[XAMRWBEncoder::kFrameSamples];
    std::uint8_t encoded[XAMRWBEncoder::kMaxFrameBytes + 4];
    // Null pcm skips the loop, leaving just the magic and a result of 0.
    for (std::size_t at = 0; pcm && at + kFrameBytes <= byteLength; at += kFrameBytes) {
        std::memcpy(frame, pcm + at, kFrameBytes);  // the input need not be aligned
        int bytes = 0;
        if (encoder->encode(frame, XAMRWBEncoder::kFrameSamples, encoded, &bytes) != 0) return kAmrWbEncodeFailed;
        // The frame was encoded into a local buffer, so its real size is checked before output is
        // touched. On this return outputLength still covers the whole frames already written.
        if (*outputLength + static_cast<std::size_t>(bytes) > capacity) return kAmrWbNoRoom;
        std::memcpy(output + *outputLength, encoded, static_cast<std::size_t>(bytes));
        *outputLength += static_cast<std::size_t>(bytes);
    }
    return 0;
}

int EncodePcmDataToAmrwbData(const std::uint8_t* pcm, std::size_t byteLength, std::uint8_t* output,
                             std::size_t capacity, std::size_t* outputLength) {
    const int result = WriteAmrwbFile(pcm, byteLength, output, capacity, outputLength);
    if (result < 0) {
        AmrLogError("EncodePcmDataToAmrwbData", result);
        return result;
    }
    return 0;
}

std::vector<std::uint8_t> resamplePcmTo16k(const std::uint8_t* pcm, std::size_t byteLength) {
    // An odd byte count rounds up: 5 bytes make 3 samples, and the zero fill supplies the missing
    // last byte.
    const std::size_t samples = (byteLength + 1) / 2;
    if (!pcm || samples == 0) return {};
    std::vector<std::int16_t> input(samples, 0);
    std::memcpy(input.data(), pcm, byteLength);
    std::vector<std::int16_t> output(2 * samples);
    Resampler_SILK resampler;
    if (!resampler.init(8000, 16000)) return {};
    const int count = resampler.resample(input.data(), static_cast<int>(samples), output.data());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 2);
    engine::copyBytes(bytes.data(), output.data(), bytes.size());
    return bytes;
}

std::vector<std::uint8_t> amrNbToAmrWb(const std::vector<std::uint8_t>& amr) {
    std::vector<std::uint8_t> wave;
    // A WAVE form no longer than its header holds no samples to convert.
    if (amr.empty() || amrToWave(amr, wave) < 0 || wave.size() <= kVoiceWaveHeaderBytes) return {};
    // Only the samples after the WAVE header are speech.
    const std::vector<std::uint8_t> wide = resamplePcmTo16k(wave.data() + kVoiceWaveHeaderBytes, wave.size() - kVoiceWaveHeaderBytes);
    if (wide.empty()) return {};
    // One 20 ms input frame becomes 640 bytes at 16 kHz, exactly one output frame, so this
    // capacity fits them all.
    std::vector<std::uint8_t> out(amrwbCapacity(wide.size()));
    std::size_t length = 0;
    if (EncodePcmDataToAmrwbData(wide.data(), wide.size(), out.data(), out.size(), &length) != 0) return {};
    // Cuts the buffer from its upper bound to the bytes written.
    out.resize(length);
    return out;
}

}  // namespace sound

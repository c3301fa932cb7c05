#pragma once
// The recognisers' 16 kHz audio: a 2x resampler for 8 kHz speech and AMR-WB encoding with
// vo-amrwbenc into the "#!AMR-WB\n" storage format.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

class LuResampler {
public:
    virtual ~LuResampler() = default;
    virtual bool init(int inputRate, int outputRate) = 0;
    virtual void clear() = 0;
    // Output samples written; the caller sizes the output (2x the input for 8000 -> 16000).
    virtual int resample(const std::int16_t* input, int inputSamples, std::int16_t* output) = 0;
};

// A half-band polyphase interpolator: every input sample is kept and one windowed-sinc sample
// is put between each pair. Only 8000 -> 16000 is accepted. The filter's history carries over
// between calls, so a stream may be fed in pieces.
class Resampler_SILK final : public LuResampler {
public:
    static constexpr int kHalfTaps = 8;  // taps on each side of the interpolated point

    static Resampler_SILK* create() { return new Resampler_SILK; }
    bool init(int inputRate, int outputRate) override;
    void clear() override;
    int resample(const std::int16_t* input, int inputSamples, std::int16_t* output) override;

private:
    int inputRate_ = 0, outputRate_ = 0;
    std::int16_t history_[2 * kHalfTaps] = {};
};

class IXAudEncoder {
public:
    virtual ~IXAudEncoder() = default;
    virtual int init(int sampleRate, int frameSamples, int bitRate) = 0;
    virtual void close() = 0;
    virtual int encode(const std::int16_t* samples, int sampleCount, std::uint8_t* output, int* outputLength) = 0;
};

class XAMRWBEncoder final : public IXAudEncoder {
public:
    static constexpr int kFrameSamples = 320;
    static constexpr int kMaxFrameBytes = 61;  // mode 8 with its table-of-contents byte

    static XAMRWBEncoder* create() { return new XAMRWBEncoder; }
    ~XAMRWBEncoder() override { close(); }
    // 0, or -1 for anything but 16000 Hz, 320-sample frames and a bit rate of the mode table.
    int init(int sampleRate, int frameSamples, int bitRate) override;
    void close() override;
    // One frame of exactly 320 samples; outputLength gets its byte count.
    int encode(const std::int16_t* samples, int sampleCount, std::uint8_t* output, int* outputLength) override;
    int mode() const { return mode_; }

private:
    int sampleRate_ = 0, frameSamples_ = 0, bitRate_ = 0, frameBytes_ = 0;
    void* state_ = nullptr;
    int mode_ = 8;
};

constexpr int kAmrWbRefused = -1;
constexpr int kAmrWbEncodeFailed = -2;
constexpr int kAmrWbNoRoom = -3;

// The bytes WriteAmrwbFile may write for byteLength bytes of PCM.
std::size_t amrwbCapacity(std::size_t byteLength);
// 16 kHz mono 16-bit PCM into "#!AMR-WB\n" and 24 kbit/s frames; a partial last frame is
// dropped. Encoding stops before a frame that would pass the capacity (kAmrWbNoRoom).
int WriteAmrwbFile(const std::uint8_t* pcm, std::size_t byteLength, std::uint8_t* output, std::size_t capacity,
                   std::size_t* outputLength);
// WriteAmrwbFile, logging a failure.
int EncodePcmDataToAmrwbData(const std::uint8_t* pcm, std::size_t byteLength, std::uint8_t* output,
                             std::size_t capacity, std::size_t* outputLength);

// 8 kHz PCM resampled to 16 kHz (empty when there is none).
std::vector<std::uint8_t> resamplePcmTo16k(const std::uint8_t* pcm, std::size_t byteLength);
// AMR-NB bytes ("#!AMR\n" form) decoded, resampled and encoded as an AMR-WB stream; empty on
// any failure.
std::vector<std::uint8_t> amrNbToAmrWb(const std::vector<std::uint8_t>& amr);

}  // namespace sound

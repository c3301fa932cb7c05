// Encoding a minute of 16 kHz speech as an AMR-WB stream, against the anchor: vo-amrwbenc
// called directly on the same samples, frame by frame into memory.
#include <benchmark/benchmark.h>
#include <vo-amrwbenc/enc_if.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/AmrWbEncoder.h"

namespace {

// 60 seconds of 16000 samples are 960000 samples, or 3000 frames of 320.
constexpr std::size_t kMinuteSamples = 60 * 16000;

// Built on the first call and then shared, so both benchmarks encode identical samples and making
// them is not timed.
const std::vector<std::int16_t>& minuteOfPcm() {
    static const std::vector<std::int16_t> pcm = [] {
        std::vector<std::int16_t> samples(kMinuteSamples);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 16000.0));
        return samples;
    }();
    return pcm;
}

void BM_WriteAmrwbFile(benchmark::State& state) {
    const std::vector<std::int16_t>& pcm = minuteOfPcm();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm.data());
    // The engine's function takes its length in bytes, two per sample, while the anchor counts in
    // samples.
    const std::size_t length = pcm.size() * 2;
    std::vector<std::uint8_t> out(sound::amrwbCapacity(length));
    for (auto _ : state) {
        std::size_t written = 0;
        benchmark::DoNotOptimize(sound::WriteAmrwbFile(bytes, length, out.data(), out.size(), &written));
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_WriteAmrwbFile)->Unit(benchmark::kMillisecond);

void BM_VoAmrwbencAnchor(benchmark::State& state) {
    const std::vector<std::int16_t>& pcm = minuteOfPcm();
    // Room for 3000 frames of 61 bytes, the stored frame size at mode 8, plus the 9 byte file
    // header: 183009 bytes.
    std::vector<unsigned char> out(kMinuteSamples / 320 * 61 + 9);
    for (auto _ : state) {
        // The encoder carries state from frame to frame, so each iteration makes its own and pays
        // for setup and teardown.
        void* encoder = E_IF_init();
        std::memcpy(out.data(), "#!AMR-WB\n", 9);
        std::size_t at = 9;
        // The condition admits whole frames only; at 960000 samples nothing is left over.
        for (std::size_t i = 0; i + 320 <= pcm.size(); i += 320)
            at += static_cast<std::size_t>(E_IF_encode(encoder, 8, pcm.data() + i, out.data() + at, 0));
        E_IF_exit(encoder);
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_VoAmrwbencAnchor)->Unit(benchmark::kMillisecond);

}  // namespace

// Writing a minute of voice as an AMR-NB file, against the anchor: opencore's encoder called
// directly on the same samples, frame by frame into memory.
#include <benchmark/benchmark.h>
#include <opencore-amrnb/interf_enc.h>

#include <cmath>
#include <vector>

#include "audio/VoiceFile.h"
#include "tests/audio/SoundFixtures.h"

namespace {

// 60 seconds of 8000 samples at two bytes each, 960000 bytes in all.
constexpr std::size_t kMinuteBytes = 60 * 16000;

const std::vector<std::uint8_t>& minuteOfPcm() {
    static const std::vector<std::uint8_t> pcm = [] {
        std::vector<std::uint8_t> bytes(kMinuteBytes);
        for (std::size_t i = 0; i < kMinuteBytes / 2; ++i) {
            auto sample = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 8000.0));
            // Low byte first: a sample of -2 is FFFE in hexadecimal and is stored as FE, then FF.
            bytes[2 * i] = static_cast<std::uint8_t>(sample);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8);
        }
        return bytes;
    }();
    return pcm;
}

// The folder lives outside the loop, so the path stays valid for all iterations. The time includes
// the file work of WriteAMRFile, which the in-memory anchor does not have.
void BM_WriteAMRFile(benchmark::State& state) {
    audiotest::TempFolder folder;
    const std::string path = folder.file("minute.amr");
    const std::vector<std::uint8_t>& pcm = minuteOfPcm();
    for (auto _ : state) benchmark::DoNotOptimize(sound::WriteAMRFile(pcm.data(), pcm.size(), path));
}
BENCHMARK(BM_WriteAMRFile)->Unit(benchmark::kMillisecond);

void BM_OpencoreEncoderAnchor(benchmark::State& state) {
    const std::vector<std::uint8_t>& pcm = minuteOfPcm();
    // 320 bytes are one frame of 160 samples, or 20 ms. The 3000 frames take 32 bytes each at
    // MR122, so 96000 bytes hold them; no file header is written here.
    std::vector<unsigned char> out(kMinuteBytes / 320 * 32);
    for (auto _ : state) {
        // A new encoder per iteration, since it keeps state between frames; the 0 turns
        // discontinuous transmission off.
        void* encoder = Encoder_Interface_init(0);
        // Reads the byte pairs as native shorts, which matches their low-byte-first order on a
        // little-endian machine.
        const auto* samples = reinterpret_cast<const short*>(pcm.data());
        std::size_t at = 0;
        for (std::size_t f = 0; f < kMinuteBytes / 320; ++f)
            at += Encoder_Interface_Encode(encoder, MR122, samples + 160 * f, out.data() + at, 0);
        Encoder_Interface_exit(encoder);
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_OpencoreEncoderAnchor)->Unit(benchmark::kMillisecond);

}  // namespace

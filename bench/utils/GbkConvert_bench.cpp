// Extended GBK <-> UTF-8 against iconv's GBK on 10 MiB of mixed text (ASCII, Chinese,
// emoji and symbols). iconv drops what it refuses, as it has no escapes for what GBK lacks.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "utils/EncodingUtf8.h"
#include "utils/GbkConvert.h"

namespace {

constexpr size_t kTextBytes = 10u << 20;

// With extras, 5% of the characters are emoji and symbols (many without a GBK code).
std::string makeMixedUtf8(bool withExtras) {
    std::string out;
    uint32_t state = 12345;
    auto next = [&state] { return (state = state * 214013u + 2531011u) >> 16 & 0x7FFF; };
    unsigned char bytes[6];
    while (out.size() < kTextBytes) {
        const uint32_t pick = next() % 100;
        uint32_t cp;
        if (pick < 50) cp = 0x20 + next() % 0x5F;            // ASCII
        else if (pick < 95 || !withExtras) cp = 0x4E00 + next() % 0x51A6;  // CJK ideographs, all in GBK
        else if (pick < 98) cp = 0x1F600 + next() % 0x50;    // emoji
        else cp = 0x2600 + next() % 0x100;                   // symbols, some without a code
        out.append(reinterpret_cast<char*>(bytes), engine::EncodeUTF8Char(static_cast<int32_t>(cp), bytes));
    }
    return out;
}

const std::string& mixedUtf8() {
    static const std::string text = makeMixedUtf8(true);
    return text;
}

const std::string& mappableUtf8() {
    static const std::string text = makeMixedUtf8(false);
    return text;
}

const std::string& mixedGbk() {
    static const std::string text = engine::ConvertUTF8ToGBK(mixedUtf8());
    return text;
}

// iconv over the whole input, dropping each sequence it refuses (skip answers its length).
void iconvAll(benchmark::State& state, const char* to, const char* from, const std::string& input,
              size_t (*skip)(const char*)) {
    iconv_t cd = iconv_open(to, from);
    std::string out(input.size() * 2 + 16, '\0');
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        while (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) && inLeft > 0) {
            const size_t n = std::min(skip(in), inLeft);
            in += n;
            inLeft -= n;
        }
        benchmark::DoNotOptimize(outPtr);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

size_t skipUtf8(const char* at) {
    const auto lead = static_cast<unsigned char>(*at);
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

size_t skipGbk(const char* at) { return static_cast<unsigned char>(*at) == 0xFF ? 4 : 3; }

void convertToGbk(benchmark::State& state, const std::string& input) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::ConvertUTF8ToGBK(input));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_ConvertUTF8ToGBK(benchmark::State& state) { convertToGbk(state, mixedUtf8()); }
void BM_IconvUTF8ToGBK(benchmark::State& state) { iconvAll(state, "GBK", "UTF-8", mixedUtf8(), skipUtf8); }
// Text without emoji and symbols, which iconv converts in one call.
void BM_ConvertUTF8ToGBKMappable(benchmark::State& state) { convertToGbk(state, mappableUtf8()); }
void BM_IconvUTF8ToGBKMappable(benchmark::State& state) {
    iconvAll(state, "GBK", "UTF-8", mappableUtf8(), skipUtf8);
}

void BM_ConvertGBKToUTF8(benchmark::State& state) {
    const std::string& input = mixedGbk();
    for (auto _ : state) benchmark::DoNotOptimize(engine::ConvertGBKToUTF8(input));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_IconvGBKToUTF8(benchmark::State& state) { iconvAll(state, "UTF-8", "GBK", mixedGbk(), skipGbk); }

BENCHMARK(BM_ConvertUTF8ToGBK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvUTF8ToGBK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertUTF8ToGBKMappable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvUTF8ToGBKMappable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertGBKToUTF8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvGBKToUTF8)->Unit(benchmark::kMillisecond);

}  // namespace

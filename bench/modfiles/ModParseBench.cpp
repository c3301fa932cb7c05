// Parsing about 1 MB of mod text (effect records and embedded pee blocks) and 1 MB of pee text
// (one block of many attributes) against the anchor: the token reader alone walking every token
// of the same bytes.
#include <benchmark/benchmark.h>

#include "modfiles/ModReader.h"
#include "modfiles/PeeReader.h"
#include "tests/modfiles/ModFixtures.h"
#include "utils/TextTokenReader.h"

namespace {

using engine::mod_fixtures::k;
namespace pee = engine::pee_keys;
namespace keys = engine::mod_keys;

constexpr std::size_t kTextBytes = 1 << 20;

std::string modK(const keys::Key& key) { return std::string(" ") + key.token + " "; }

const std::string& modText() {
    static const std::string text = [] {
        std::string effects, blocks;
        int effectCount = 0, blockCount = 0;
        while (effects.size() < kTextBytes / 4) {
            effects += " fx\\a" + std::to_string(effectCount % 50) + ".gfx 1 2 3 1500 10 20 30";
            ++effectCount;
        }
        while (effects.size() + blocks.size() < kTextBytes) {
            blocks += " body" + std::to_string(blockCount++) + " 4" + k(pee::kTexture) + "tex\\skin.png" + k(pee::kWrap) +
                      "1" + k(pee::kSpeed) + "10 5" + k(pee::kLoop) + "2 3";
        }
        return "7 2" + modK(keys::kEffects) + "1" + modK(keys::kModelEffects) + std::to_string(effectCount) + effects +
               modK(keys::kPee) + "8 " + std::to_string(blockCount) + blocks;
    }();
    return text;
}

const std::string& peeText() {
    static const std::string text = [] {
        const std::string attributes[] = {
            k(pee::kTexture) + "tex\\body.png", k(pee::kWrap) + "1", k(pee::kSpeed) + "10 5",
            k(pee::kLoop) + "2 3", k(pee::kRepeat) + "1.5 2.5", k(pee::kOffset) + "0.25 0.5",
            k(pee::kEdge) + "255 0 0 255 0 255 0 255 2.0", k(pee::kMasked) + "glow mask 3 4"};
        std::string body;
        int count = 0;
        while (body.size() < kTextBytes) body += attributes[count++ % 8];
        return "8 body " + std::to_string(count) + body;
    }();
    return text;
}

void tokenize(benchmark::State& state, const std::string& text) {
    char token[engine::CTextTokenReader::kTextTokenMax + 1];
    for (auto _ : state) {
        engine::CTextTokenReader reader;
        reader.SetData(text.data(), int32_t(text.size()), false);
        std::size_t tokens = 0;
        for (token[0] = 0; reader.NextToken(token, sizeof token), token[0]; token[0] = 0) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ParseMod1MB(benchmark::State& state) {
    const std::string& text = modText();
    for (auto _ : state) {
        auto* mod = new engine::CModReader();
        engine::CTextTokenReader reader;
        reader.SetData(text.data(), int32_t(text.size()), false);
        if (!mod->read(reader) || mod->effects.empty() || mod->peeMaterials.empty()) state.SkipWithError("mod lost");
        mod->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseMod1MB)->Unit(benchmark::kMillisecond);

void BM_TokenizeMod1MB(benchmark::State& state) { tokenize(state, modText()); }
BENCHMARK(BM_TokenizeMod1MB)->Unit(benchmark::kMillisecond);

void BM_ParsePee1MB(benchmark::State& state) {
    const std::string& text = peeText();
    for (auto _ : state) {
        auto* reader = new engine::CPeeReader();
        engine::CTextTokenReader tokens;
        tokens.SetData(text.data(), int32_t(text.size()), false);
        if (!reader->parse(tokens, -1) || !reader->edgeEffect) state.SkipWithError("pee lost");
        reader->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParsePee1MB)->Unit(benchmark::kMillisecond);

void BM_TokenizePee1MB(benchmark::State& state) { tokenize(state, peeText()); }
BENCHMARK(BM_TokenizePee1MB)->Unit(benchmark::kMillisecond);

}  // namespace

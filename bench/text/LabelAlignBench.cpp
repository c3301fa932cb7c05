// Laying out a TrueType label of 1,000 letters whose glyphs are all cached (wrapping, alignment
// and the letter quads), against its anchor: per letter one hash lookup of the letter's
// definition and one 96-byte quad write. Needs a display (xvfb-run -a).
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "text/FontAtlas.h"
#include "text/Label.h"
#include "text/TextServices.h"

namespace engine {
namespace {

constexpr int kLetters = 1000;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string thousandLetters() {
    std::string text;
    for (int i = 0; i < kLetters; ++i) text += (i % 12 == 11) ? ' ' : static_cast<char>('a' + i % 26);
    return text;
}

// One window and one label for the whole program.
struct LabelWorld {
    Label* label = nullptr;

    LabelWorld() {
        installTextServices();
        Director* director = bench::startHiddenDirector("label-bench", 640, 480);
        if (!director) return;
        label = Label::createWithTTF(thousandLetters(), kFont, 18, Size(600, 0));
        label->retain();
        label->getContentSize();  // glyphs rendered and uploaded once
        director->mainLoop();
    }
};

LabelWorld& world() {
    static LabelWorld w;
    return w;
}

void BM_AlignTextCachedGlyphs(benchmark::State& state) {
    Label* label = world().label;
    if (!label) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(label->alignText());
    state.SetItemsProcessed(state.iterations() * kLetters);
}
BENCHMARK(BM_AlignTextCachedGlyphs);

// The anchor: the least per letter, a definition found by key and its quad written.
void BM_HashLookupAndQuadWrite(benchmark::State& state) {
    std::unordered_map<FontLetterKey, FontLetterDefinition, FontLetterKeyHash> definitions;
    for (char16_t c = 'a'; c <= 'z'; ++c) {
        FontLetterDefinition d;
        d.width = d.height = 10;
        d.xAdvance = 11;
        definitions[FontLetterKey(c, 18, 0)] = d;
    }
    definitions[FontLetterKey(' ', 18, 0)] = FontLetterDefinition{};
    const std::string text = thousandLetters();
    std::vector<V3F_C4B_T2F_Quad> quads(kLetters);
    for (auto _ : state) {
        float x = 0;
        for (int i = 0; i < kLetters; ++i) {
            const FontLetterDefinition& d = definitions.find(FontLetterKey(static_cast<char16_t>(text[i]), 18, 0))->second;
            V3F_C4B_T2F_Quad& q = quads[static_cast<std::size_t>(i)];
            q.tl = {x, d.height, 0, 255, 255, 255, 255, d.U, d.V};
            q.bl = {x, 0, 0, 255, 255, 255, 255, d.U, d.V + d.height};
            q.tr = {x + d.width, d.height, 0, 255, 255, 255, 255, d.U + d.width, d.V};
            q.br = {x + d.width, 0, 0, 255, 255, 255, 255, d.U + d.width, d.V + d.height};
            x += static_cast<float>(d.xAdvance);
        }
        benchmark::DoNotOptimize(quads.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLetters);
}
BENCHMARK(BM_HashLookupAndQuadWrite);

}  // namespace
}  // namespace engine

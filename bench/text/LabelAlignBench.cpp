// Laying out a TrueType label of 1,000 letters whose glyphs are all cached (wrapping, alignment
// and the letter quads), against its anchor: the same layout written by hand from the same
// letter definitions (one hash lookup per letter, words wrapped at the same width, lines
// centred, one 96-byte quad per letter). Needs a display (xvfb-run -a).
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "text/FontAtlas.h"
#include "text/FontFreeType.h"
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
        label = Label::createWithTTF(thousandLetters(), kFont, 18, Size(600, 0), Label::kHCenter);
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

// The anchor: per letter its definition found once; words measured and wrapped to the width,
// the lines' widths kept, then each letter's quad written with its line's centring offset.
void BM_HandWrittenWrapAlignAndQuads(benchmark::State& state) {
    Label* label = world().label;
    if (!label) {
        state.SkipWithError("no window");
        return;
    }
    FontAtlas* atlas = label->getFontAtlas();
    const std::string bytes = thousandLetters();
    const std::u16string text(bytes.begin(), bytes.end());
    const int size = label->getTTFConfig().fontSize;
    std::unordered_map<FontLetterKey, FontLetterDefinition, FontLetterKeyHash> definitions;
    for (char16_t c : text)
        if (const FontLetterDefinition* d = atlas->findLetterDefinition(c, label->getPageIndex(), size, 0))
            definitions.emplace(FontLetterKey(c, size, 0), *d);
    if (definitions.size() != 27) return state.SkipWithError("the label's letters are not cached");
    const Texture2D* texture = atlas->getTexture(label->getPageIndex());
    const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    constexpr float kWidth = 600;
    // The face's height at the label's size, as the label spaces its lines.
    const float lineHeight = static_cast<float>(atlas->getFreeTypeFont()->getFontMaxHeight());
    struct Placed {
        const FontLetterDefinition* d;
        float x, y;
        int line;
    };
    std::vector<const FontLetterDefinition*> letters(text.size());
    std::vector<Placed> placed;
    std::vector<float> lineWidths;
    std::vector<V3F_C4B_T2F_Quad> quads;
    auto layOut = [&] {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto it = definitions.find(FontLetterKey(text[i], size, 0));
            letters[i] = it == definitions.end() ? nullptr : &it->second;
        }
        placed.clear();
        lineWidths.clear();
        quads.clear();
        float x = 0, y = 0, right = 0;
        int line = 0;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = start + 1;
            if (text[start] != u' ')
                while (end < text.size() && text[end] != u' ') ++end;
            float width = 0;
            for (std::size_t i = start; i < end; ++i)
                if (letters[i]) width += static_cast<float>(letters[i]->xAdvance);
            if (x > 0 && x + width > kWidth && text[start] != u' ') {
                lineWidths.push_back(right);
                ++line, x = 0, right = 0, y -= lineHeight;
            }
            for (std::size_t i = start; i < end; ++i) {
                const FontLetterDefinition* d = letters[i];
                if (!d) continue;
                placed.push_back({d, x + d->offsetX, y - d->offsetY, line});
                x += static_cast<float>(d->xAdvance);
                right = x;
            }
            start = end;
        }
        lineWidths.push_back(right);
        for (float& w : lineWidths) w = (kWidth - w) / 2;
        for (const Placed& p : placed) {
            const FontLetterDefinition& d = *p.d;
            if (d.width <= 0 || d.height <= 0) continue;
            const float left = p.x + lineWidths[std::size_t(p.line)], top = p.y + lineHeight * static_cast<float>(line + 1);
            const float u0 = d.U / tw, u1 = (d.U + d.width) / tw, v0 = d.V / th, v1 = (d.V + d.height) / th;
            V3F_C4B_T2F_Quad& q = quads.emplace_back();
            q.tl = {left, top, 0, 255, 255, 255, 255, u0, v0};
            q.bl = {left, top - d.height, 0, 255, 255, 255, 255, u0, v1};
            q.tr = {left + d.width, top, 0, 255, 255, 255, 255, u1, v0};
            q.br = {left + d.width, top - d.height, 0, 255, 255, 255, 255, u1, v1};
        }
    };
    // Fair only while it writes the label's own quads, byte for byte.
    layOut();
    label->alignText();
    const TextureAtlas* engineQuads = label->getBatchNodes()[std::size_t(label->getPageIndex())]->getTextureAtlas();
    if (std::size_t(engineQuads->getTotalQuads()) != quads.size() ||
        std::memcmp(engineQuads->peekQuads(), quads.data(), quads.size() * sizeof(V3F_C4B_T2F_Quad)) != 0)
        return state.SkipWithError("the hand-written quads differ from the label's");
    for (auto _ : state) {
        layOut();
        benchmark::DoNotOptimize(quads.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLetters);
}
BENCHMARK(BM_HandWrittenWrapAlignAndQuads);

}  // namespace
}  // namespace engine

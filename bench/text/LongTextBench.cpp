// A system-font text of 64 Ki characters drawn into a box that shows a few dozen of them (one
// line, and wrapped), against its anchor: the same image drawn from only the characters that
// show. The difference is what the hidden rest costs. Needs a display (xvfb-run -a).
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "text/SystemFontText.h"
#include "text/TextServices.h"

namespace engine {
namespace {

constexpr int kLongText = 65536;

std::string repeated(const std::string& piece, int characters) {
    std::string text;
    while (static_cast<int>(text.size()) + static_cast<int>(piece.size()) <= characters) text += piece;
    return text;
}

struct Box {
    const char* piece;
    int visibleCharacters;  // enough to fill the box
    bool wrap;
    float width, height;
};

constexpr Box kOneLine{"x", 40, false, 200, 24};
constexpr Box kWrapped{"ab ", 900, true, 200, 80};

bool windowReady() {
    static const bool ready = [] {
        installTextServices();
        return bench::startHiddenDirector("long-text-bench", 64, 48) != nullptr;
    }();
    return ready;
}

void drawInto(benchmark::State& state, const Box& box, int characters) {
    if (!windowReady()) return state.SkipWithError("no window");
    const std::string text = repeated(box.piece, characters);
    FontDefinition definition;
    definition.fontName = "Helvetica";
    definition.fontSize = 20;
    definition.dimensionWidth = box.width;
    definition.dimensionHeight = box.height;
    definition.textFlag1 = box.wrap;
    for (auto _ : state) {
        TextBitmap image;
        if (!gameThreadTextRenderer().render(text, definition, 0x11, image)) return state.SkipWithError("no image");
        benchmark::DoNotOptimize(image.data.get());
    }
}

void BM_LongTextOneLine(benchmark::State& state) { drawInto(state, kOneLine, kLongText); }
void BM_VisiblePartOneLine(benchmark::State& state) { drawInto(state, kOneLine, kOneLine.visibleCharacters); }
void BM_LongTextWrapped(benchmark::State& state) { drawInto(state, kWrapped, kLongText); }
void BM_VisiblePartWrapped(benchmark::State& state) { drawInto(state, kWrapped, kWrapped.visibleCharacters); }
BENCHMARK(BM_LongTextOneLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisiblePartOneLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongTextWrapped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisiblePartWrapped)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

// The information-path parse of a 1,000-frame format-3 sheet (texts into a PlistInfo record)
// against the anchor: rapidxml alone parsing the same bytes in place.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "engine/2d/PlistInfo.h"

namespace {

// Generates a sprite sheet's plist text in memory and times two parsers over it. The text is built
// on first use and then kept, so both benchmarks read identical bytes and report their rate
// against the same size. Neither parser may alter the shared string, which is why the in-place one
// works on a copy.
std::string sheetText(int frames) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n";
    for (int i = 0; i < frames; ++i) {
        // Cells of 32 pixels, 32 to a row: frame 33 lands at (32, 32), and the last, 999, at (224,
        // 992). Its 30-pixel rectangle ends at y = 1022, inside the 1024 declared below.
        const std::string x = std::to_string(i % 32 * 32), y = std::to_string(i / 32 * 32);
        text += "<key>frame_" + std::to_string(i) + ".png</key><dict>"
                "<key>aliases</key><array/>"
                "<key>spriteOffset</key><string>{1,-1}</string>"
                "<key>spriteSize</key><string>{30,30}</string>"
                "<key>spriteSourceSize</key><string>{32,32}</string>"
                "<key>textureRect</key><string>{{" + x + "," + y + "},{30,30}}</string>"
                "<key>textureRotated</key><" + (i % 3 ? "false" : "true") + "/>"
                "<key>vertices</key><string>0 0 30 0 30 30 0 30</string>"
                "<key>verticesUV</key><string>" + x + " " + y + " 30 0 30 30 0 30</string>"
                "<key>triangles</key><string>0 1 2 0 2 3</string>"
                "</dict>\n";
    }
    text += "</dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
            "<key>size</key><string>{1024,1024}</string><key>textureFileName</key><string>sheet.png</string>"
            "</dict></dict></plist>\n";
    return text;
}

const std::string& sheet() {
    static const std::string text = sheetText(1000);
    return text;
}

void BM_PlistInfoParse(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh record per iteration, so no frames carry over; its construction and destruction
        // are part of the time.
        engine::PlistInfo info;
        const bool ok = engine::parsePlistInfoText(sheet(), "/bench/sheet.plist", info);
        // The count has to follow the argument given to sheetText in sheet().
        if (!ok || info.frames.size() != 1000) state.SkipWithError("the sheet did not parse");
        benchmark::DoNotOptimize(info.frames.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sheet().size()));
}
BENCHMARK(BM_PlistInfoParse)->Unit(benchmark::kMicrosecond);

// The anchor: the same bytes copied into a buffer and parsed in place, nothing walked.
void BM_RapidxmlAlone(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<char> buffer(sheet().begin(), sheet().end());
        // The range copy leaves out the string's terminator, and rapidxml reads up to a zero
        // character.
        buffer.push_back(0);
        // The nodes point into buffer, so the document is declared after it and destroyed first.
        rapidxml::xml_document<char> document;
        document.parse<rapidxml::parse_default>(buffer.data());
        benchmark::DoNotOptimize(document.first_node());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sheet().size()));
}
BENCHMARK(BM_RapidxmlAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

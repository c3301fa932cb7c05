// Parsing a 255-emitter gfx file (header, emitter records, keyed lists, actions and tracks)
// against the anchor: the token reader alone walking every token of the same bytes. The
// emitters are of the kinds that only record their asset names, so no texture is loaded; their
// render style is entered once before timing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "effects/EffectRes.h"
#include "effects/EffectShaderCache.h"
#include "effects/EmitterRes.h"
#include "effects/RenderStyle.h"
#include "tests/effects/GfxFixtures.h"
#include "utils/TextTokenReader.h"

namespace {

using namespace Eff3D::gfx_fixtures;

const std::string& folder() {
    static const std::string path = [] {
        const std::string root = (std::filesystem::temp_directory_path() / "zqbench-effects/").string();
        std::filesystem::create_directories(root + "rs");
        std::ofstream(root + "rs/plain") << "2 0 5 2 0 0 0";
        Eff3D::EffectShaderCache::getInstance()->setEffect3DResPath(root.c_str());
        Eff3D::CRenderStyleMgr::getInstance()->GetRenderStyle("plain");
        return root;
    }();
    return path;
}

const std::string& gfx255() {
    static const std::string text = [] {
        const int kinds[] = {Eff3D::CEmitterRes::kOverlay, Eff3D::CEmitterRes::kGfx, Eff3D::CEmitterRes::kSmear};
        std::vector<EmitterRecord> records;
        const std::vector<EmitterRecord> mixed = mixedEmitters();
        for (int i = 0; i < Eff3D::CEffectRes::kMaxEmitters; ++i) {
            EmitterRecord record = mixed[size_t(i) % mixed.size()];
            record.type = kinds[i % 3];
            records.push_back(record);
        }
        return gfxText(7, header7(), records);
    }();
    return text;
}

void BM_ParseGfx255(benchmark::State& state) {
    const std::string& root = folder();
    const std::string& text = gfx255();
    for (auto _ : state) {
        auto* res = new Eff3D::CEffectRes("bench.gfx", false, root);
        engine::CTextTokenReader reader;
        reader.SetData(text.data(), int32_t(text.size()), false);
        benchmark::DoNotOptimize(res->Load(reader, false));
        if (res->m_Emitters.size() != size_t(Eff3D::CEffectRes::kMaxEmitters)) state.SkipWithError("emitters lost");
        res->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseGfx255)->Unit(benchmark::kMicrosecond);

void BM_TokenizeGfx255(benchmark::State& state) {
    const std::string& text = gfx255();
    char token[engine::CTextTokenReader::kTextTokenMax + 1];
    for (auto _ : state) {
        engine::CTextTokenReader reader;
        reader.SetData(text.data(), int32_t(text.size()), false);
        size_t tokens = 0;
        for (token[0] = 0; reader.NextToken(token, sizeof token), token[0]; token[0] = 0) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TokenizeGfx255)->Unit(benchmark::kMicrosecond);

}  // namespace

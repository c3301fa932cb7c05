// A material pass built on a cached key (key, defines and a fresh program state with its
// uniforms on every call, as the mesh twin asks for one) against the anchor: a hash-map lookup
// of the finished key string. Needs a GL context for the programs: run under Xvfb.
#include <string>
#include <unordered_map>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenGLContext.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/MaterialHolderRT.h"
#include "engine/renderer/MaterialProgramAssembly.h"
#include "engine/renderer/MeshEffectSettings.h"
#include "engine/renderer/Texture2DProxy.h"

namespace {

// The skinned, lit, fogged, textured pass of the documented key example.
struct ExamplePass {
    engine::MeshEffectSettings settings;
    engine::MaterialHolderRT holder;
    ExamplePass() {
        settings.lightMask = engine::MeshEffectSettings::packLights(1, 0, 0);
        holder.params.fog = 1;
        engine::Texture2DProxy* white = engine::createWhiteTextureProxy();
        engine::MaterialHolderRT::replace(holder.albedo, white);
        white->release();
    }
    engine::GLProgramState* build() {
        return engine::createMaterialProgramState(engine::kMaterialPositionNormalTexture, true, false, false, &settings,
                                                  &holder, false);
    }
};

constexpr int kDrainEvery = 64;

void BM_CachedMaterialProgramState(benchmark::State& state) {
    bench::ensureHiddenGLContext();
    ExamplePass pass;
    if (!pass.build()) {
        state.SkipWithError("the example pass does not build");
        return;
    }
    auto* pool = engine::PoolManager::getInstance()->getRenderPool();
    int built = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pass.build());
        if (++built % kDrainEvery == 0) pool->clearRenderPool();
    }
    pool->clearRenderPool();
}
BENCHMARK(BM_CachedMaterialProgramState);

void BM_AnchorKeyLookup(benchmark::State& state) {
    bench::ensureHiddenGLContext();
    ExamplePass pass;
    const std::string key = engine::makeMaterialProgramKey(engine::kMaterialPositionNormalTexture, true, false, false,
                                                           &pass.settings, &pass.holder, false)
                                .key;
    std::unordered_map<std::string, engine::GLProgram*> programs;
    for (const char* other : {"Shader3DPositionTexture", "Shader3DPosition", "Shader3DOutline"}) programs[other] = nullptr;
    programs[key] = reinterpret_cast<engine::GLProgram*>(&programs);
    for (auto _ : state) benchmark::DoNotOptimize(programs.find(key));
}
BENCHMARK(BM_AnchorKeyLookup);

}  // namespace

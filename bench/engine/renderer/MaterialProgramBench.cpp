// A material pass built on a cached key (key, defines and a fresh program state with its
// uniforms on every call, as the mesh twin asks for one) against the anchor: a prototype state
// kept under the finished key, found, cloned and given the pass's uniforms by location (the
// sampler by its name, the state's only handle for one). Needs a GL context: run under Xvfb.
#include <string>
#include <unordered_map>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenGLContext.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/GLProgram.h"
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

void BM_AnchorPrototypeClone(benchmark::State& state) {
    bench::ensureHiddenGLContext();
    ExamplePass pass;
    engine::GLProgramState* built = pass.build();
    if (!built) {
        state.SkipWithError("the example pass does not build");
        return;
    }
    const std::string key = engine::makeMaterialProgramKey(engine::kMaterialPositionNormalTexture, true, false, false,
                                                           &pass.settings, &pass.holder, false)
                                .key;
    engine::GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram(key);
    engine::GLProgramState* prototype = engine::GLProgramState::create(program);
    prototype->retain();
    std::unordered_map<std::string, engine::GLProgramState*> prototypes;
    for (const char* other : {"Shader3DPositionTexture", "Shader3DPosition", "Shader3DOutline"}) prototypes[other] = nullptr;
    prototypes[key] = prototype;
    const GLint colourLocation = program->getUniformLocation("u_albedoColor");
    const engine::Rgba8& c = pass.holder.params.albedoColor;
    auto* pool = engine::PoolManager::getInstance()->getRenderPool();
    int made = 0;
    for (auto _ : state) {
        engine::GLProgramState* copy = prototypes.find(key)->second->clone();
        copy->setMaterialHolder(&pass.holder);
        copy->setUniformTexture("u_albedoTex", pass.holder.albedo);
        copy->setUniformVec4(colourLocation, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
        benchmark::DoNotOptimize(copy);
        if (++made % kDrainEvery == 0) pool->clearRenderPool();
    }
    pool->clearRenderPool();
    prototype->release();
}
BENCHMARK(BM_AnchorPrototypeClone);

}  // namespace

// The scene's collection of its lights' changes, run once a render before anything is drawn:
// eight lights, none changed (a steady frame), against the anchor: the same walk over the same
// lights written by hand, without the marks of lights that joined or left and the check of the
// light limits.
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/2d/Scene.h"
#include "engine/3d/Light3D.h"

namespace {

constexpr int kLights = 8;

struct SceneLights {
    engine::Scene* scene = engine::Scene::create();
    std::vector<engine::SceneLight*> lights;

    SceneLights() {
        scene->retain();
        for (int i = 0; i < kLights; ++i) {
            engine::BaseLight* light = engine::BaseLight::create(i % 2 ? engine::LightType::Point
                                                                       : engine::LightType::Directional);
            light->retain();
            light->setLightFlag(1u << i);
            scene->addLight(light);
            lights.push_back(light);
        }
        scene->collectChangedLights();  // takes the changes of their making
    }
    ~SceneLights() {
        for (engine::SceneLight* light : lights) static_cast<engine::BaseLight*>(light)->release();
        scene->release();
    }
};

void BM_SceneCollectChangedLights(benchmark::State& state) {
    SceneLights world;
    for (auto _ : state) {
        world.scene->collectChangedLights();
        benchmark::DoNotOptimize(world.scene->getChangedLightMask());
    }
}
BENCHMARK(BM_SceneCollectChangedLights);

void BM_HandWrittenCollectChangedLights(benchmark::State& state) {
    SceneLights world;
    std::uint32_t changed = 0;
    for (auto _ : state) {
        for (engine::SceneLight* light : world.lights)
            if (light->isLightEnabled() && light->takeLightChanged()) changed |= light->getLightFlag();
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_HandWrittenCollectChangedLights);

}  // namespace

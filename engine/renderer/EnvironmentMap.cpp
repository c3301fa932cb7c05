/*
 * Forwards environment-map builds to a function pointer installed at run time; until one is
 * installed, a build request logs an error and returns false.
 */
#include "engine/renderer/EnvironmentMap.h"

#include <atomic>

#include "engine/base/Log.h"

namespace engine {

namespace {
std::atomic<EnvironmentMapGenerator> g_generator{nullptr};
}  // namespace

void setEnvironmentMapGenerator(EnvironmentMapGenerator generator) { g_generator = generator; }

bool generateEnvironmentMap(Texture2DProxy* destination, Texture2DProxy* source, int size, int& levels,
                            Texture2DProxy* quadTexture, bool panorama, bool rgba, bool roughness) {
    // Read once, so the null test and the call see the same pointer even if another is installed
    // in between.
    EnvironmentMapGenerator generator = g_generator;
    if (!generator) {
        logError("no environment-map generator is installed");
        return false;
    }
    return generator(destination, source, size, levels, quadTexture, panorama, rgba, roughness);
}

}  // namespace engine

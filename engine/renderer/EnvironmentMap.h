#pragma once
// The dual-paraboloid environment-map generator, reached from textures below the layer that
// renders it (the frame-buffer texture installs it at start-up). Render thread only.
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

// Builds `levels` levels of the destination from a cube texture or a panorama; levels receives
// the number built; false when nothing could be built.
using EnvironmentMapGenerator = bool (*)(Texture2DProxy* destination, Texture2DProxy* source, int size,
                                         int& levels, Texture2DProxy* quadTexture, bool panorama, bool rgba,
                                         bool roughness);

void setEnvironmentMapGenerator(EnvironmentMapGenerator generator);
// False, with one line, while no generator is installed.
bool generateEnvironmentMap(Texture2DProxy* destination, Texture2DProxy* source, int size, int& levels,
                            Texture2DProxy* quadTexture, bool panorama, bool rgba, bool roughness);

}  // namespace engine

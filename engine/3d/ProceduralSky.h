#pragma once
// The procedural sky's panorama: an equirectangular picture (width W, height W / 2, row 0 the
// zenith) painted from two sky colours, two ground colours and a sun with its halo. Pure CPU
// work; the sky box uploads the bytes and turns them into its radiance map.
#include <cstdint>
#include <vector>

#include "engine/kit/Colors.h"

namespace engine {

struct ProceduralSkyParams {
    Color4B skyTop{123, 174, 240, 255};
    Color4B skyHorizon{142, 209, 232, 255};
    Color4B groundBottom{64, 79, 94, 255};
    Color4B groundHorizon{123, 200, 242, 255};
    float skyExponent = 0.25f;
    float groundExponent = 0.01f;
    Color4B sun{255, 255, 255, 255};
    float sunElevation = 35.0f;  // degrees
    float sunAzimuth = 0.0f;     // degrees
    float sunSize = 1.0f;        // degrees
    float haloSize = 100.0f;     // degrees
    float haloExponent = 0.05f;
};

struct SkyColour {
    float r = 0, g = 0, b = 0, a = 0;
};

// The blend curve of the gradients: t clamped to [0, 1], eased by k (see the definition).
float skyShape(float t, float k);
// x composited over y.
SkyColour skyOver(const SkyColour& x, const SkyColour& y);
// RGBA bytes of the panorama; false (nothing written) for widths below 4, whose angle steps
// would divide by zero.
bool paintProceduralSky(int width, const ProceduralSkyParams& params, std::vector<std::uint8_t>& rgba);

}  // namespace engine

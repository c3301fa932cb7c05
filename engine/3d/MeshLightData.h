#pragma once
// The light arrays of one mesh, one copy on each side. Program states bind the render side's
// arrays by pointer and count, so the arrays are kept at the configured maxima (at least) and
// are never reallocated by a smaller update.
#include <cstdint>
#include <vector>

#include "engine/kit/Math.h"

namespace engine {

struct LightCounts {
    unsigned directional = 0, point = 0, spot = 0, ambient = 0;
    static LightCounts unpack(std::uint32_t packed) {
        return {packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, packed >> 24};
    }
    std::uint32_t pack() const {
        return (directional & 0xFF) | (point & 0xFF) << 8 | (spot & 0xFF) << 16 | (ambient & 0xFF) << 24;
    }
};

struct MeshLightData {
    // Grows each kind with a non-zero count to at least that count and the configured maximum,
    // zero-filled (inner cone cosines 1); the ambient colour becomes white.
    void resize(unsigned directional, unsigned point, unsigned spot);

    Vec3 ambient{1, 1, 1};
    std::vector<Vec3> dirColor, dirDirection;
    std::vector<Vec3> pointColor, pointPosition;
    std::vector<float> pointRangeInverse;
    std::vector<Vec3> spotColor, spotPosition, spotDirection;
    std::vector<float> spotInnerCos, spotOuterCos, spotRangeInverse;
};

}  // namespace engine

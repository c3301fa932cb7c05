#pragma once
// Oriented box: centre, three unit axes, the axes scaled by their half extents, and the half
// extents. Zero at construction.
#include "engine/kit/Math.h"

namespace engine {

struct OBB {
    Vec3 center;
    Vec3 xAxis, yAxis, zAxis;
    Vec3 extentX, extentY, extentZ;
    Vec3 extents;
    bool operator==(const OBB&) const = default;
};

}  // namespace engine

#pragma once
// One particle of a 3D particle-script system: what emitters set, affectors change and renderers
// read. An emitted emitter or system rides on its particle through `entity`.
#include <cstdint>

#include "engine/kit/Math.h"

namespace engine {

struct PUParticle3D {
    Vec3 position;
    Vec3 direction;
    Vec3 initialDirection;
    Quaternion orientation;
    Vec4 color{1, 1, 1, 1};
    float width = 50, height = 50, depth = 50;
    // Texture rectangle (lower-left, upper-right) and the atlas cell the renderer picks.
    Vec2 lbUV{0, 0};
    Vec2 rtUV{1, 1};
    std::uint16_t textureCoordsCurrent = 0;
    float zRotation = 0;  // radians
    float timeToLive = 10;
    float totalTimeToLive = 10;
    std::uint32_t eventFlags = 0;
    void* entity = nullptr;  // not owned

    // Back to the state an emitter starts from, keeping the entity it carries.
    void resetForEmission();
};

}  // namespace engine

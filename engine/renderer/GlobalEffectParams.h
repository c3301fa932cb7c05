#pragma once
// The render thread's copy of the scene-wide fog and depth-of-field parameters. The game thread
// keeps its own fields and sends their values in posted tasks; only render tasks write this
// copy, and each change bumps its version so readers know to upload again.
#include <cstdint>

namespace engine {

class DirtyRefRT;

struct FogParams {
    float colour[3] = {0, 0, 0};
    int equation = 0;  // 0 linear, 1 exponential, 2 squared exponential
    float start = 1000.0f;
    float end = 4000.0f;
    float density = 0.03f;
};

struct DofParams {
    float farBegin = 500.0f, farRange = 300.0f, farRadius = 0.1f;
    float nearBegin = 300.0f, nearRange = 100.0f, nearRadius = 0.2f;
};

struct GlobalEffectParamsRT {
    FogParams fog;
    DofParams dof;
    std::uint32_t fogVersion = 0;
    // Dirty for the frame after a fog change; null until the first change arrives.
    DirtyRefRT* fogDirty = nullptr;
    std::uint32_t dofVersion = 0;
};

// Render thread only.
GlobalEffectParamsRT& globalEffectParamsRT();

}  // namespace engine

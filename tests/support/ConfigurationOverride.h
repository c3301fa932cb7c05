#pragma once
// Tests that need the fallback paths on Mesa (no GL 3, no NPOT, no compressed formats ...) read
// the driver's real answers, change what they need and probe the configuration again with them.
#include <string>
#include <vector>

namespace engine::testing {

struct ProbeAnswers {
    std::string vendor, renderer, version, extensions;
    int maxTextureSize = 0, maxCombinedTextureUnits = 0, maxTextureImageUnits = 0;
    std::vector<int> compressedFormats;
    bool instancing = false;
    int desktopColorDepth = 32;
    int maxVaryingComponents = 0;
};

// The driver's answers, read on the render thread (on the calling thread when none runs).
ProbeAnswers readDriverAnswers();
// Configuration::gatherGPUInfo with these answers.
void probeConfigurationWith(const ProbeAnswers& answers);

}  // namespace engine::testing

#pragma once
// The director's frame statistics as three label atlases on the built-in character image
// (texture key "/cc_fps_images").
#include <array>
#include <memory>
#include <string>

#include "engine/base/DirectorStats.h"

namespace engine {

std::unique_ptr<DirectorStatsLabels> makeAtlasStatsLabels(const std::array<std::string, 3>& texts);

// Gives the director its statistics labels.
void installStatsLabels();

}  // namespace engine

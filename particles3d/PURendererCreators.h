#pragma once
// The renderer kinds a particle script can name, each made from its "renderer <type>" object:
// "Billboard" with its billboard properties, "Entity" (a model per particle), "Box", "Sphere",
// and the chain renderers "RibbonTrail" and "Beam" with theirs. Game thread.
#include <map>
#include <string>

#include "particles3d/PURendererTranslator.h"

namespace engine {

std::map<std::string, PURendererCreator> DefaultPURendererCreators();

}  // namespace engine

#pragma once
// The particle animations of sets: type 2 a quad particle system, type 3 one that follows the
// set as a brother node; both loaded from the block's first argument.
#include <string>
#include <vector>

#include "animsetnode/BlendData.h"

namespace engine {
class Node;
}

namespace engine::extension {

// Null while the sets' no-particles limit is on (the animation becomes a plain node).
Node* createParticleAnim(bool brother, const std::string& path, const std::vector<std::string>& sheets,
                         const BlendData& blend, bool async);

}  // namespace engine::extension

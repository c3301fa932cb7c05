#pragma once
// The steps of a node's visit before it draws, for Spine nodes that order their own drawing:
// the flags from the parent, clip culling, the camera test; on success the node's model-view
// matrix is pushed and endOwnVisit pops it.
#include <cstdint>

#include "engine/2d/Node.h"

namespace spine {

struct OwnVisit {
    std::uint32_t flags = 0;
    bool visibleByCamera = false;
};

bool beginOwnVisit(engine::Node& node, const engine::Mat4& parentTransform, std::uint32_t parentFlags, OwnVisit* visit);
void endOwnVisit();

}  // namespace spine

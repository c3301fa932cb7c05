#pragma once
// The scene-graph order the event dispatcher asks for: the running scene's nodes in drawing
// order (children below zero, the node, the others; each list in its sorted order), then
// ordered by global Z, stable, so among equal global Z the later-drawn node hears first.
#include "engine/window/InputDispatcher.h"

namespace engine {

class SceneEventOrder : public SceneGraphOrder {
public:
    void collectDrawOrder(std::vector<DirectorNode*>& nodes) override;
};

// Installs the order in the director's dispatcher (once).
void installSceneEventOrder();

}  // namespace engine

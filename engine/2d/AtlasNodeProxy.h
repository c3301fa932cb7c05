#pragma once
// The atlas node's render-thread twin: the atlas twin whose quad copy it draws and its own
// quad command, filled from record 21. Render thread only.
#include <cstdint>

#include "engine/2d/NodeProxy.h"
#include "engine/renderer/QuadCommand.h"

namespace engine {

class AtlasNode;
class TextureAtlasProxy;

class AtlasNodeProxy : public NodeProxy {
public:
    ~AtlasNodeProxy() override;
    void setAtlas(TextureAtlasProxy* atlas);
    void addDrawCommand(const std::uint8_t* record);

    // Cleared on the render thread when the node lets the twin go.
    AtlasNode* node = nullptr;

private:
    TextureAtlasProxy* atlas_ = nullptr;
    QuadCommand command_;
};

std::uint32_t RCMD_AtlasNodeDraw_impl(const std::uint8_t* record);
void ensureAtlasNodeCommandHandler();

}  // namespace engine

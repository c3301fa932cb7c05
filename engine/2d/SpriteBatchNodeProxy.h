#pragma once
// The batch node's render-thread twin: the program it draws with and its own batch command,
// filled from record 18. Render thread only.
#include <cstdint>

#include "engine/2d/NodeProxy.h"
#include "engine/renderer/BatchCommand.h"

namespace engine {

class SpriteBatchNode;

class SpriteBatchNodeProxy : public NodeProxy {
public:
    void addDrawCommand(const std::uint8_t* record);
    const BatchCommand& command() const { return command_; }

    // Cleared on the render thread when the node lets the twin go.
    SpriteBatchNode* node = nullptr;

private:
    BatchCommand command_;
};

std::uint32_t RCMD_SpriteBatchDraw_impl(const std::uint8_t* record);
void ensureSpriteBatchCommandHandler();

}  // namespace engine

#pragma once
// The label batch node's render-thread twin: one atlas twin (with a reference) and one
// persistent batch command per page, registered by posted tasks before any record of that
// page. Render thread only.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/2d/NodeProxy.h"
#include "engine/renderer/BatchCommand.h"

namespace engine {

class LabelBatchNode;
class TextureAtlasProxy;

class LabelBatchNodeProxy : public NodeProxy {
public:
    ~LabelBatchNodeProxy() override;
    void addPage(int page, TextureAtlasProxy* atlas);
    void addDrawCommand(const std::uint8_t* record);
    // The persistent command of a page (null for an unknown page).
    const BatchCommand* pageCommand(int page) const;

    // Cleared on the render thread when the node lets the twin go.
    LabelBatchNode* owner = nullptr;

private:
    std::unordered_map<int, TextureAtlasProxy*> atlases_;
    std::unordered_map<int, std::unique_ptr<BatchCommand>> commands_;
    bool unknownPageLogged_ = false;
};

std::uint32_t RCMD_LabelBatchNodeDraw_impl(const std::uint8_t* record);
// Game thread: installs the handler of record 72 once.
void ensureLabelBatchCommandHandler();

}  // namespace engine

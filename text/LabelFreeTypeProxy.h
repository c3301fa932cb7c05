#pragma once
// The FreeType label's render-thread twin: the quads the label last shipped and the one quad
// command that draws all three layers (shadow, stroke, text) from the glyph texture. Render
// thread only; the label reaches it through posted tasks and record 150.
#include <cstdint>
#include <vector>

#include "engine/2d/NodeProxy.h"
#include "engine/base/DataBlockPayload.h"
#include "engine/renderer/QuadCommand.h"

namespace engine {

class LabelFreeType;
class ZQCommandBuffer;

class LabelFreeTypeProxy : public NodeProxy {
public:
    void init();
    // Takes the quads of the ticket from the swapped buffer; false (the old quads stay) when
    // they are not there.
    bool updateQuads(const ZQCommandBuffer& rendered, const DataBlockTicket& ticket, int count);
    int quadCount() const { return static_cast<int>(quads_.size()); }
    const std::vector<V3F_C4B_T2F_Quad>& quads() const { return quads_; }
    void addDrawCommand(const std::uint8_t* record);

    // Cleared on the render thread when the label lets the twin go; only compared with null.
    LabelFreeType* owner = nullptr;

private:
    std::vector<V3F_C4B_T2F_Quad> quads_;
    QuadCommand command_;
};

std::uint32_t RCMD_LabelFreeTypeDraw_impl(const std::uint8_t* record);

}  // namespace engine

#pragma once
// The draw node's render-thread twin: its triangle, line and point vertices in growing arrays
// mirrored into GL buffers, drawn by up to three custom commands per draw record. Render
// thread only; the node reaches it through posted tasks and record 44.
#include <cstdint>
#include <vector>

#include "engine/2d/DrawNodeRecords.h"
#include "engine/2d/DrawVertexBuffer.h"
#include "engine/2d/NodeProxy.h"
#include "engine/base/DirectorMath.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class DrawNode;

class DrawNodeProxy : public NodeProxy {
public:
    enum Kind { kTriangles = 0, kLines = 1, kPoints = 2 };

    using Buffer = DrawVertexBuffer<DrawNodeVertex>;

    ~DrawNodeProxy() override;

    bool init();
    void append(Kind kind, const DrawNodeVertex* vertices, int count);
    void clearBuffers();
    // Retains once per non-empty buffer: the temporary commands of a render-texture pass each
    // give one back at the frame's end.
    void retainForTemporaryCommands();
    void addDrawCommands(const std::uint8_t* record);

    const Buffer& buffer(Kind kind) const { return buffers_[kind]; }

    // Cleared on the render thread when the node lets the twin go; only compared with null.
    DrawNode* node = nullptr;

private:
    struct DrawState {
        dmath::Mat4 transform;
        std::uint32_t flags;
        GLenum src, dst;
        std::uint8_t color[4];
        float lineWidth;
    };
    void draw(Kind kind, const DrawState& state);

    Buffer buffers_[3];
    CustomCommand commands_[3];
};

// Render thread: the handler of record 44.
std::uint32_t RCMD_DrawNodeDraw_impl(const std::uint8_t* record);

}  // namespace engine

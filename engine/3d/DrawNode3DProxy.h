#pragma once
// The 3D draw node's render-thread twin: its line and triangle vertices in growing arrays
// mirrored into GL buffers, filled from the data blocks of the frame's command buffer once
// their check word matches, and drawn by up to two custom commands per draw record with the
// depth and blend switches the record asks for. Render thread only.
#include <cstdint>
#include <vector>

#include "engine/2d/DrawVertexBuffer.h"
#include "engine/2d/NodeProxy.h"
#include "engine/3d/DrawNode3DRecords.h"
#include "engine/base/DataBlockPayload.h"
#include "engine/base/DirectorMath.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class DrawNode3D;

class DrawNode3DProxy : public NodeProxy {
public:
    enum Kind { kLines = 0, kTriangles = 1 };

    using Buffer = DrawVertexBuffer<DrawNode3DVertex>;

    ~DrawNode3DProxy() override;

    bool init();
    // Appends the vertices of the data block whose payload starts at the offset of the rendered
    // buffer, when its check word still matches; otherwise logs and appends nothing.
    void appendVerified(Kind kind, std::uint32_t offset, std::uint32_t check);
    void clearBuffers();
    // Once per non-empty buffer: each temporary command of a render-texture pass gives one back.
    void retainForTemporaryCommands();
    void addDrawCommands(const std::uint8_t* record);
    // The depth-test, depth-write and blend bytes of a draw record.
    void takeRecordStates(const std::uint8_t* record);

    struct DrawState {
        dmath::Mat4 transform;
        GLenum src, dst;
        std::uint8_t color[4];
    };
    // Draws one buffer with the twin's switches, restoring the previous ones after it.
    void drawBuffer(Kind kind, const DrawState& state);

    const Buffer& buffer(Kind kind) const { return buffers_[kind]; }
    float getLineWidth() const { return lineWidth_; }

    // Cleared on the render thread when the node lets the twin go; only compared with null.
    DrawNode3D* node = nullptr;

private:

    Buffer buffers_[2];
    CustomCommand commands_[2];
    float lineWidth_ = 0;
    bool depthTest_ = true, depthWrite_ = false, blend_ = false;
};

// Render thread: the handler of record 62.
std::uint32_t RCMD_DrawNode3DDraw_impl(const std::uint8_t* record);

}  // namespace engine

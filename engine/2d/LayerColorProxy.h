#pragma once
// The render-thread twin of a colour layer: four coloured vertices in a small buffer of its
// own, drawn as a triangle strip by its custom command. The layer changes it only through
// posted tasks and draws it through record 26. Render thread only.
#include <cstdint>

#include "engine/2d/NodeProxy.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class LayerColor;

struct LayerVertex {
    float x = 0, y = 0;
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};
static_assert(sizeof(LayerVertex) == 12);

class LayerColorProxy : public NodeProxy {
public:
    ~LayerColorProxy() override;

    // (Re)makes the buffer with positions from the size and zeroed colours.
    bool initWithColor(float width, float height);
    void setSize(float width, float height);
    void setColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    // Gradient end colours (channels 0..1) spread over the strip by the four factors.
    void setGradient(float c, float ux, float uy, const float start[4], const float end[4]);
    void onDraw(GLenum blendSource, GLenum blendDestination, const dmath::Mat4& modelView);

    const LayerVertex& vertex(int index) const { return vertices_[index]; }
    CustomCommand& command() { return command_; }
    // Back link, cleared on the render thread when the layer lets the twin go; never followed.
    LayerColor* layerColor = nullptr;

private:
    void deleteBuffers();

    // Strip order: (0, 0), (w, 0), (0, h), (w, h).
    LayerVertex vertices_[4];
    CustomCommand command_;
    bool verticesDirty_ = false;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
};

// Record 26, layer colour draw (flag byte 0).
struct LayerColorDrawRecord {
    static constexpr std::uint16_t kId = 26;
    static constexpr std::uint32_t kProxy = 4;        // LayerColorProxy*
    static constexpr std::uint32_t kCanvas = 12;      // RenderCommandSink* or null
    static constexpr std::uint32_t kGlobalZ = 20;     // float
    static constexpr std::uint32_t kOrderKey = 24;    // uint32_t
    static constexpr std::uint32_t kBlendSrc = 28;    // uint32_t
    static constexpr std::uint32_t kBlendDst = 32;    // uint32_t
    static constexpr std::uint32_t kTransform = 36;   // 16 floats
    static constexpr std::uint32_t kFlags = 100;      // uint32_t
    static constexpr std::uint32_t kRenderTarget = 104;  // uint8_t
    static constexpr std::uint32_t kSize = 108;
};
static_assert(LayerColorDrawRecord::kCanvas == LayerColorDrawRecord::kProxy + sizeof(void*));
static_assert(LayerColorDrawRecord::kFlags == LayerColorDrawRecord::kTransform + 64);

std::uint32_t RCMD_LayerColorDraw_impl(const std::uint8_t* record);

}  // namespace engine

#pragma once
// The render-thread twin of a canvas: the drawables linked to the canvas hand it their commands
// instead of the render queue, and the canvas's own custom command processes them, in the order
// collected, where the canvas stands in the frame. It registers with the queues at its first
// command of a render, whose clean-up sets it clean and so empties the collection.
#include <cstdint>
#include <vector>

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/DirtyRefRT.h"
#include "engine/renderer/RenderQueues.h"

namespace engine {

class CanvasProxy : public DirtyRefRT, public RenderCommandSink {
public:
    CanvasProxy();
    ~CanvasProxy() override = default;

    void setDirty(bool dirty) override;
    void addCommand(RenderCommand* command) override;
    // Record 136: queues the canvas's own command (placed by its depth key when 3D).
    void draw(float globalZ, std::uint32_t depth, std::uint32_t flags);
    void drawCommands();

    std::size_t getCommandCount() const { return commands_.size(); }
    const CustomCommand& getCommand() const { return command_; }

private:
    CustomCommand command_;
    std::vector<RenderCommand*> commands_;
};

// Record 136, canvas draw (flag byte 1), a run-time id installed by a registration record.
struct CanvasDrawRecord {
    static constexpr std::uint16_t kId = 136;
    static constexpr std::uint32_t kProxy = 4;       // CanvasProxy*
    static constexpr std::uint32_t kGlobalZ = 12;    // float
    static constexpr std::uint32_t kOrderKey = 16;   // uint32_t, the full draw-order key
    static constexpr std::uint32_t kFlags = 20;      // uint32_t visit flags
    static constexpr std::uint32_t kSize = 24;
};
static_assert(CanvasDrawRecord::kProxy + sizeof(void*) == CanvasDrawRecord::kGlobalZ);

std::uint32_t RCMD_CanvasDraw_impl(const std::uint8_t* record);

}  // namespace engine

#pragma once
// The 3D particle render commands: their handler entries and record 137, which empties the
// particle-script caches (compiled scripts and materials) on the game thread once the render
// thread has run the frame's earlier records.
#include <cstdint>

namespace engine {

class ZQCommandBuffer;

namespace pu_record {
constexpr std::uint16_t kCachePurge = 137;
constexpr std::uint32_t kCachePurgeSize = 4;
}  // namespace pu_record

// Render thread: stores the 3D particle handlers in the handler table.
void RegisterPURenderCommands();
// Game thread: has RegisterPURenderCommands run on the render thread, now or when it starts.
void installPURenderCommands();
// Game thread: writes record 137; nothing when the buffer has no room.
void writePUCachePurge(ZQCommandBuffer& buffer);
// Render thread: the handler of 137.
std::uint32_t RCMD_PUCachePurge_impl(const std::uint8_t* record);

}  // namespace engine

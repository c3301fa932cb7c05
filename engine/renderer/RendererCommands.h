#pragma once
// Records the renderer executes: the clears and GL state records of the engine core (ids 6,
// 10, 11, 12, 202) and the renderer's own frame records (13 to 16, 37, 38, 76 to 78, 102).
#include <cstdint>

namespace engine {

namespace renderer_command {
constexpr std::uint16_t kRender = 13;
constexpr std::uint16_t kClean = 14;
constexpr std::uint16_t kBeginFrame = 15;
constexpr std::uint16_t kReportStats = 16;
constexpr std::uint16_t kSuspendScissor = 37;
constexpr std::uint16_t kResumeScissor = 38;
constexpr std::uint16_t kNoOpA = 76;
constexpr std::uint16_t kNoOp8 = 77;
constexpr std::uint16_t kNoOpB = 78;
constexpr std::uint16_t kSetBlendKeepDstAlpha = 102;
}  // namespace renderer_command

// id 13: argument byte = with post-processing; byte 4 = current group only.
struct RenderRecord {
    static constexpr std::uint32_t kCurrentGroupOnly = 4;  // uint8_t
    static constexpr std::uint32_t kSize = 8;
};

// ids 37 and 38: bytes 4-7 the global Z of the command that suspends or resumes the scissor
// and stencil tests.
struct ScissorSwitchRecord {
    static constexpr std::uint32_t kGlobalZ = 4;  // float
    static constexpr std::uint32_t kSize = 8;
};

// Installed through addCommandHandlerInstaller by Renderer::install.
void installRendererCommandHandlers();

}  // namespace engine

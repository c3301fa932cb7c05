#pragma once
// Layouts of the frame-buffer records on 64 bits: 7 apply, 8 clear, 9 restore.
#include <cstdint>

namespace engine {

namespace frame_buffer_command {
constexpr std::uint16_t kApply = 7;
constexpr std::uint16_t kClear = 8;
constexpr std::uint16_t kRestore = 9;
}  // namespace frame_buffer_command

// ids 7 and 9.
struct FrameBufferRecord {
    static constexpr std::uint32_t kProxy = 4;  // FrameBufferProxy*
    static constexpr std::uint32_t kSize = 12;
};

struct FrameBufferClearRecord {
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kApplyFirst = 12;    // uint8_t
    static constexpr std::uint32_t kClearDepth = 13;    // uint8_t
    static constexpr std::uint32_t kClearStencil = 14;  // uint8_t
    static constexpr std::uint32_t kSize = 16;
};
static_assert(FrameBufferClearRecord::kApplyFirst == FrameBufferClearRecord::kProxy + sizeof(void*));

}  // namespace engine

#pragma once
// Layouts of the render-texture records on 64 bits (a pointer takes 8 bytes): 32 begin, 33 end,
// 34 clear, 35 clear depth, 36 save, 101 capture. Each record gets its own commands on the render
// thread, so two records of one kind in a frame keep their own arguments.
#include <cstdint>

namespace engine {

namespace render_texture_command {
constexpr std::uint16_t kBegin = 32;
constexpr std::uint16_t kEnd = 33;
constexpr std::uint16_t kClear = 34;
constexpr std::uint16_t kClearDepth = 35;
constexpr std::uint16_t kSaveToFile = 36;
constexpr std::uint16_t kCapture = 101;
}  // namespace render_texture_command

struct RenderTextureBeginRecord {
    static constexpr std::uint32_t kProxy = 4;        // RenderTextureProxy*
    static constexpr std::uint32_t kGlobalZ = 12;     // float
    static constexpr std::uint32_t kProjection = 16;  // 16 floats
    static constexpr std::uint32_t kModelView = 80;   // 16 floats
    static constexpr std::uint32_t kFullRect = 144;   // x, y, width, height (floats)
    static constexpr std::uint32_t kGroupFirst = 160; // uint8_t
    static constexpr std::uint32_t kKeepMatrix = 161; // uint8_t
    static constexpr std::uint32_t kGroup = 162;      // uint8_t
    static constexpr std::uint32_t kSize = 164;
};
static_assert(RenderTextureBeginRecord::kGlobalZ == RenderTextureBeginRecord::kProxy + sizeof(void*));

struct RenderTextureEndRecord {
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kRenderNow = 12;  // uint8_t
    static constexpr std::uint32_t kSize = 16;
};

struct RenderTextureClearRecord {
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kFlags = 12;    // uint32_t GL buffer bits
    static constexpr std::uint32_t kColour = 16;   // 4 floats
    static constexpr std::uint32_t kDepth = 32;    // float
    static constexpr std::uint32_t kStencil = 36;  // int32_t
    static constexpr std::uint32_t kSize = 40;
};

struct RenderTextureClearDepthRecord {
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kDepth = 12;  // float
    static constexpr std::uint32_t kSize = 16;
};

struct RenderTextureSaveRecord {
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kGlobalZ = 12;
    static constexpr std::uint32_t kPath = 16;  // 260 bytes, NUL-terminated
    static constexpr std::uint32_t kPathBytes = 260;
    static constexpr std::uint32_t kQuality = 276;          // uint8_t
    static constexpr std::uint32_t kIsRGBA = 277;           // uint8_t
    static constexpr std::uint32_t kReversePremultiply = 278;  // uint8_t
    static constexpr std::uint32_t kFormat = 279;           // uint8_t image format code
    static constexpr std::uint32_t kSize = 280;
};
static_assert(RenderTextureSaveRecord::kPath + RenderTextureSaveRecord::kPathBytes == RenderTextureSaveRecord::kQuality);

// The quick read-back (mode 0) also carries the size of the caller's buffer.
struct RenderTextureCaptureRecord {
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kGlobalZ = 12;
    static constexpr std::uint32_t kMode = 16;        // int32_t
    static constexpr std::uint32_t kFlip = 20;        // uint8_t
    static constexpr std::uint32_t kUserData = 24;    // void*
    static constexpr std::uint32_t kCallback = 32;    // RenderTextureCaptureCallback
    static constexpr std::uint32_t kBufferSize = 40;  // uint64_t
    static constexpr std::uint32_t kSize = 48;
};
static_assert(RenderTextureCaptureRecord::kCallback == RenderTextureCaptureRecord::kUserData + sizeof(void*));

}  // namespace engine

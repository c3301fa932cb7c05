#pragma once
// Layouts of the camera records 1 to 5 on 64 bits (a pointer takes 8 bytes), and the
// render-thread camera state their handlers keep.
#include <cstdint>

#include "engine/base/DirectorMath.h"

namespace engine {

namespace camera_command {
constexpr std::uint16_t kPassBegin = 1;
constexpr std::uint16_t kPassEnd = 2;
constexpr std::uint16_t kApplyViewport = 3;
constexpr std::uint16_t kRestoreViewport = 4;
constexpr std::uint16_t kCameraState = 5;
}  // namespace camera_command

// id 1, written by the director: the projection top, the frame delta, the depth-only flag.
struct CameraPassBeginRecord {
    static constexpr std::uint32_t kProjection = 4;  // 16 floats
    static constexpr std::uint32_t kDeltaTime = 68;  // float
    static constexpr std::uint32_t kDepthOnly = 72;  // uint8_t
    static constexpr std::uint32_t kSize = 76;
};

// id 2, written by the director: the projection top after the pop.
struct CameraPassEndRecord {
    static constexpr std::uint32_t kProjection = 4;
    static constexpr std::uint32_t kSize = 68;
};
static_assert(CameraPassEndRecord::kProjection + 64 == CameraPassEndRecord::kSize);

// id 3: the twin and the viewport in pixels.
struct CameraApplyViewportRecord {
    static constexpr std::uint32_t kProxy = 4;   // CameraProxy*
    static constexpr std::uint32_t kLeft = 12;   // floats: left, bottom, width, height
    static constexpr std::uint32_t kSize = 28;
};
static_assert(CameraApplyViewportRecord::kLeft == CameraApplyViewportRecord::kProxy + sizeof(void*));
static_assert(CameraApplyViewportRecord::kLeft + 16 == CameraApplyViewportRecord::kSize);

// id 4: the twin whose saved viewport comes back.
struct CameraRestoreViewportRecord {
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kSize = 12;
};
static_assert(CameraRestoreViewportRecord::kProxy + sizeof(void*) == CameraRestoreViewportRecord::kSize);

// id 5, written by the director from the camera's 144 bytes.
struct CameraStateRecord {
    static constexpr std::uint32_t kView = 4;        // 16 floats
    static constexpr std::uint32_t kWorld = 68;      // 16 floats
    static constexpr std::uint32_t kNearPlane = 132; // float
    static constexpr std::uint32_t kFlag = 136;      // uint16_t, 0 without a visiting camera
    static constexpr std::uint32_t kType = 138;      // uint16_t
    static constexpr std::uint32_t kSize = 144;
};

// The render thread's view of the current pass (render thread only).
struct RenderCameraState {
    std::uint16_t cameraFlag = 0;
    std::uint16_t cameraType = 2;
    float nearPlane = 0.01f;
    float deltaTime = 0;
    bool depthOnlyPass = false;
    dmath::Mat4 view;
    dmath::Mat4 world;
};
RenderCameraState& renderCameraState();

// Render thread: installs the handlers of ids 1 to 5 (added by addSceneGraphCommandHandlers).
void installCameraCommandHandlers();

}  // namespace engine

// Render-thread handlers of the camera records 1 to 5.
#include <cstring>

#include "engine/2d/Camera.h"
#include "engine/2d/CameraRecords.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/Renderer.h"

namespace engine {

// One instance, built on the first call, carries values from record to record: the pass end relies
// on the depth-only flag stored by the pass begin.
RenderCameraState& renderCameraState() {
    static RenderCameraState state;
    return state;
}

namespace {

dmath::Mat4 readMatrix(const std::uint8_t* record, std::uint32_t offset) {
    dmath::Mat4 m;
    std::memcpy(m.m.data(), record + offset, 64);
    return m;
}

std::uint32_t cameraBegin(const std::uint8_t* record) {
    RenderCameraState& state = renderCameraState();
    Renderer::getInstance()->setProjectionMatrix(readMatrix(record, CameraPassBeginRecord::kProjection));
    state.deltaTime = readCommandField<float>(record, CameraPassBeginRecord::kDeltaTime);
    state.depthOnlyPass = record[CameraPassBeginRecord::kDepthOnly] != 0;
    // A depth-only pass turns colour writes off where depth textures are supported, and elsewhere
    // leaves them on. The polygon offset pushes stored depths slightly farther away.
    if (state.depthOnlyPass) {
        if (Configuration::getInstance()->supportsDepthTexture()) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
    }
    return CameraPassBeginRecord::kSize;
}

std::uint32_t cameraEnd(const std::uint8_t* record) {
    RenderCameraState& state = renderCameraState();
    // Undoes exactly what the pass begin switched, so the flag must be tested before it is reset
    // below.
    if (state.depthOnlyPass) {
        if (Configuration::getInstance()->supportsDepthTexture()) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    Renderer::getInstance()->setProjectionMatrix(readMatrix(record, CameraPassEndRecord::kProjection));
    state.depthOnlyPass = false;
    state.cameraFlag = 0;
    return CameraPassEndRecord::kSize;
}

std::uint32_t cameraApplyViewport(const std::uint8_t* record) {
    Renderer* renderer = Renderer::getInstance();
    auto* proxy = readCommandField<CameraProxy*>(record, CameraApplyViewportRecord::kProxy);
    const ViewportRect current = renderer->getViewport();
    // The viewport is saved before it is replaced. With 800 x 600 current, applying 512 x 512
    // stores 800 x 600 for the restore record. Each proxy has one slot, so a second apply before
    // the restore overwrites the first saved value.
    if (proxy) {
        proxy->savedViewport[0] = current.x, proxy->savedViewport[1] = current.y;
        proxy->savedViewport[2] = current.width, proxy->savedViewport[3] = current.height;
    }
    float v[4];
    std::memcpy(v, record + CameraApplyViewportRecord::kLeft, sizeof v);
    // Fractions of a pixel are cut off: 341.5 becomes 341.
    renderer->setViewport(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                          static_cast<int>(v[3]));
    return CameraApplyViewportRecord::kSize;
}

std::uint32_t cameraRestoreViewport(const std::uint8_t* record) {
    auto* proxy = readCommandField<CameraProxy*>(record, CameraRestoreViewportRecord::kProxy);
    // Without a proxy there is nothing saved and the viewport stays as it is; the record's size is
    // returned either way.
    if (proxy) {
        const int* v = proxy->savedViewport;
        Renderer::getInstance()->setViewport(v[0], v[1], v[2], v[3]);
    }
    return CameraRestoreViewportRecord::kSize;
}

std::uint32_t cameraState(const std::uint8_t* record) {
    RenderCameraState& state = renderCameraState();
    Renderer* renderer = Renderer::getInstance();
    state.cameraFlag = readCommandField<std::uint16_t>(record, CameraStateRecord::kFlag);
    // A zero flag means no visiting camera: the matrices in the record are not read, and identity
    // and the default values stand in for them.
    if (state.cameraFlag) {
        state.view = readMatrix(record, CameraStateRecord::kView);
        state.world = readMatrix(record, CameraStateRecord::kWorld);
        state.nearPlane = readCommandField<float>(record, CameraStateRecord::kNearPlane);
        state.cameraType = readCommandField<std::uint16_t>(record, CameraStateRecord::kType);
    } else {
        state.view = state.world = dmath::Mat4::identity();
        state.nearPlane = 0.01f;
        state.cameraType = 2;
    }
    // Both branches reach this, so the matrices of an earlier camera do not linger in the
    // renderer.
    renderer->setCameraViewMatrix(state.view);
    renderer->setCameraWorldMatrix(state.world);
    return CameraStateRecord::kSize;
}

}  // namespace

void installCameraCommandHandlers() {
    installCommandHandler(camera_command::kPassBegin, cameraBegin);
    installCommandHandler(camera_command::kPassEnd, cameraEnd);
    installCommandHandler(camera_command::kApplyViewport, cameraApplyViewport);
    installCommandHandler(camera_command::kRestoreViewport, cameraRestoreViewport);
    installCommandHandler(camera_command::kCameraState, cameraState);
}

}  // namespace engine

/*
 * Hands out an autoreleased depth brush which, when a camera with its clear switch on draws its
 * background, writes its depth into a clear record in the director's command buffer.
 */
#include "engine/2d/CameraBackgroundBrush.h"

#include "engine/2d/Camera.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"

namespace engine {

CameraBackgroundBrush* CameraBackgroundBrush::createDepthBrush(float depth) {
    auto* brush = new CameraBackgroundDepthBrush(depth);
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    // The caller owns no reference; whoever keeps the brush must retain it, as setBackgroundBrush
    // does.
    brush->autorelease();
    return brush;
}

void CameraBackgroundDepthBrush::drawBackground(Camera* camera) {
    if (!camera || !camera->isClearDepthBeforeRender()) return;
    std::uint8_t* record = beginCommandRecord(*Director::getInstance()->getCommandBuffer(), CamClearBackgroundRecord::kSize,
                                              core_command::kCamClearBackground, 0);
    if (!record) return;
    writeCommandField(record, CamClearBackgroundRecord::kDepth, depth_);
}

}  // namespace engine

// The scene graph's command handlers, added to the render thread's table at start-up.
#include "engine/2d/CameraRecords.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteProxy.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"

namespace engine {

namespace {

std::uint32_t bloomMaskStep(const std::uint8_t*) { return kHeaderOnlyRecordSize; }

// Scenes write record 58 in every pass; until the post-processing chain installs its handler
// the step does nothing (a record without a handler would drop the rest of the frame).
void installBloomMaskPlaceholder() {
    if (!findCommandHandler(kBloomMaskCommand)) installCommandHandler(kBloomMaskCommand, bloomMaskStep);
}

}  // namespace

void addSceneGraphCommandHandlers() {
    static bool added = false;
    if (added) return;
    added = true;
    addCommandHandlerInstaller(installCameraCommandHandlers);
    addCommandHandlerInstaller(installSpriteCommandHandlers);
    addCommandHandlerInstaller(installBloomMaskPlaceholder);
}

}  // namespace engine

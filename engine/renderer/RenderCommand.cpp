/*
 * Settles which queue flags a command carries; overlay implies 3D, and a changed stencil flag
 * marks the material id as outdated.
 */
#include "engine/renderer/RenderCommand.h"

namespace engine {

void RenderCommand::init(float globalZ, const dmath::Mat4&, std::uint32_t flags) {
    globalZ_ = globalZ;
    if (flags & kFlagOverlay) {
        is3D_ = true;
        overlay_ = true;
    } else if (flags & kFlag3D) {
        is3D_ = true;
    } else {
        is3D_ = false;
        // A depth key left from earlier 3D use would mean nothing in 2D.
        depth_ = 0;
    }
}

void RenderCommand::setStencilBufferFlag(std::uint8_t flag) {
    if (stencilFlag_ == flag) return;
    stencilFlag_ = flag;
    materialIdDirty_ = true;
}

}  // namespace engine

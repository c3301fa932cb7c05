/*
 * Swaps and finally releases the retained frame buffer; a null pointer is skipped in the
 * destructor.
 */
#include "engine/renderer/ShadowTextureProxy.h"

#include "engine/renderer/FrameBuffer.h"

namespace engine {

ShadowTextureProxy::~ShadowTextureProxy() {
    if (frameBuffer_) frameBuffer_->release();
}

void ShadowTextureProxy::setFrameBuffer(FrameBufferProxy* frameBuffer) { assignRetained(frameBuffer_, frameBuffer); }

}  // namespace engine

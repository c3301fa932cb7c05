#pragma once
// What each frame buffer holds since its last whole colour clear, as the render queues' flushes
// tell it: the clear's colour and the viewports drawn over since. A pass that draws over what lies
// under its viewport asks whether only the clear lies there. Drawing outside a flush (other than
// frame-buffer blits) is not seen. Render thread.
#include "engine/renderer/Renderer.h"

namespace engine::target_contents {

struct Place {
    unsigned frameBuffer = 0;
    ViewportRect viewport;
};
// The bound frame buffer and the viewport.
Place current();

// The bound frame buffer was cleared whole to the colour (where no scissor or colour mask held
// the clear back).
void noteCleared(const float colour[4]);
// The place was drawn over.
void noteDrawn(const Place& place);
// Nothing is known of what the frame buffer holds any more: all of it was written, or it was
// deleted (its name may come back for another).
void forget(unsigned frameBuffer);

// True, with the clear's colour, when nothing was drawn over the viewport of the bound frame
// buffer since it was last cleared whole.
bool clearUnderViewport(float colour[4]);

}  // namespace engine::target_contents

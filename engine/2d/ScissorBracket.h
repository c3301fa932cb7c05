#pragma once
// The scissor clip around a drawn subtree: saves the renderer's scissor test and box, clips to
// a rectangle in points (mapped into the active render target or onto the window), and puts
// both back afterwards. Render thread only.
#include "engine/kit/Math.h"
#include "engine/renderer/Renderer.h"

namespace engine {

class ScissorBracket {
public:
    void begin(const Rect& rect);
    void end();

private:
    ViewportRect savedBox_;
    bool savedEnabled_ = false;
};

}  // namespace engine

#pragma once
// A camera whose viewport is given in design points: stored in frame pixels (times the view's
// scale, retina and zoom factors) and applied as it is.
#include "engine/2d/Camera.h"

namespace engine {

class ViewportCamera : public Camera {
public:
    // Starts on the current default viewport, the default projection and depth 0.
    static ViewportCamera* create();
    void setViewport(const Viewport& designPoints) override;
    void applyViewport() override;
};

}  // namespace engine

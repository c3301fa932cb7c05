/*
 * Converts a viewport from design points to frame pixels when it is set, so applying it needs no
 * further scaling.
 */
#include "engine/2d/ViewportCamera.h"

#include "engine/base/Director.h"
#include "engine/window/GLView.h"

namespace engine {

ViewportCamera* ViewportCamera::create() {
    return makeNode<ViewportCamera>([](ViewportCamera* camera) {
        // The default viewport goes through the base setter because the override would scale it.
        camera->Camera::setViewport(getDefaultViewport());
        camera->initDefault();
        camera->setDepth(0);
        return true;
    });
}

void ViewportCamera::setViewport(const Viewport& v) {
    const auto* view = dynamic_cast<const GLView*>(Director::getInstance()->getOpenGLView());
    // Scale 1.5, retina 2 and zoom 0.5 turn a width of 100 into 150.
    const float common = view ? static_cast<float>(view->getRetinaFactor()) * view->getFrameZoomFactor() : 1.0f;
    const float sx = (view ? view->getScaleX() : 1.0f) * common;
    const float sy = (view ? view->getScaleY() : 1.0f) * common;
    Camera::setViewport({v.left * sx, v.bottom * sy, v.width * sx, v.height * sy});
}

void ViewportCamera::applyViewport() { writeViewportRecord(getViewport()); }

}  // namespace engine

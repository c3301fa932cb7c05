/*
 * Saves the renderer's scissor state, sets a clip box converted from points to pixels, and
 * restores the old state. One object holds one saved state, so each begin() needs its end() before
 * the next begin() on it.
 */
#include "engine/2d/ScissorBracket.h"

#include "engine/base/Director.h"
#include "engine/window/GLView.h"

namespace engine {

void ScissorBracket::begin(const Rect& rect) {
    Renderer* renderer = Renderer::getInstance();
    savedEnabled_ = renderer->isScissorTestEnabled();
    if (!savedEnabled_) renderer->setScissorTest(true);
    savedBox_ = renderer->getScissorRect();
    const RenderTargetScissorMapping& map = renderer->renderTargetScissorMapping();
    if (map.active) {
        // The target's origin comes off before scaling: x 110 with originX 10 and scaleX 2 gives
        // 200. The casts drop fractions.
        renderer->setScissor(static_cast<int>((rect.origin.x - map.originX) * map.scaleX),
                             static_cast<int>((rect.origin.y - map.originY) * map.scaleY),
                             static_cast<int>(rect.size.width * map.scaleX),
                             static_cast<int>(rect.size.height * map.scaleY));
        return;
    }
    // The GL view's mapping of points to window pixels.
    auto* view = dynamic_cast<GLView*>(Director::getInstance()->getOpenGLView());
    const float scaleX = view ? view->getScaleX() : 1.0f, scaleY = view ? view->getScaleY() : 1.0f;
    const float left = view ? view->getViewPortRect().x : 0.0f, bottom = view ? view->getViewPortRect().y : 0.0f;
    // Here the viewport offset is added after scaling: x 100 with scaleX 1.5 and left 20 gives
    // 170.
    renderer->setScissor(static_cast<int>(rect.origin.x * scaleX + left), static_cast<int>(rect.origin.y * scaleY + bottom),
                         static_cast<int>(rect.size.width * scaleX), static_cast<int>(rect.size.height * scaleY));
}

void ScissorBracket::end() {
    Renderer* renderer = Renderer::getInstance();
    if (!savedEnabled_ && renderer->isScissorTestEnabled()) renderer->setScissorTest(false);
    // The saved box is already in the renderer's units, so it goes back unmapped.
    renderer->setScissor(savedBox_.x, savedBox_.y, savedBox_.width, savedBox_.height);
}

}  // namespace engine

#pragma once
// Benchmarks of running scenes: the director drawing into a hidden window through its render
// thread, as the program runs. Run under Xvfb.
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "engine/window/GLViewImpl.h"

namespace bench {

// The running director, or null when no window can be made.
inline engine::Director* startHiddenDirector(const char* title, float width, float height) {
    using namespace engine;
    addSceneGraphCommandHandlers();
    Renderer::getInstance();
    installRenderQueues();
    Director* director = Director::getInstance();
    Renderer::install();
    GLViewImpl::setCreateHidden(true);
    GLViewImpl* view = GLViewImpl::createWithRect(title, {0, 0, width, height});
    if (!view) return nullptr;
    view->retain();
    director->setOpenGLView(view);
    director->setNotSwapBuffer(true);
    director->startAnimation();
    return director;
}

}  // namespace bench

#include "tests/support/GLTestFixture.h"

#include <cstdlib>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/Renderer.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/InputDispatcher.h"

// Last: the X11 headers define short macro names.
#include <X11/Xlib.h>

namespace engine::testing {

void holdDisplayConnection() {
    // Xvfb starts over when its last client goes; a window made while it does finds no display.
    // One connection held for the program keeps it up between one test's window and the next.
    static Display* const held = XOpenDisplay(nullptr);
    // Closed at exit, after every test's window, so the leak check finds the connection gone.
    static const bool closedAtExit = held && std::atexit([] { XCloseDisplay(held); }) == 0;
    static_cast<void>(closedAtExit);
}

void GLTestFixture::SetUp() {
    holdDisplayConnection();
    // Every entry forwards to the GL of this test's context, whatever an earlier test set.
    glApi() = defaultGLApi();
    // A director an earlier windowless test made (the script tests share one) holds what that
    // test recorded for a render thread it never had, such as its purges' records: this
    // window's first frame would run them, and one refused drops the whole frame.
    const bool madeEarlier = Director::hasInstance();
    director_ = Director::getInstance();
    if (madeEarlier && !director_->getOpenGLView()) director_->getCommandBuffer()->reset();
    // As the program's start-up does: the process's event dispatcher made for an earlier
    // director serves this one too (its after-draw events, its listeners' purge).
    director_->setEventDispatcher(EventDispatcher::getInstance());
    Renderer::install();
    GLViewImpl::setCreateHidden(true);
    view_ = GLViewImpl::createWithRect("gl-test", {0, 0, kWidth, kHeight});
    ASSERT_NE(view_, nullptr) << "no GL window (is a display or xvfb-run there?)";
    view_->retain();
    director_->setOpenGLView(view_);
    ASSERT_TRUE(director_->hasRenderThread());
    // A presented back buffer is undefined: tests read what the frame drew before the swap.
    director_->setNotSwapBuffer(true);
    director_->startAnimation();
}

void GLTestFixture::TearDown() {
    if (!director_) return;
    // Ended as the program ends it: the director's full purge empties every cache that holds
    // this context's GL objects, the render thread gives the context up and the view ends;
    // destroying the director joins the render thread.
    if (view_) {
        director_->end();
        director_->mainLoop();
    }
    Director::destroyInstance();
    if (view_) view_->release();
    view_ = nullptr;
    director_ = nullptr;
    // The window, its context and GLFW end here, not in a later test's frame: the pool's
    // reference from the view's creation goes, and the released view leaves the delete queue.
    PoolManager::getInstance()->getCurrentPool()->clear();
    getDeleteQueue().purge();
}

void GLTestFixture::runFrame() { director_->mainLoop(); }

void GLTestFixture::runFrameAndWait() {
    runFrame();
    ThreadTaskManager::getInstance()->flushRenderThread();
}

std::vector<std::uint8_t> GLTestFixture::readPixels(int x, int y, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    manager->postRenderFlushTask([&] {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    });
    manager->flushRenderThread();
    return pixels;
}

Pixel GLTestFixture::readPixel(int x, int y) {
    const std::vector<std::uint8_t> bytes = readPixels(x, y, 1, 1);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

}  // namespace engine::testing

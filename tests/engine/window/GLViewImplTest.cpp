// The GLFW window on Mesa: creation with its frame size, the graphics start-up errors it
// records, closing, full screen, the size hints and the switch that ignores window resizes.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/DirectorApplication.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/InputCallbacks.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"

// Last: the X11 headers define short macro names.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xutil.h>

namespace engine {
namespace {

using testing::inFreshProcess;

// Each test ends what it made, as a program does: the views the pool still holds (the window
// system goes with the last) and the director with the errors it recorded.
class GLViewImplWindow : public ::testing::Test {
protected:
    void SetUp() override { testing::holdDisplayConnection(); }
    void TearDown() override {
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        getDeleteQueue().purge();
    }
};

TEST_F(GLViewImplWindow, CreatesAHiddenWindowOfTheRequestedSize) {
    GLViewImpl::setCreateHidden(true);
    GLViewImpl* view = GLViewImpl::createWithRect("window-test", {0, 0, 320, 200});
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(view->getFrameSize(), (dmath::Size{320, 200}));
    EXPECT_EQ(view->getRequestedDesignSize(), (dmath::Size{320, 200}));
    EXPECT_EQ(Director::getInstance()->getGraphicsErrorLevel(), 0);
    EXPECT_FALSE(view->windowShouldClose());
    view->retain();
    view->end();
    EXPECT_TRUE(view->windowShouldClose());
    view->release();
}

// Mesa reads its version override once, at the process's first context.
TEST_F(GLViewImplWindow, AnOldGLVersionIsRecordedAsLevelTwoAndGivesNoView) {
    inFreshProcess([] {
        setenv("MESA_GL_VERSION_OVERRIDE", "1.4", 1);
        GLViewImpl::setCreateHidden(true);
        GLViewImpl* view = GLViewImpl::createWithRect("window-test", {0, 0, 64, 64});
        EXPECT_EQ(view, nullptr);
        Director* director = Director::getInstance();
        EXPECT_EQ(director->getGraphicsErrorLevel(), 2);
        EXPECT_NE(director->getGraphicsErrorText().find("OpenGL 1.5 or higher is required (your version is 1.4"),
                  std::string::npos);
    });
}

TEST_F(GLViewImplWindow, WhileAStartupErrorIsRecordedTheWindowNeverAsksToClose) {
    Director::getInstance()->setGraphicsError(1, "no window");
    GLViewImpl* view = GLViewImpl::create();
    EXPECT_FALSE(view->windowShouldClose());
    Director::getInstance()->setGraphicsError(0, "");
    EXPECT_TRUE(view->windowShouldClose());  // a view without a window has nothing to show
}

struct IconifyRecorder : DirectorApplication {
    std::vector<bool> iconified;
    void onFrame(float) override {}
    void reinitialize() override {}
    void releaseModules() override {}
    void setAnimationInterval(float) override {}
    void onWindowIconified(bool value) override { iconified.push_back(value); }
};

TEST_F(GLViewImplWindow, MinimisingAndRestoringReachTheDirectorAndTheApplication) {
    IconifyRecorder application;
    Director* director = Director::getInstance();
    director->setApplication(&application);
    GLViewImpl::setCreateHidden(true);
    GLViewImpl* view = GLViewImpl::createWithRect("window-test", {0, 0, 64, 64});
    ASSERT_NE(view, nullptr);
    view->onGLFWWindowIconifyCallback(view->getWindow(), 1);
    EXPECT_TRUE(director->isInBackground());
    EXPECT_EQ(director->getCrashInfo()["IsInBackGround"], "True");
    view->onGLFWWindowIconifyCallback(view->getWindow(), 0);
    EXPECT_FALSE(director->isInBackground());
    EXPECT_EQ(application.iconified, (std::vector<bool>{true, false}));
    director->setApplication(nullptr);
}

// Full screen takes the primary monitor's mode (Xvfb's screen); a second call changes nothing.
TEST_F(GLViewImplWindow, FullScreenTakesThePrimaryMonitorsModeOnce) {
    GLViewImpl::setCreateHidden(true);
    GLViewImpl* view = GLViewImpl::createWithRect("window-test", {0, 0, 320, 200});
    ASSERT_NE(view, nullptr);
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    ASSERT_NE(primary, nullptr);
    const GLFWvidmode* mode = glfwGetVideoMode(primary);
    installInputCallbacks(view);  // as the program does: window resizes reach the view
    view->setFullscreen();
    EXPECT_EQ(glfwGetWindowMonitor(view->getWindow()), primary);
    const dmath::Size full{static_cast<float>(mode->width), static_cast<float>(mode->height)};
    EXPECT_TRUE(engine::testing::stepUntil([] { glfwPollEvents(); }, [&] { return view->getFrameSize() == full; },
                                           std::chrono::seconds(20)))
        << view->getFrameSize().width << "x" << view->getFrameSize().height;
    view->setFullscreen();
    EXPECT_EQ(glfwGetWindowMonitor(view->getWindow()), primary);
    EXPECT_EQ(view->getFrameSize(), full);
    view->retain();
    view->end();
    view->release();
}

// With no window manager under Xvfb nothing enforces the aspect ratio and the size limits; what
// the window carries are the size hints a window manager would follow.
TEST_F(GLViewImplWindow, AspectRatioAndSizeLimitsBecomeTheResizableWindowsSizeHints) {
    GLViewImpl::setCreateHidden(true);
    GLViewImpl* view = GLViewImpl::createWithRect("window-test", {0, 0, 320, 180}, 1.0f, true);
    ASSERT_NE(view, nullptr);
    view->setAspectRatio(16, 9);
    view->setWindowSizeLimits(160, 90, 1280, 720);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(glfwGetX11Display(), glfwGetX11Window(view->getWindow()), &hints, &supplied), 0);
    EXPECT_TRUE(hints.flags & PAspect);
    EXPECT_EQ((std::vector<int>{hints.min_aspect.x, hints.min_aspect.y, hints.max_aspect.x, hints.max_aspect.y}),
              (std::vector<int>{16, 9, 16, 9}));
    ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ((std::vector<int>{hints.min_width, hints.min_height, hints.max_width, hints.max_height}),
              (std::vector<int>{160, 90, 1280, 720}));
    view->retain();
    view->end();
    view->release();
}

// The window's resize reaches the frame size unless the view was told to ignore it.
TEST_F(GLViewImplWindow, ResizesChangeTheFrameSizeUnlessTheViewIgnoresThem) {
    GLViewImpl::setCreateHidden(true);
    GLViewImpl* view = GLViewImpl::createWithRect("window-test", {0, 0, 320, 200}, 1.0f, true);
    ASSERT_NE(view, nullptr);
    onWindowSizeCallback(view->getWindow(), 400, 300);
    EXPECT_EQ(view->getFrameSize(), (dmath::Size{400, 300}));
    view->setNotUpdateChangedFrameSize(true);
    onWindowSizeCallback(view->getWindow(), 640, 480);
    EXPECT_EQ(view->getFrameSize(), (dmath::Size{400, 300}));
    view->setNotUpdateChangedFrameSize(false);
    onWindowSizeCallback(view->getWindow(), 640, 480);
    EXPECT_EQ(view->getFrameSize(), (dmath::Size{640, 480}));
    view->retain();
    view->end();
    view->release();
}

}  // namespace
}  // namespace engine

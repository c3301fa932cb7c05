// The GLFW window on Mesa: creation with its frame size, the graphics start-up errors it
// records, and closing.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/base/DirectorApplication.h"
#include "engine/window/GLViewImpl.h"

namespace engine {
namespace {

TEST(GLViewImplWindow, CreatesAHiddenWindowOfTheRequestedSize) {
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

TEST(GLViewImplWindow, AnOldGLVersionIsRecordedAsLevelTwoAndGivesNoView) {
    setenv("MESA_GL_VERSION_OVERRIDE", "1.4", 1);
    GLViewImpl::setCreateHidden(true);
    GLViewImpl* view = GLViewImpl::createWithRect("window-test", {0, 0, 64, 64});
    EXPECT_EQ(view, nullptr);
    Director* director = Director::getInstance();
    EXPECT_EQ(director->getGraphicsErrorLevel(), 2);
    EXPECT_NE(director->getGraphicsErrorText().find("OpenGL 1.5 or higher is required (your version is 1.4"),
              std::string::npos);
}

TEST(GLViewImplWindow, WhileAStartupErrorIsRecordedTheWindowNeverAsksToClose) {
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

TEST(GLViewImplWindow, MinimisingAndRestoringReachTheDirectorAndTheApplication) {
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

}  // namespace
}  // namespace engine

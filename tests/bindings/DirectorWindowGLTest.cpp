// Director switches that need the game window: the redirected close request.
#include <vector>

#include <GLFW/glfw3.h>

#include "ResourceGLHost.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/InputCallbacks.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputWindowState.h"
#include "engine/window/KeyboardCodes.h"

namespace engine::testing {
namespace {

using DirectorWindow = ResourceBindingGLTest;

// Calls the close callback twice, first with the redirect on and then off, and compares the keys
// heard with GLFW's close flag after each call.
TEST_F(DirectorWindow, RedirectedCloseRequestReachesKeyListenersAndKeepsTheWindowOpen) {
    std::vector<int> pressed;
    EventListenerKeyboard* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [&](int code, Event*) { pressed.push_back(code); };
    EventDispatcher::getInstance()->addEventListenerWithFixedPriority(keyboard, 1);
    GLFWwindow* window = GLViewImpl::getInstance()->getWindow();
    ASSERT_NE(window, nullptr);

    run("d = CDisplayLinkDirector.GetInstance(); d.SetRedirectCloseMsgToKey(True)");
    EXPECT_TRUE(inputWindowState().redirectCloseMsgToKey);
    glfwSetWindowShouldClose(window, GLFW_TRUE);  // as GLFW marks it before its close callback
    // Setting the flag does not make GLFW run its close callback, so the test calls it directly.
    onWindowCloseCallback(window);
    EXPECT_EQ(pressed, std::vector<int>{kKeyCloseRequest});
    EXPECT_FALSE(glfwWindowShouldClose(window));

    run("d.SetRedirectCloseMsgToKey()");  // the switch's default is off
    EXPECT_FALSE(inputWindowState().redirectCloseMsgToKey);
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    // With the redirect off no key is sent, so pressed keeps its single entry and the flag stays
    // set.
    onWindowCloseCallback(window);
    EXPECT_EQ(pressed.size(), 1u);
    EXPECT_TRUE(glfwWindowShouldClose(window));
    // Clears the flag so the window is not left marked for closing.
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    // The listener's lambda writes to the local vector pressed, so it must be gone before the test
    // returns.
    EventDispatcher::getInstance()->removeEventListener(keyboard);
}

}  // namespace
}  // namespace engine::testing

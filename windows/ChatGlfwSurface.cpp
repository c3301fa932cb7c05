/*
 * Implements the chat surface on a GLFW window and forwards that window's callbacks to a
 * ChatWindowEvents receiver. installChatGlfwEvents stores the receiver as the window's user
 * pointer, and the callbacks fetch it from there, translate GLFW's codes and call it. GLFW places
 * and sizes the content area, so the geometry functions add or subtract the frame to work in outer
 * rectangles.
 */
#include "windows/ChatGlfwSurface.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "engine/window/KeyboardCodes.h"
#include "windows/ChatWndInput.h"

namespace engine {
namespace {

ChatWindowEvents* eventsOf(GLFWwindow* window) {
    return static_cast<ChatWindowEvents*>(glfwGetWindowUserPointer(window));
}

void onCursorPos(GLFWwindow* window, double x, double y) {
    eventsOf(window)->onPointerMove(static_cast<float>(x), static_cast<float>(y));
}

void onMouseButton(GLFWwindow* window, int button, int action, int) {
    // Any button other than right or middle maps to 0, so the test below must keep extra buttons
    // out or they would act as left clicks.
    const int chatButton = button == GLFW_MOUSE_BUTTON_RIGHT ? 1 : button == GLFW_MOUSE_BUTTON_MIDDLE ? 2 : 0;
    if (button <= GLFW_MOUSE_BUTTON_MIDDLE) eventsOf(window)->onButton(chatButton, action == GLFW_PRESS);
}

void onScroll(GLFWwindow* window, double, double notches) {
    // Fractional scrolling is scaled before the cast, so half a notch gives half a step; what is
    // left below one unit is cut off.
    eventsOf(window)->onWheel(static_cast<int>(notches * ChatWheel::kDeltaPerStep));
}

void onKey(GLFWwindow* window, int key, int, int action, int mods) {
    const int virtualKey = virtualKeyOfGlfwKey(key);
    // Held keys send no repeated onKey, but GLFW still repeats the character callback, so typed
    // text does repeat.
    if (virtualKey && action != GLFW_REPEAT)
        eventsOf(window)->onKey(virtualKey, action == GLFW_PRESS, (mods & GLFW_MOD_ALT) != 0);
}

void onCharacter(GLFWwindow* window, unsigned codepoint) { eventsOf(window)->onCharacter(codepoint); }

void onSize(GLFWwindow* window, int, int) { eventsOf(window)->onResized(); }

void onFocus(GLFWwindow* window, int focused) { eventsOf(window)->onFocusChanged(focused != 0); }

void onClose(GLFWwindow* window) {
    glfwSetWindowShouldClose(window, GLFW_FALSE);  // the chat window never closes itself
    eventsOf(window)->onCloseRequest();
}

}  // namespace

// A content position of (108, 131), a size of 300x200 and a frame of 8, 31, 8, 8 (left, top,
// right, bottom) give {100, 100, 416, 339}.
chat::Rect glfwOuterRect(GLFWwindow* window) {
    int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowPos(window, &x, &y);
    glfwGetWindowSize(window, &width, &height);
    glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
    return {x - left, y - top, x + width + right, y + height + bottom};
}

bool glfwShownAndNotMinimised(GLFWwindow* window) {
    return window && glfwGetWindowAttrib(window, GLFW_VISIBLE) && !glfwGetWindowAttrib(window, GLFW_ICONIFIED);
}

chat::Rect glfwWorkArea(GLFWwindow* window) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    int x = 0, y = 0, width = 0, height = 0;
    if (monitor) glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
    // With no monitor or an empty work area, the area runs from (0, 0) to the window's outer
    // bottom right corner, so here the window must not be null.
    if (width <= 0 || height <= 0) {
        const chat::Rect main = glfwOuterRect(window);
        return {0, 0, main.right, main.bottom};
    }
    return {x, y, x + width, y + height};
}

chat::Rect ChatGlfwSurface::outerRect() const { return glfwOuterRect(window_); }

void ChatGlfwSurface::clientSize(int& width, int& height) const { glfwGetWindowSize(window_, &width, &height); }

void ChatGlfwSurface::placeOuter(int x, int y, int width, int height) {
    int left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowFrameSize(window_, &left, &top, &right, &bottom);
    // The frame is taken off the size and, below, added to the position, the reverse of
    // glfwOuterRect.
    glfwSetWindowSize(window_, std::max(1, width - left - right), std::max(1, height - top - bottom));
    glfwSetWindowPos(window_, x + left, y + top);
}

void ChatGlfwSurface::show() { glfwShowWindow(window_); }

void ChatGlfwSurface::hide() { glfwHideWindow(window_); }

void ChatGlfwSurface::setTitle(const char* title) { glfwSetWindowTitle(window_, title); }

bool ChatGlfwSurface::isShown() const { return glfwGetWindowAttrib(window_, GLFW_VISIBLE) != 0; }

bool ChatGlfwSurface::isShownAndNotMinimised() const { return glfwShownAndNotMinimised(window_); }

bool ChatGlfwSurface::isFocused() const { return glfwGetWindowAttrib(window_, GLFW_FOCUSED) != 0; }

void ChatGlfwSurface::focus() { glfwFocusWindow(window_); }

void installChatGlfwEvents(GLFWwindow* window, ChatWindowEvents* events) {
    // The pointer is set before the callbacks because they use it without a null test. The
    // receiver must outlive the window's callbacks, and the user pointer must not be used for
    // anything else.
    glfwSetWindowUserPointer(window, events);
    glfwSetCursorPosCallback(window, onCursorPos);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetScrollCallback(window, onScroll);
    glfwSetKeyCallback(window, onKey);
    glfwSetCharCallback(window, onCharacter);
    glfwSetWindowSizeCallback(window, onSize);
    glfwSetWindowFocusCallback(window, onFocus);
    glfwSetWindowCloseCallback(window, onClose);
}

}  // namespace engine

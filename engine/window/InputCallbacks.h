#pragma once
// The GLFW callbacks of the game window: keys, characters, mouse buttons, cursor moves and
// scrolling become keyboard and mouse events, touches and the director's script hooks; focus,
// moves and size changes become pseudo keys. All run on the game thread inside polling.
struct GLFWwindow;

namespace engine {

class GLViewImpl;

// The one call the start-up makes once the view exists: the dispatcher goes to the director,
// the view's touches to the dispatcher, the callbacks to the view's window.
void installInput(GLViewImpl* view);
// Installs the callbacks on the view's window (none without a window).
void installInputCallbacks(GLViewImpl* view);

// Runs at once each time the game window moves (a window beside it follows); null for none.
void setWindowMovedHook(void (*hook)());

// The callbacks themselves (also fed by scripts that inject input, and by tests).
void onKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers);
void onCharCallback(GLFWwindow* window, unsigned codepoint);
void onMouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers);
void onCursorPosCallback(GLFWwindow* window, double x, double y);
void onScrollCallback(GLFWwindow* window, double x, double y);
void onWindowFocusCallback(GLFWwindow* window, int focused);
void onWindowPosCallback(GLFWwindow* window, int x, int y);
void onFramebufferSizeCallback(GLFWwindow* window, int width, int height);
void onWindowSizeCallback(GLFWwindow* window, int width, int height);
void onWindowCloseCallback(GLFWwindow* window);

}  // namespace engine

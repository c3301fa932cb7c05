#pragma once
// The chat GLFW window as the chat window's surface (renderer mode), and its callbacks turned
// into chat window events.
#include "windows/ChatSurface.h"

struct GLFWwindow;

namespace engine {

class ChatGlfwSurface : public ChatSurface {
public:
    explicit ChatGlfwSurface(GLFWwindow* window) : window_(window) {}
    chat::Rect outerRect() const override;
    void clientSize(int& width, int& height) const override;
    void placeOuter(int x, int y, int width, int height) override;
    void show() override;
    void hide() override;
    bool isShown() const override;
    bool isShownAndNotMinimised() const override;
    bool isFocused() const override;
    void focus() override;
    void setTitle(const char* title) override;

private:
    GLFWwindow* window_;
};

// Screen rectangle of any GLFW window, its frame included.
chat::Rect glfwOuterRect(GLFWwindow* window);
bool glfwShownAndNotMinimised(GLFWwindow* window);
// The primary monitor's work area (the window's rectangle when there is none).
chat::Rect glfwWorkArea(GLFWwindow* window);

// Routes the window's input to events (kept as the window's user pointer).
void installChatGlfwEvents(GLFWwindow* window, ChatWindowEvents* events);

}  // namespace engine

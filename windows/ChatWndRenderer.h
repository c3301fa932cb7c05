#pragma once
// The chat window's renderer: the chat GLFW window's context (sharing objects with the game's)
// shows the chat render texture. Game-thread calls only post render tasks; command 201 switches
// to the chat context on the render thread, draws the texture over the window, swaps and
// switches back, retrying a switch that leaves a GL error.
#include <cstdint>

struct GLFWwindow;

namespace engine {

class Texture2DProxy;

class ChatWndRenderer {
public:
    static constexpr std::uint16_t kRenderCommand = 201;

    explicit ChatWndRenderer(GLFWwindow* chatWindow);
    // Hides the window and waits until the render thread has dropped its GL objects.
    ~ChatWndRenderer();
    ChatWndRenderer(const ChatWndRenderer&) = delete;
    ChatWndRenderer& operator=(const ChatWndRenderer&) = delete;

    // Sizes the window and posts the building of the program and the quad.
    void init(int width, int height, GLFWwindow* mainWindow);
    // The render texture's twin; the window shows its left part, one texel a pixel.
    void setTexture(Texture2DProxy* texture);
    void setSize(int width, int height);
    // Writes command 201 into the game thread's command buffer.
    void postRenderCommand();

    GLFWwindow* window() const { return chatWindow_; }

    // What the render thread keeps.
    struct RenderSide;

private:
    GLFWwindow* chatWindow_;
    RenderSide* render_;  // touched on the render thread only
};

// Installs command 201's handler (once per process).
void installChatWndRenderCommand();

}  // namespace engine

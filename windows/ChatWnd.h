#pragma once
// The chat window: a second window beside the game window that shows a scene of its own. Its
// content is drawn every frame into a render texture that the chat GLFW window (sharing the
// game's GL objects) shows through render command 201, or, in capture mode, that is read back
// into alternating buffers an X window paints. It follows the game window (side by side, or
// docked within the work area), and its input reaches the script listener. One object for the
// process, made hidden at start-up; game thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/DirectorMath.h"
#include "engine/base/Ref.h"
#include "script/PythonApi.h"
#include "windows/CaptureBuffers.h"
#include "windows/ChatSurface.h"
#include "windows/ChatWndInput.h"
#include "windows/ChatTouches.h"

struct GLFWwindow;

namespace engine {

class CaptureWindow;
class ChatGlfwSurface;
class ChatWndRenderer;
class EventDispatcher;
class GLViewImpl;
class Node;
class RenderTexture;
class SceneGraphOrder;

class ChatWnd : public Ref, public ChatWindowEvents {
public:
    // Makes the object and its hidden GLFW window (width 284, the game window's height).
    static void createForView(GLViewImpl* view);
    static ChatWnd* getInstance();
    // Null (after a line) without the object; a second call while created takes one more
    // reference and places the window again.
    static ChatWnd* CreateChatWnd(PyObject* listener, int width, int height, int windowType, int positionType,
                                  int maxWidth, bool nearParentWithoutBorder, int distanceToParent);
    static void DestroyChatWnd();
    static bool isShowing();
    // A chat touch's point in the chat scene: y measured from the bottom of the client area.
    static dmath::Vec2 convertToGL(dmath::Vec2 point);

    ~ChatWnd() override;

    void syncWithMainWnd(int width, int height, bool keep, bool first);
    void setPosType(int side);
    void setMaxWidth(int width);
    void setMinWidth(int width);
    void setShow(bool show);
    void setUseCaptureImage(bool on);
    int setCursor(int type);
    void setRoot(Node* node);
    void setEventListner(PyObject* listener);
    void setAutoSync(bool on) { autoSync_ = on; }
    // The title of both kinds of window, kept across a switch of kind.
    void setCaption(const std::string& caption);
    void onMainWndMove();
    // Messages of the scripts (0 show or hide, 1 WndPos, 2 move, 301 the tray icon's click),
    // handled on the game thread.
    void postMessage(int message, long wParam, long lParam);
    // 3 x count colour values sampled over the client area; empty when there is nothing.
    std::vector<int> getWndPixelData(int count);

    // Once a frame before the scripts' Loop: the capture window's events.
    void pollEvents();
    // Once a frame after the scripts' Loop: draws the content and posts command 201, or asks
    // for the read-back into the next capture buffer.
    void render();
    void releaseRender();

    int getClientWidth() const { return clientWidth_; }
    int getClientHeight() const { return clientHeight_; }
    int getMaxWidth() const { return maxWidth_; }
    int getMinWidth() const { return minWidth_; }
    int getCurrentSide() const { return currentSide_; }
    GLFWwindow* getChatWindow() const { return chatWindow_; }
    bool isUsingCaptureImage() const { return useCaptureImage_; }
    // The window that shows the chat scene now, null without one.
    ChatSurface* surface() const;
    CaptureWindow* getCaptureWindow() const { return captureWindow_.get(); }
    const CaptureBuffers& captureBuffers() const { return buffers_; }
    bool isCaptureInFlight() const { return captureInFlight_; }
    int getCaptureCount() const { return captureCount_; }
    Node* getRoot() const { return root_; }
    RenderTexture* getRenderTexture() const { return renderTexture_; }

    // Input of the chat window (from its callbacks; tests call these directly).
    ChatInput& input() { return input_; }
    void onMouseEvent(const ChatMouseRecord& record);
    void onKeyEvent(bool down, int code);
    void onChar(int code);
    void onIMECharInput(int code);
    // Mouse capture: only the nesting is kept.
    void setCapture();
    void releaseCapture();
    // A read-back has come back with a picture of (width, height).
    void onCaptureDone(int width, int height);
    // Calls the listener's method when it lives and has one.
    void callListener(const char* method, const char* format, ...);

private:
    explicit ChatWnd(GLViewImpl* view);
    bool createChatWindow(int width, int height, const char* title);
    void createWindow(int width, int height, int maxWidth);
    bool resetRenderTexture();
    void showAndSync(int width, int height, bool keep);
    void handleMessage(int message, long wParam, long lParam);
    void dropContent();
    void openCaptureWindow(int width, int height);
    void enterCaptureMode(int width, int height);
    void leaveCaptureMode(int width, int height);
    void paintCapture();

    // Input of the window that shows the chat scene.
    void onPointerMove(float x, float y) override;
    void onButton(int button, bool pressed) override;
    void onWheel(int delta) override;
    void onKey(int virtualKey, bool pressed, bool alt) override;
    void onImeKey(int virtualKey) override;
    void onCharacter(unsigned codepoint) override;
    void onResized() override;
    void onFocusChanged(bool focused) override;
    void onCloseRequest() override;
    void onExposed() override;

    bool created_ = false;
    bool autoSync_ = false;
    bool nearParentWithoutBorder_ = false;
    int positionType_ = -1;
    int windowType_ = 0;
    int currentSide_ = -1;
    int cursorType_ = 0;
    int clientWidth_ = 0, clientHeight_ = 0;
    int maxWidth_ = 100;
    int minWidth_ = 0;
    int distanceToParent_ = 0;
    std::string caption_;  // empty: each window's own title
    Node* root_ = nullptr;
    Node* content_ = nullptr;
    PyObject* listener_ = nullptr;  // a weak reference
    GLFWwindow* chatWindow_ = nullptr;
    GLViewImpl* view_ = nullptr;
    ChatWndRenderer* renderer_ = nullptr;
    std::unique_ptr<ChatGlfwSurface> glfwSurface_;
    std::unique_ptr<CaptureWindow> captureWindow_;
    CaptureBuffers buffers_;
    bool useCaptureImage_ = false;
    bool captureInFlight_ = false;
    // The block of the read in flight; never given back once the object is gone, as the render
    // thread may still write into it.
    CaptureBlock* blockInFlight_ = nullptr;
    int captureCount_ = 0;
    long long lastSizeSyncMs_ = 0;
    RenderTexture* renderTexture_ = nullptr;
    ChatInput input_;
    EventDispatcher* dispatcher_ = nullptr;  // the chat scene's own
    std::unique_ptr<SceneGraphOrder> drawOrder_;
    std::unique_ptr<ChatTouches> touches_;
};

// A touch's location in its scene: the chat window's touches convert by the chat window, the
// others by the director.
dmath::Vec2 touchLocationGL(dmath::Vec2 pointInView, bool fromChatWindow);

}  // namespace engine

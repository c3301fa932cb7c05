#pragma once
// The program's one window: a GLFW window with a compatibility-profile GL context. It lives on
// the game thread (events are polled inside the director's frame); only swapBuffers and
// makeContextCurrent run on the render thread.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/window/FrameCopy.h"
#include "engine/window/GLView.h"

struct GLFWwindow;
struct GLFWmonitor;

namespace engine {

class GLViewImpl : public GLView {
public:
    // Logs "init:1-1-1", creates the window and its context; null (with the graphics error
    // recorded in the director) when that fails. Autoreleased.
    static GLViewImpl* createWithRect(const std::string& viewName, dmath::Rect rect, float frameZoomFactor = 1.0f,
                                      bool resizable = false);
    // A view with neither window nor GLFW.
    static GLViewImpl* create();
    // The live instance the GLFW callbacks forward to.
    static GLViewImpl* getInstance();
    // Windows created from now on are hidden (the shared test fixture's window).
    static void setCreateHidden(bool hidden);

    void end() override;
    bool isOpenGLReady() override { return mainWindow_ != nullptr; }
    // Render thread: keeps a copy of the frame, then presents it.
    void swapBuffers() override;
    // Render thread: the lower-left width x height pixels of the frame as the user sees it (the
    // copy kept at the last present; the back buffer while frames are not presented) as RGBA,
    // bottom row first.
    void readFrame(int width, int height, bool presented, std::uint8_t* out);
    bool windowShouldClose() override;
    void pollEvents() override;
    int makeContextCurrent(bool current) override;

    void setFrameSize(float width, float height) override;
    void setFrameZoomFactor(float zoom) override;
    float getFrameZoomFactor() const override { return frameZoomFactor_; }
    int getRetinaFactor() const override { return retinaFactor_; }
    void setViewPortInPoints(float x, float y, float width, float height) override;
    void setScissorInPoints(float x, float y, float width, float height) override;
    dmath::Rect getScissorRect() const override;
    void setFullscreen(int monitorIndex);
    void setFullscreen();
    void setCursorVisible(bool visible);
    void setAspectRatio(int numerator, int denominator);
    void setWindowSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
    // Tray icons are not available here: both forms minimise the window.
    void hideWindow(bool toTray, const std::string& tip, const std::string& info, const std::string& iconName);
    void showWindow(bool show);

    GLFWwindow* getWindow() const { return mainWindow_; }
    // The client size of the window in screen pixels.
    dmath::Size getClientSize() const;
    void setClientSize(int width, int height);
    void moveWindow(int x, int y);
    std::string getClipboardString() const;
    void setClipboardString(const std::string& text);

    // Input reports as the window toolkit gives them (also fed by scripts): buttons 0 to 2
    // emulate a touch, and every report becomes a mouse event.
    void onGLFWMouseCallBack(GLFWwindow* window, int button, int action, int modifiers);
    void onGLFWMouseMoveCallBack(GLFWwindow* window, double x, double y);
    void onGLFWMouseScrollCallback(GLFWwindow* window, double x, double y);
    void onGLFWWindowIconifyCallback(GLFWwindow* window, int iconified);
    void onGLFWFramebufferSizeCallback(GLFWwindow* window, int width, int height);

    const std::string& getLastGLFWError() const { return glfwError_; }

private:
    explicit GLViewImpl(bool initGlfw);
    ~GLViewImpl() override;
    bool initWithRect(const std::string& viewName, dmath::Rect rect, float frameZoomFactor, bool resizable);
    bool createGLWindow(dmath::Rect rect, bool resizable);
    bool initGlew();
    void updateFrameSize();
    void installCallbacks();
    void sendMouseEvent(int type, int button, float scrollX = 0, float scrollY = 0);
    void recordStartupError(int level, const std::string& message, const char* logFormat);
    static void onGLFWError(int errorId, const char* description);

    bool glfwInitialised_ = false;
    bool captured_ = false;
    bool isInRetinaMonitor_ = false;
    int retinaFactor_ = 1;
    float frameZoomFactor_ = 1.0f;
    GLFWwindow* mainWindow_ = nullptr;
    GLFWwindow* ownedWindow_ = nullptr;
    GLFWmonitor* monitor_ = nullptr;
    std::string glfwError_;
    float mouseX_ = 0, mouseY_ = 0;
    dmath::Rect windowRect_;
    // Written by the game thread's window reports, read by the render thread at each present.
    std::atomic<int> framebufferWidth_{0}, framebufferHeight_{0};
    FrameCopy frameCopy_;
};

}  // namespace engine

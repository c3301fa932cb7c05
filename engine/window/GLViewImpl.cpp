/*
 * Opens a GLFW window with its OpenGL context and stands between it and the engine. Creation runs
 * through createWithRect, initWithRect and createGLWindow, where a failed step leaves an error in
 * the director and the view is deleted. Later, GLFW callbacks fired inside pollEvents find the
 * view through a static pointer and turn cursor, button and wheel reports into touches and mouse
 * events. Frame size, zoom and retina factor are shared by the window sizing, the cursor
 * conversion and the viewport and scissor mapping. Presenting and reading frames happen on the
 * render thread, which gets the framebuffer size through two atomics.
 */
#include "engine/window/GLViewImpl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorApplication.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/Renderer.h"
#include "engine/window/DefaultViewport.h"
#include "engine/window/GLDriverPin.h"
#include "engine/window/GlewBinding.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/StartupMessages.h"

#include <GLFW/glfw3.h>

namespace engine {

namespace {
// The view constructed last. GLFW callbacks carry no view of ours, so they reach it through this
// pointer, and the destructor clears it only if it still points to the view being destroyed.
GLViewImpl* s_glViewImpl = nullptr;
bool s_createHidden = false;

// The version number at the start of GL_VERSION, e.g. 4.5 from "4.5 (Compatibility Profile) Mesa".
bool versionBelow15(const char* version) {
    // A null string means GL gave no version and counts as too old.
    if (!version) return true;
    int major = 0, minor = 0;
    // One parsed number is enough, with minor left at 0: "2" passes as 2.0, "1.4" is too old, and
    // text that does not start with a digit counts as too old.
    if (std::sscanf(version, "%d.%d", &major, &minor) < 1) return true;
    return major < 1 || (major == 1 && minor < 5);
}

// Opens no dialog: the text goes to stderr and to the log, and the caller carries on at once.
void showMessageBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    logError("%s: %s", caption, text);
}
}  // namespace

GLViewImpl* GLViewImpl::getInstance() { return s_glViewImpl; }
void GLViewImpl::setCreateHidden(bool hidden) { s_createHidden = hidden; }

GLViewImpl::GLViewImpl(bool initGlfw) {
    viewName_ = "ZQVantoro";
    // Set before glfwInit so that onGLFWError can already store the text of a failed
    // initialisation in this view, from where createGLWindow puts it in the startup message.
    s_glViewImpl = this;
    if (initGlfw) {
        glfwSetErrorCallback(&GLViewImpl::onGLFWError);
        glfwInitialised_ = glfwInit() == GLFW_TRUE;
    }
}

GLViewImpl::~GLViewImpl() {
    // The order matters: with the pointer cleared first, a callback during destruction finds no
    // view, and the window has to go before glfwTerminate ends the library. A view from create()
    // has neither, so both later steps are skipped.
    if (s_glViewImpl == this) s_glViewImpl = nullptr;
    if (ownedWindow_) glfwDestroyWindow(ownedWindow_);
    if (glfwInitialised_) glfwTerminate();
}

GLViewImpl* GLViewImpl::create() {
    // Without GLFW, mainWindow_ stays null, so isOpenGLReady answers false and the window methods
    // below do nothing or return empty values.
    GLViewImpl* view = new GLViewImpl(false);
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, dmath::Rect rect, float frameZoomFactor,
                                       bool resizable) {
    log("init:1-1-1");
    GLViewImpl* view = new GLViewImpl(true);
    if (!view->initWithRect(viewName, rect, frameZoomFactor, resizable)) {
        // The object is not yet autoreleased here, so it is deleted directly. The destructor also
        // cleans up a window that was opened before a later step failed.
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

void GLViewImpl::onGLFWError(int errorId, const char* description) {
    char text[512];
    // snprintf cuts a long description to fit the 512 bytes, terminator included. Only the latest
    // error is kept in the view.
    std::snprintf(text, sizeof text, "GLFWError #%d Happen, %s", errorId, description ? description : "");
    if (s_glViewImpl) s_glViewImpl->glfwError_ = text;
    logError("%s", text);
}

bool GLViewImpl::initWithRect(const std::string& viewName, dmath::Rect rect, float frameZoomFactor, bool resizable) {
    setViewName(viewName);
    frameZoomFactor_ = frameZoomFactor;
    return createGLWindow(rect, resizable);
}

// Stores the error in the director, which outlives the failed view. logFormat must hold exactly
// one %s, for the message.
void GLViewImpl::recordStartupError(int level, const std::string& message, const char* logFormat) {
    Director::getInstance()->setGraphicsError(level, message);
    logError(logFormat, message.c_str());
}

// Returns false with level 1 recorded when GLFW or the window fails, and level 2 when the GL
// version is too old. The steps depend on their order: hints before the window, a current context
// before any GL call.
bool GLViewImpl::createGLWindow(dmath::Rect rect, bool resizable) {
    windowRect_ = rect;
    const bool chinese = systemLanguageIsSimplifiedChinese();
    if (!glfwInitialised_) {
        recordStartupError(1, windowCreationFailedMessage(chinese, glfwError_), "Engine: Error launch application:%s");
        return false;
    }
    const GLContextAttrs attributes = getGLContextAttrs();
    // Hints persist in GLFW between windows, so they are reset before this window's own are set.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RESIZABLE, resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_VISIBLE, s_createHidden ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_RED_BITS, attributes.redBits);
    glfwWindowHint(GLFW_GREEN_BITS, attributes.greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, attributes.blueBits);
    glfwWindowHint(GLFW_ALPHA_BITS, attributes.alphaBits);
    glfwWindowHint(GLFW_DEPTH_BITS, attributes.depthBits);
    glfwWindowHint(GLFW_STENCIL_BITS, attributes.stencilBits);
    const bool multisample = Configuration::getInstance()->isMultisampleEnabled();
    if (multisample) glfwWindowHint(GLFW_SAMPLES, 1);

    // The window is the rectangle times the zoom, cut to whole pixels: 1280 x 720 at zoom 1.5 asks
    // for 1920 x 1080.
    const int width = static_cast<int>(rect.width * frameZoomFactor_);
    const int height = static_cast<int>(rect.height * frameZoomFactor_);
    mainWindow_ = glfwCreateWindow(width, height, viewName_.c_str(), monitor_, nullptr);
    if (!mainWindow_) {
        recordStartupError(1, windowCreationFailedMessage(chinese, glfwError_), "Engine: Error launch application:%s");
        return false;
    }
    // A second pointer to the same window. end() clears mainWindow_ while this one stays for
    // makeContextCurrent and the destructor.
    ownedWindow_ = mainWindow_;
    keepGLDriverMapped();
    int framebufferWidth = 0, framebufferHeight = 0;
    glfwGetFramebufferSize(mainWindow_, &framebufferWidth, &framebufferHeight);
    // The size callback is not installed yet, so it is called by hand to give the render thread a
    // framebuffer size before the first resize.
    onGLFWFramebufferSizeCallback(mainWindow_, framebufferWidth, framebufferHeight);
    int realWidth = 0, realHeight = 0;
    glfwGetWindowSize(mainWindow_, &realWidth, &realHeight);
    // The system may grant another size than asked for. With zoom 1.5 and a real height of 1000
    // instead of 1080, the rectangle's height becomes about 666.7. Comparing with the truncated
    // value keeps mere rounding from changing the rectangle.
    if (realWidth != width) windowRect_.width = realWidth / frameZoomFactor_;
    if (realHeight != height) windowRect_.height = realHeight / frameZoomFactor_;

    glfwMakeContextCurrent(mainWindow_);
    installCallbacks();
    // A position at or near 0, 0 leaves the placement to the window system. One coordinate above
    // 0.1 is enough to apply both.
    if (windowRect_.x > 0.1f || windowRect_.y > 0.1f)
        glfwSetWindowPos(mainWindow_, static_cast<int>(windowRect_.x), static_cast<int>(windowRect_.y));
    setFrameSize(windowRect_.width, windowRect_.height);
    requestedDesignSize_ = designResolutionSize_;

    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (versionBelow15(version)) {
        recordStartupError(2, glVersionTooOldMessage(chinese, version ? version : ""),
                           "ERROR_GL:openGL version is old:%s");
        // Detaches the context from this thread before the caller deletes the view and with it the
        // window.
        glfwMakeContextCurrent(nullptr);
        return false;
    }
    initGlew();
    // Lets the vertex shader set the size of points through gl_PointSize; otherwise the
    // compatibility profile uses the fixed glPointSize value.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    if (multisample) glEnable(GL_MULTISAMPLE);
    return true;
}

// Needs the context to be current on the calling thread, since GLEW looks up its entry points
// there. Missing shader extensions or GL 2.0 are only logged, while a GLEW error or missing
// framebuffer functions give false.
bool GLViewImpl::initGlew() {
    const GLenum error = glewInit();
    if (error != GLEW_OK) {
        showMessageBox(reinterpret_cast<const char*>(glewGetErrorString(error)), "OpenGL error");
        return false;
    }
    if (!GLEW_ARB_vertex_shader || !GLEW_ARB_fragment_shader) log("Not totally ready :(");
    if (!glewIsSupported("GL_VERSION_2_0")) log("GL 2.0 not supported");
    if (!bindFramebufferEntryPoints()) {
        showMessageBox("No OpenGL framebuffer support. Please upgrade the driver of your video card.", "OpenGL error");
        return false;
    }
    return true;
}

namespace {
// Gives null for a window that is not the current view's. After end() the view's window is null,
// so late callbacks are dropped here.
GLViewImpl* viewOf(GLFWwindow* window) {
    GLViewImpl* view = GLViewImpl::getInstance();
    return view && view->getWindow() == window ? view : nullptr;
}
}  // namespace

// GLFW takes plain C function pointers, so the lambdas capture nothing and look the view up on
// each call.
void GLViewImpl::installCallbacks() {
    glfwSetMouseButtonCallback(mainWindow_, [](GLFWwindow* window, int button, int action, int modifiers) {
        if (GLViewImpl* view = viewOf(window)) view->onGLFWMouseCallBack(window, button, action, modifiers);
    });
    glfwSetCursorPosCallback(mainWindow_, [](GLFWwindow* window, double x, double y) {
        if (GLViewImpl* view = viewOf(window)) view->onGLFWMouseMoveCallBack(window, x, y);
    });
    glfwSetScrollCallback(mainWindow_, [](GLFWwindow* window, double x, double y) {
        if (GLViewImpl* view = viewOf(window)) view->onGLFWMouseScrollCallback(window, x, y);
    });
    glfwSetFramebufferSizeCallback(mainWindow_, [](GLFWwindow* window, int width, int height) {
        if (GLViewImpl* view = viewOf(window)) view->onGLFWFramebufferSizeCallback(window, width, height);
    });
    glfwSetWindowIconifyCallback(mainWindow_, [](GLFWwindow* window, int iconified) {
        if (GLViewImpl* view = viewOf(window)) view->onGLFWWindowIconifyCallback(window, iconified);
    });
}

void GLViewImpl::sendMouseEvent(int type, int button, float scrollX, float scrollY) {
    auto* event = new EventMouse(static_cast<EventMouse::MouseEventType>(type));
    // The cursor in design points with the origin bottom left.
    const dmath::Rect& viewport = getViewPortRect();
    // The cursor is in frame pixels counted from the top, so y is flipped within the viewport.
    // With a viewport at 0, 0 of height 720 and scale 2, a cursor at 100, 120 becomes 50, 300.
    event->setCursorPosition((mouseX_ - viewport.x) / getScaleX(),
                             (viewport.y + viewport.height - mouseY_) / getScaleY());
    event->setMouseButton(button);
    event->setScrollData(scrollX, scrollY);
    EventDispatcher::getInstance()->dispatchEvent(event);
    // Drops the reference that came with new, once the dispatch has returned.
    event->release();
}

void GLViewImpl::onGLFWMouseCallBack(GLFWwindow*, int button, int action, int) {
    if (button >= GLFW_MOUSE_BUTTON_LEFT && button <= GLFW_MOUSE_BUTTON_MIDDLE) {
        // Buttons emulate one touch with platform id 0; the mode tells which button.
        const std::uint8_t mode = button == GLFW_MOUSE_BUTTON_LEFT    ? Touch::kPlain
                                  : button == GLFW_MOUSE_BUTTON_RIGHT ? Touch::kRightButton
                                                                      : Touch::kMiddleButton;
        const int id = 0;
        // captured_ allows one emulated touch at a time: a press while it is set begins no second
        // touch, and a release without it ends none. The mouse event below is sent in either case,
        // after the touch.
        if (action == GLFW_PRESS && !captured_) {
            captured_ = true;
            handleTouchesBegin(1, &id, &mode, &mouseX_, &mouseY_);
        } else if (action == GLFW_RELEASE && captured_) {
            captured_ = false;
            handleTouchesEnd(1, &id, &mouseX_, &mouseY_);
        }
    }
    if (action == GLFW_PRESS) sendMouseEvent(EventMouse::kMouseDown, button);
    else if (action == GLFW_RELEASE) sendMouseEvent(EventMouse::kMouseUp, button);
}

void GLViewImpl::onGLFWMouseMoveCallBack(GLFWwindow* window, double x, double y) {
    // Turns window coordinates into frame pixels. At zoom 2 and retina factor 1, a frame 400 wide
    // has a window 800 wide, and a cursor at 400 gives 200. The result is stored because button
    // and wheel reports bring no position and use the last one.
    const float factor = static_cast<float>(retinaFactor_) / frameZoomFactor_;
    mouseX_ = static_cast<float>(x) * factor;
    mouseY_ = static_cast<float>(y) * factor;
    if (captured_) {
        const int id = 0;
        handleTouchesMove(1, &id, &mouseX_, &mouseY_);
    }
    int button = EventMouse::kButtonUnset;
    // Reports the first held button in the order left, right, middle. Without a window, as a
    // script may call it, the button stays unset.
    for (int candidate : {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOUSE_BUTTON_RIGHT, GLFW_MOUSE_BUTTON_MIDDLE}) {
        if (window && glfwGetMouseButton(window, candidate) == GLFW_PRESS) {
            button = candidate;
            break;
        }
    }
    sendMouseEvent(EventMouse::kMouseMove, button);
}

// Scrolling towards the user is positive for the scripts.
void GLViewImpl::onGLFWMouseScrollCallback(GLFWwindow*, double x, double y) {
    const float scrollX = static_cast<float>(x), scrollY = -static_cast<float>(y);
    // The scroll goes out twice, as a mouse event for listeners and directly to the director, with
    // the same signs.
    sendMouseEvent(EventMouse::kMouseScroll, EventMouse::kButtonUnset, scrollX, scrollY);
    Director::getInstance()->onMouseScroll(scrollX, scrollY);
}

void GLViewImpl::onGLFWWindowIconifyCallback(GLFWwindow*, int iconified) {
    Director* director = Director::getInstance();
    director->onWindowStateEvent(iconified ? 1 : 0);
    if (DirectorApplication* application = director->getApplication()) application->onWindowIconified(iconified != 0);
}

void GLViewImpl::end() {
    if (mainWindow_) {
        // The window is only marked for closing and detached from the view; the destructor
        // destroys it through ownedWindow_.
        glfwSetWindowShouldClose(mainWindow_, GLFW_TRUE);
        mainWindow_ = nullptr;
    }
    // Must stay last: it can drop the final reference and delete this object.
    release();
}

void GLViewImpl::onGLFWFramebufferSizeCallback(GLFWwindow*, int width, int height) {
    // Relaxed order is enough, as the values are plain numbers and no other data is published
    // through them.
    framebufferWidth_.store(width, std::memory_order_relaxed);
    framebufferHeight_.store(height, std::memory_order_relaxed);
}

void GLViewImpl::swapBuffers() {
    if (!mainWindow_) return;
    // The copy has to come before the swap, because the back buffer's content is undefined
    // afterwards. The size comes from the atomics since GLFW's size query belongs to the main
    // thread.
    frameCopy_.keep(framebufferWidth_.load(std::memory_order_relaxed), framebufferHeight_.load(std::memory_order_relaxed));
    glfwSwapBuffers(mainWindow_);
}

void GLViewImpl::readFrame(int width, int height, bool presented, std::uint8_t* out) {
    glFinish();
    if (presented && frameCopy_.hasFrame()) {
        frameCopy_.read(width, height, out);
        return;
    }
    // Rows are packed without padding, so out needs width * height * 4 bytes. An alignment of 8
    // left by other code would pad a row of 3 pixels from 12 to 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

bool GLViewImpl::windowShouldClose() {
    // After a failed start there is no window, and the next line would answer true. With an error
    // recorded the answer stays false, so the missing window does not count as a request to quit.
    if (Director::getInstance()->getGraphicsErrorLevel() != 0) return false;
    return mainWindow_ ? glfwWindowShouldClose(mainWindow_) != 0 : true;
}

void GLViewImpl::pollEvents() {
    // The installed callbacks run inside this call, on the calling thread, so touches and mouse
    // events are dispatched before it returns.
    if (glfwInitialised_) glfwPollEvents();
}

int GLViewImpl::makeContextCurrent(bool current) {
    // Uses ownedWindow_ so the render thread can still take or give up the context after end() has
    // cleared mainWindow_.
    if (!ownedWindow_) return 0;
    glfwMakeContextCurrent(current ? ownedWindow_ : nullptr);
    // glGetError needs a current context, so giving it up returns 0. When taking it, the value may
    // also be an error left pending by earlier GL calls.
    return current ? static_cast<int>(glGetError()) : 0;
}

void GLViewImpl::setFrameSize(float width, float height) {
    // The base class goes first because updateFrameSize works from screenSize_.
    GLView::setFrameSize(width, height);
    updateFrameSize();
}

void GLViewImpl::updateFrameSize() {
    if (!mainWindow_ || screenSize_.width <= 0 || screenSize_.height <= 0) return;
    int windowWidth = 0, windowHeight = 0, frameWidth = 0, frameHeight = 0;
    glfwGetWindowSize(mainWindow_, &windowWidth, &windowHeight);
    glfwGetFramebufferSize(mainWindow_, &frameWidth, &frameHeight);
    // A framebuffer exactly twice the window in both directions marks a high-density display. The
    // factors 0.5 and 2 then cancel out, so a frame 960 wide at zoom 1 asks for a window of 960 in
    // either branch.
    if (frameWidth == windowWidth * 2 && frameHeight == windowHeight * 2) {
        retinaFactor_ = 2;
        glfwSetWindowSize(mainWindow_, static_cast<int>(screenSize_.width * 0.5f * retinaFactor_ * frameZoomFactor_),
                          static_cast<int>(screenSize_.height * 0.5f * retinaFactor_ * frameZoomFactor_));
        isInRetinaMonitor_ = true;
    } else {
        // The factor returns to 1 only when the window was last seen on a high-density display.
        if (isInRetinaMonitor_) retinaFactor_ = 1;
        glfwSetWindowSize(mainWindow_, static_cast<int>(retinaFactor_ * screenSize_.width * frameZoomFactor_),
                          static_cast<int>(retinaFactor_ * screenSize_.height * frameZoomFactor_));
        isInRetinaMonitor_ = false;
    }
}

void GLViewImpl::setFrameZoomFactor(float zoom) {
    // Differences below the float epsilon count as no change and spare a window resize.
    if (std::abs(frameZoomFactor_ - zoom) < 1.1920929e-7f) return;
    frameZoomFactor_ = zoom;
    updateFrameSize();
}

void GLViewImpl::setViewPortInPoints(float x, float y, float width, float height) {
    const float f = retinaFactor_ * frameZoomFactor_;
    // Design points are scaled, moved by the viewport's origin and multiplied by f; sizes are not
    // moved. With scale 2, origin 0, 40 and f = 1.5, the point 10, 10 becomes 30, 90 and a width
    // of 100 becomes 300. The casts drop fractions.
    setDefaultViewport({static_cast<int>((x * scaleX_ + viewPortRect_.x) * f), static_cast<int>((y * scaleY_ + viewPortRect_.y) * f),
                        static_cast<int>(width * scaleX_ * f), static_cast<int>(height * scaleY_ * f)});
}

void GLViewImpl::setScissorInPoints(float x, float y, float width, float height) {
    const float f = retinaFactor_ * frameZoomFactor_;
    postScissor(static_cast<int>((x * scaleX_ + viewPortRect_.x) * f), static_cast<int>((y * scaleY_ + viewPortRect_.y) * f),
                static_cast<int>(width * scaleX_ * f), static_cast<int>(height * scaleY_ * f));
}

dmath::Rect GLViewImpl::getScissorRect() const {
    const std::array<float, 4> box = readScissorBox("GLViewImpl::getScissorRect");
    const float f = retinaFactor_ * frameZoomFactor_;
    // Inverts setScissorInPoints: with scale 2, origin 0, 40 and f = 1.5, a box at 30, 90 gives
    // 10, 10 again. The fractions dropped when setting are not recovered.
    return {(box[0] - viewPortRect_.x * f) / (scaleX_ * f), (box[1] - viewPortRect_.y * f) / (scaleY_ * f),
            box[2] / (scaleX_ * f), box[3] / (scaleY_ * f)};
}

void GLViewImpl::setFullscreen(int monitorIndex) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    // The index is checked against count before the array is read, since GLFW returns null when it
    // finds no monitor.
    if (!mainWindow_ || monitorIndex < 0 || monitorIndex >= count || !monitors[monitorIndex]) return;
    monitor_ = monitors[monitorIndex];
    const GLFWvidmode* mode = glfwGetVideoMode(monitor_);
    if (mode) glfwSetWindowMonitor(mainWindow_, monitor_, 0, 0, mode->width, mode->height, mode->refreshRate);
}

void GLViewImpl::setFullscreen() {
    // Does nothing once either form has chosen a monitor, whereas the form with an index can move
    // on to another one.
    if (monitor_ || !mainWindow_) return;
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    if (!primary) return;
    monitor_ = primary;
    const GLFWvidmode* mode = glfwGetVideoMode(monitor_);
    if (mode) glfwSetWindowMonitor(mainWindow_, monitor_, 0, 0, mode->width, mode->height, mode->refreshRate);
}

void GLViewImpl::setCursorVisible(bool visible) {
    if (mainWindow_) glfwSetInputMode(mainWindow_, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

void GLViewImpl::setAspectRatio(int numerator, int denominator) {
    if (mainWindow_) glfwSetWindowAspectRatio(mainWindow_, numerator, denominator);
}

// GLFW_DONT_CARE for a minimum or maximum pair leaves that side unlimited.
void GLViewImpl::setWindowSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
    if (mainWindow_) glfwSetWindowSizeLimits(mainWindow_, minWidth, minHeight, maxWidth, maxHeight);
}

void GLViewImpl::hideWindow(bool toTray, const std::string&, const std::string&, const std::string&) {
    if (toTray) log("the notification-area icon is not available on this platform");
    if (mainWindow_) glfwIconifyWindow(mainWindow_);
}

void GLViewImpl::showWindow(bool show) {
    if (!mainWindow_) return;
    show ? glfwShowWindow(mainWindow_) : glfwHideWindow(mainWindow_);
}

dmath::Size GLViewImpl::getClientSize() const {
    int width = 0, height = 0;
    if (mainWindow_) glfwGetWindowSize(mainWindow_, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

// Sets the window directly and leaves screenSize_ and the zoom alone, so the next updateFrameSize
// replaces this size with its own.
void GLViewImpl::setClientSize(int width, int height) {
    if (mainWindow_) glfwSetWindowSize(mainWindow_, width, height);
}

void GLViewImpl::moveWindow(int x, int y) {
    if (mainWindow_) glfwSetWindowPos(mainWindow_, x, y);
}

std::string GLViewImpl::getClipboardString() const {
    const char* text = mainWindow_ ? glfwGetClipboardString(mainWindow_) : nullptr;
    // GLFW owns the text and may free it at the next clipboard call, so it is copied. No window,
    // or a clipboard without text, gives an empty string.
    return text ? text : "";
}

void GLViewImpl::setClipboardString(const std::string& text) {
    if (mainWindow_) glfwSetClipboardString(mainWindow_, text.c_str());
}

}  // namespace engine

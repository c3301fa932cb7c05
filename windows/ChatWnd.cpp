/*
 * Keeps a chat window docked to the game window and draws a node tree of its own into it. The tree
 * is rendered to a texture, which is shown by ChatWndRenderer on the GLFW window or, in capture
 * mode, read back and painted by CaptureWindow. createForView must run first; CreateChatWnd then
 * builds the drawing side and sets created_, before which window input is ignored. syncWithMainWnd
 * does the docking and keeps the recorded client size and the texture in step. Input goes to a
 * weakly held script listener, to the touches and, when forwarding is on, to the game's key queue.
 */
#include "windows/ChatWnd.h"

#include "engine/renderer/GLHeaders.h"
// After GLEW, which must come before any GL header.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>

#include "engine/2d/Node.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/image/PixelFormat.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureReadback.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/ImeInput.h"
#include "engine/window/InputCallbacks.h"
#include "engine/window/InputDispatcher.h"
#include "platform/NotAvailable.h"
#include "script/Call.h"
#include "script/sys/SysChatWndHook.h"
#include "windows/CaptureWindow.h"
#include "windows/ChatGlfwSurface.h"
#include "windows/ChatPlacement.h"
#include "windows/ChatWndRenderer.h"

namespace engine {
namespace {

constexpr int kStartWidth = 284;
constexpr int kMinMaxWidth = 100;
constexpr int kPurgeChatWindow = 1;
constexpr unsigned kDepth24Stencil8 = 0x88F0;
// The two animated cursors are resources of the Windows build.
constexpr int kCursorNotAvailable = 1813;
constexpr int kVirtualKeyReturn = 13;
constexpr std::int64_t kSizeSyncIntervalMs = 15;
constexpr long kTrayMessage = 301;
constexpr long kLeftButtonDown = 513;

// Set by createForView and cleared by DestroyChatWnd. The object can outlive this pointer while
// others still hold references.
ChatWnd* s_chatWnd = nullptr;

// A steady clock, so changes to the system time do not disturb the resize interval; only
// differences between two values mean anything.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Key events of the chat window reach the game view's key queue too while its switch is on.
bool forwarding() { return WndInputManager::getInstance()->getIsOpenWndInput() && GLViewImpl::getInstance(); }

// Looks the window up when the read ends instead of keeping a pointer, so a read that finishes
// after DestroyChatWnd does not reach a dead object.
bool captureDone(int, void*, int width, int height) {
    if (ChatWnd* chat = ChatWnd::getInstance()) chat->onCaptureDone(width, height);
    return true;
}

void onMainWindowMoved() {
    if (ChatWnd::isShowing()) ChatWnd::getInstance()->onMainWndMove();
}

// The chat dispatcher's scene-graph order: the chat root's.
class ChatDrawOrder : public SceneGraphOrder {
public:
    // Holds a reference to the root pointer, not a copy: root_ is still null when ChatWnd is
    // constructed, and the node createWindow assigns later is seen through it.
    explicit ChatDrawOrder(Node* const& root) : root_(root) {}
    void collectDrawOrder(std::vector<DirectorNode*>& nodes) override {
        if (root_) engine::collectDrawOrder(root_, nodes);
    }

private:
    Node* const& root_;
};

}  // namespace

ChatWnd::ChatWnd(GLViewImpl* view)
    : view_(view), dispatcher_(EventDispatcher::create()), drawOrder_(std::make_unique<ChatDrawOrder>(root_)) {
    dispatcher_->setSceneGraphOrder(drawOrder_.get());
    // Stays disabled until setRoot supplies content.
    dispatcher_->setEnabled(false);
    touches_ = std::make_unique<ChatTouches>(*dispatcher_);
    Node::setChatEventDispatcher(dispatcher_);
}

// Flips y by the chat window's client height: with a height of 600, y 100 becomes 500. Without a
// chat window the height counts as 0.
dmath::Vec2 ChatWnd::convertToGL(dmath::Vec2 point) {
    const int height = s_chatWnd ? s_chatWnd->clientHeight_ : 0;
    return {point.x, static_cast<float>(height) - point.y};
}

dmath::Vec2 touchLocationGL(dmath::Vec2 pointInView, bool fromChatWindow) {
    return fromChatWindow ? ChatWnd::convertToGL(pointInView) : Director::getInstance()->convertToGL(pointInView);
}

void ChatWnd::createForView(GLViewImpl* view) {
    // One chat window at a time: further calls do nothing while s_chatWnd is set.
    if (s_chatWnd || !view || !view->getWindow()) return;
    s_chatWnd = new ChatWnd(view);
    int width = 0, height = 0;
    glfwGetWindowSize(view->getWindow(), &width, &height);
    s_chatWnd->createChatWindow(kStartWidth, height, "游戏聊天窗口");
    setWindowMovedHook(&onMainWindowMoved);
    Python::sys::setChatWndCaptionSetter([](const char* caption) {
        if (!isShowing()) return false;
        s_chatWnd->setCaption(caption);
        return true;
    });
    // The purge drops the drawing state but keeps the object and s_chatWnd, so CreateChatWnd can
    // build the window again afterwards.
    addDirectorPurgeStep(kPurgeChatWindow, "chat window", [](bool) {
        if (s_chatWnd) s_chatWnd->releaseRender();
    });
}

bool ChatWnd::createChatWindow(int width, int height, const char* title) {
    if (!view_) return false;
    if (!chatWindow_) {
        const GLContextAttrs attributes = view_->getGLContextAttrs();
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_RED_BITS, attributes.redBits);
        glfwWindowHint(GLFW_GREEN_BITS, attributes.greenBits);
        glfwWindowHint(GLFW_BLUE_BITS, attributes.blueBits);
        glfwWindowHint(GLFW_ALPHA_BITS, attributes.alphaBits);
        // The last argument shares GL objects with the game window's context, which lets this
        // window show a texture rendered there.
        chatWindow_ = glfwCreateWindow(width, height, title, nullptr, view_->getWindow());
    }
    if (!chatWindow_) {
        logError("ERROR_GL:Engine Error: can not create chat window!!!");
        return true;
    }
    glfwSurface_ = std::make_unique<ChatGlfwSurface>(chatWindow_);
    installChatGlfwEvents(chatWindow_, this);
    glfwHideWindow(chatWindow_);
    return true;
}

ChatWnd* ChatWnd::getInstance() { return s_chatWnd; }

bool ChatWnd::isShowing() { return s_chatWnd && s_chatWnd->created_; }

// Can be null, for instance in capture mode before the capture window is opened, so callers test
// the result.
ChatSurface* ChatWnd::surface() const {
    if (useCaptureImage_) return captureWindow_.get();
    return glfwSurface_.get();
}

ChatWnd* ChatWnd::CreateChatWnd(PyObject* listener, int width, int height, int windowType, int positionType,
                                int maxWidth, bool nearParentWithoutBorder, int distanceToParent) {
    ChatWnd* chat = s_chatWnd;
    if (!chat) {
        logError("CreateChatWnd->s_chatWnd is nullptr");
        return nullptr;
    }
    chat->nearParentWithoutBorder_ = nearParentWithoutBorder;
    chat->distanceToParent_ = distanceToParent;
    chat->setEventListner(listener);
    // A repeated call takes one more reference and applies the new listener and placement, but
    // skips createWindow, so its maxWidth has no effect.
    if (chat->created_) {
        log("Engine warnning:CreateChatWnd g_ChatWnd already exist!!");
        chat->retain();
    } else {
        chat->createWindow(width, height, maxWidth);
        chat->created_ = true;
    }
    chat->windowType_ = windowType;
    chat->positionType_ = positionType;
    // The requested side becomes the current one, so docking judges by where the chat window lies
    // and falls back to this side when no test accepts.
    chat->currentSide_ = positionType;
    // Must come before the sync, which returns at once when the surface is hidden.
    if (ChatSurface* surface = chat->surface()) surface->show();
    chat->syncWithMainWnd(width, height, false, true);
    return chat;
}

void ChatWnd::DestroyChatWnd() {
    ChatWnd* chat = s_chatWnd;
    if (!chat) return;
    // The object stays until its last reference goes; it is never made again.
    chat->release();
    s_chatWnd = nullptr;
}

// Also runs again after releaseRender, so the root, renderer and capture window are made only when
// absent. The maximum width and client height must be settled before resetRenderTexture, which
// takes its size from them.
void ChatWnd::createWindow(int width, int height, int maxWidth) {
    if (!root_) {
        root_ = Node::create();
        root_->retain();
        root_->setChatWndNode(true);
        root_->onEnter();  // running, as if it had entered a scene
    }
    if (maxWidth == 0) {
        const int frameWidth = static_cast<int>(view_->getFrameSize().width);
        const GLFWvidmode* mode = glfwGetPrimaryMonitor() ? glfwGetVideoMode(glfwGetPrimaryMonitor()) : nullptr;
        const int screenWidth = mode ? mode->width : frameWidth * 2;
        // By default the chat window may use the screen width the game leaves free, but no more
        // than the game's own: a 1280-wide frame on a 1920-wide screen gives min(1280, 640) = 640.
        maxWidth = std::min(frameWidth, screenWidth - frameWidth);
    }
    // A game as wide as the screen leaves 0, which is raised here to 100 or to the minimum width,
    // whichever is larger.
    maxWidth_ = std::max({maxWidth, minWidth_, kMinMaxWidth});
    if (useCaptureImage_) {
        if (!captureWindow_) openCaptureWindow(width, height);
    } else if (chatWindow_ && !renderer_) {
        renderer_ = new ChatWndRenderer(chatWindow_);
        renderer_->init(width, height, view_->getWindow());
    }
    if (ChatSurface* shown = surface()) shown->clientSize(clientWidth_, clientHeight_);
    resetRenderTexture();
}

// The texture is as wide as the maximum width, not the client area, so a change of width alone
// needs no new texture. On failure renderTexture_ is left null, which makes render and
// getWndPixelData return early.
bool ChatWnd::resetRenderTexture() {
    if (renderTexture_) renderTexture_->release();
    renderTexture_ = RenderTexture::create(maxWidth_, clientHeight_, static_cast<int>(PixelFormat::RGBA8888),
                                           kDepth24Stencil8);
    if (!renderTexture_) {
        logError("Engine Error:ChatWnd resetRenderTexture error,w:%d,h:%d!!", clientWidth_, clientHeight_);
        return false;
    }
    renderTexture_->retain();
    if (useCaptureImage_) {
        // Four bytes a pixel: 640 by 600 needs 1,536,000 bytes. The buffers are told whether a
        // read is still running, since that read writes into one of their blocks.
        buffers_.reset(static_cast<std::size_t>(maxWidth_) * static_cast<std::size_t>(clientHeight_) * 4,
                       captureInFlight_);
        return true;
    }
    Texture2D* texture = renderTexture_->getSprite() ? renderTexture_->getSprite()->getTexture() : nullptr;
    // The renderer must be given the new texture, as the one it was showing has just been
    // released.
    if (renderer_ && texture) renderer_->setTexture(texture->getProxy());
    if (renderer_) renderer_->setSize(maxWidth_, clientHeight_);
    return true;
}

// A width or height of 0 means as now. keep moves the window without recording its client size or
// telling the listener; first measures the frame and runs a second pass.
void ChatWnd::syncWithMainWnd(int width, int height, bool keep, bool first) {
    GLFWwindow* main = view_ ? view_->getWindow() : nullptr;
    ChatSurface* outer = surface();
    // Nothing is placed while either window is hidden or minimised, so callers that want a hidden
    // chat window docked show it first.
    if (!main || !outer || !glfwShownAndNotMinimised(main) || !outer->isShownAndNotMinimised()) return;
    const chat::Rect mainRect = glfwOuterRect(main);
    const chat::Rect outerRect = outer->outerRect();
    chat::Placement placed;
    if (windowType_ == 0) {
        int mainClientWidth = 0, mainClientHeight = 0;
        glfwGetWindowSize(main, &mainClientWidth, &mainClientHeight);
        placed = chat::placeSideBySide(
            {mainRect, outerRect, width, mainClientWidth, false, nearParentWithoutBorder_, distanceToParent_});
    } else {
        chat::Rect requested = outerRect;
        // The top left corner stays and only the far edges move, so the side tests see the window
        // where it is now but at its new size.
        if (width) requested.right = requested.left + width;
        if (height) requested.bottom = requested.top + height;
        placed = chat::placeDocked({mainRect, requested, glfwWorkArea(main), currentSide_, positionType_});
    }
    currentSide_ = placed.side;
    // Happens when the game fills the work area's width and no room is left at its side. The side
    // stored above is kept all the same.
    if (placed.width <= 0 || placed.height <= 0) return;
    // The minimum is applied last, so it wins when it exceeds the maximum. A placed width of 900
    // with limits 200 and 640 becomes 640.
    outer->placeOuter(placed.x, placed.y, std::max(std::min(placed.width, maxWidth_), minWidth_), placed.height);
    int clientWidth = 0, clientHeight = 0;
    outer->clientSize(clientWidth, clientHeight);
    // If 284 is requested and the client area measures 268, the frame takes 16, and 2 * 284 - 268
    // = 300 is the outer width that leaves 284 inside.
    if (first) {
        // The second pass gives the client area, not the outer window, the requested size.
        showAndSync(2 * width - clientWidth, 2 * height - clientHeight, false);
        return;
    }
    if (!created_ || keep) return;
    clientWidth_ = clientWidth;
    // The listener is told before clientHeight_ and the texture follow, so code it calls still
    // meets the old height there.
    callListener("OnPosOrSizeChanged", "(iii)", currentSide_, clientWidth_, clientHeight);
    if (clientHeight != clientHeight_) {
        clientHeight_ = clientHeight;
        resetRenderTexture();
    }
}

void ChatWnd::showAndSync(int width, int height, bool keep) {
    if (ChatSurface* shown = surface()) shown->show();
    syncWithMainWnd(width, height, keep, false);
}

void ChatWnd::setPosType(int side) {
    // The cast turns 255 into -1, meaning no side yet. The placement that follows can still settle
    // on another side, because its tests run again.
    currentSide_ = static_cast<signed char>(side);
    syncWithMainWnd(0, 0, true, false);
}

void ChatWnd::setMaxWidth(int width) {
    width = std::max({width, minWidth_, kMinMaxWidth});
    if (width == maxWidth_) return;
    maxWidth_ = width;
    // Before CreateChatWnd there is no texture to rebuild, and createWindow will set the maximum
    // from its own argument.
    if (created_ && !resetRenderTexture()) logError("ChatWnd::setMaxWidth error!");
}

void ChatWnd::setMinWidth(int width) {
    if (width == minWidth_) return;
    minWidth_ = width;
    // Only a window that is now too narrow is placed again; the clamp in syncWithMainWnd then
    // widens it.
    if (clientWidth_ < minWidth_) syncWithMainWnd(0, 0, false, false);
}

void ChatWnd::setShow(bool show) {
    ChatSurface* shown = surface();
    if (!shown) return;
    if (!show) {
        shown->hide();
        return;
    }
    if (shown->isShown()) return;
    // Docks again as well as showing, because moves of the game window are not followed while the
    // chat window is hidden.
    showAndSync(0, 0, false);
}

void ChatWnd::setUseCaptureImage(bool on) {
    if (on == useCaptureImage_) return;
    ChatSurface* current = surface();
    // The rectangle is read and the old surface hidden before the switch, since surface() returns
    // the other window once useCaptureImage_ changes.
    const chat::Rect outer = current ? current->outerRect() : chat::Rect{0, 0, kStartWidth, clientHeight_};
    if (current) current->hide();
    if (on) enterCaptureMode(outer.width(), outer.height());
    else leaveCaptureMode(outer.width(), outer.height());
    if (!created_) return;
    resetRenderTexture();
    showAndSync(0, 0, false);
}

void ChatWnd::openCaptureWindow(int width, int height) {
    captureWindow_ = CaptureWindow::create(width, height, glfwGetX11Window(view_->getWindow()));
    // A caption set before this window existed is applied now.
    if (captureWindow_ && !caption_.empty()) captureWindow_->setTitle(caption_.c_str());
}

void ChatWnd::setCaption(const std::string& caption) {
    caption_ = caption;
    if (glfwSurface_) glfwSurface_->setTitle(caption_.c_str());
    if (captureWindow_) captureWindow_->setTitle(caption_.c_str());
}

void ChatWnd::enterCaptureMode(int width, int height) {
    delete renderer_;
    renderer_ = nullptr;
    useCaptureImage_ = true;
    // Before CreateChatWnd only the mode is recorded; createWindow opens the capture window later.
    if (created_ && !captureWindow_) openCaptureWindow(width, height);
}

void ChatWnd::leaveCaptureMode(int width, int height) {
    captureWindow_.reset();
    // A read may still be writing into a block. The reference render took on it keeps that block
    // alive until onCaptureDone.
    buffers_.clear(captureInFlight_);
    useCaptureImage_ = false;
    if (created_ && chatWindow_ && !renderer_) {
        renderer_ = new ChatWndRenderer(chatWindow_);
        renderer_->init(width, height, view_->getWindow());
    }
}

int ChatWnd::setCursor(int type) {
    if (type == cursorType_ || (cursorType_ == 0 && type != 1 && type != 2)) return 0;
    // Stored before the result is decided, so asking for cursor 1 returns 1813 the first time and
    // 0 when repeated.
    cursorType_ = type;
    if (type != 1 && type != 2) return 0;
    platform::reportNotAvailable("the chat window's animated cursors");
    return kCursorNotAvailable;
}

void ChatWnd::setRoot(Node* node) {
    // Ignored until createWindow has made the root. A null node empties the window and disables
    // the dispatcher.
    if (node == content_ || !root_) return;
    if (content_) root_->removeChild(content_, true);
    dispatcher_->setEnabled(node != nullptr);
    if (node) root_->addChild(node);
    content_ = node;
}

void ChatWnd::setEventListner(PyObject* listener) {
    Py_CLEAR(listener_);
    if (!listener || listener == Py_None) return;
    // A weak reference, so the window does not keep its listener alive. Objects that do not
    // support weak references raise an error, which is cleared, leaving no listener.
    listener_ = PyWeakref_NewRef(listener, nullptr);
    if (!listener_) PyErr_Clear();
}

void ChatWnd::callListener(const char* method, const char* format, ...) {
    PyObject* listener = listener_ ? Python::getWeakRefTarget(listener_) : nullptr;
    if (!listener || listener == Py_None) return;
    // Listeners may implement just the methods they want; a missing one is skipped.
    if (!PyObject_HasAttrString(listener, method)) return;
    // Held for the length of the call, as the method may drop the last other reference to its own
    // object.
    Py_INCREF(listener);
    va_list args;
    va_start(args, format);
    Python::callMethodV(listener, method, nullptr, nullptr, format, args);
    va_end(args);
    Py_DECREF(listener);
}

void ChatWnd::onMainWndMove() {
    // Only window type 0 follows the game window when it moves, and only while autoSync_ is on.
    if (windowType_ == 0 && autoSync_) syncWithMainWnd(0, 0, false, false);
}

void ChatWnd::onMouseEvent(const ChatMouseRecord& record) {
    int button = record.button;
    // All buttons share touch id 0. A second press while one is held starts no new touch, because
    // ChatTouches ignores a mapped id, and the first release ends the touch. The listener still
    // hears of every press and release.
    const int id = 0;
    if (record.type == ChatMouseRecord::kDown) {
        input_.heldButton = record.button;
        input_.buttonHeld = true;
        const std::uint8_t mode = record.button == 1 ? Touch::kRightButton
                                  : record.button == 2 ? Touch::kMiddleButton
                                                       : Touch::kPlain;
        touches_->begin(1, &id, &mode, &record.x, &record.y);
    } else if (record.type == ChatMouseRecord::kUp) {
        if (input_.buttonHeld) {
            input_.buttonHeld = false;
            touches_->end(ChatTouches::kEnded, 1, &id, &record.x, &record.y);
        }
    } else if (record.type == ChatMouseRecord::kMove) {
        // Moves carry the held button, or 0 when none is held, which is also the left button's
        // number.
        button = input_.buttonHeld ? input_.heldButton : 0;
        if (input_.buttonHeld) touches_->move(1, &id, &record.x, &record.y);
    }
    // The listener gets y measured from the bottom, while the touches above take it from the top
    // and convert it later.
    callListener("OnMouseEvent", "(iiffBf)", record.type, button, static_cast<double>(record.x),
                 static_cast<double>(clientHeight_ - record.y), static_cast<int>(record.wheelDirection),
                 static_cast<double>(record.wheelSteps));
}

void ChatWnd::onKeyEvent(bool down, int code) { callListener("OnKeyEvent", "(Bi)", down ? 1 : 0, code); }

void ChatWnd::onChar(int code) { callListener("OnChar", "(i)", code); }

void ChatWnd::onIMECharInput(int code) { callListener("OnIMECharInput", "(i)", code); }

void ChatWnd::setCapture() { ++captureCount_; }

// Stops at 0, so a release without a matching press does not upset later counts.
void ChatWnd::releaseCapture() { captureCount_ = std::max(0, captureCount_ - 1); }

// ---- input of the window that shows the chat scene; nothing before CreateChatWnd ----

void ChatWnd::onPointerMove(float x, float y) {
    if (!isShowing()) return;
    input_.cursorX = x;
    input_.cursorY = y;
    // Moving over the chat window while the game has the focus gives the chat window the focus.
    ChatSurface* shown = surface();
    if (shown && !shown->isFocused() && view_ && glfwGetWindowAttrib(view_->getWindow(), GLFW_FOCUSED)) shown->focus();
    ChatMouseRecord record;
    record.type = ChatMouseRecord::kMove;
    record.x = x;
    record.y = y;
    onMouseEvent(record);
}

void ChatWnd::onButton(int button, bool pressed) {
    if (!isShowing()) return;
    // The middle button does not take part in the capture count.
    if (button != 2) pressed ? setCapture() : releaseCapture();
    ChatMouseRecord record;
    record.type = pressed ? ChatMouseRecord::kDown : ChatMouseRecord::kUp;
    record.button = button;
    // Button events bring no position, so the last pointer move supplies it.
    record.x = input_.cursorX;
    record.y = input_.cursorY;
    onMouseEvent(record);
}

void ChatWnd::onWheel(int delta) {
    if (isShowing()) onMouseEvent(input_.wheel.turn(delta));
}

// Key codes are the negated virtual keys; with Alt held the keys are the system keys, whose
// release is reported positive and whose Enter release (Alt+Enter) is not reported.
void ChatWnd::onKey(int virtualKey, bool pressed, bool alt) {
    if (!isShowing()) return;
    if (pressed) {
        // The queue tells press from release by sign, the listener by its first argument. For key
        // 65 the press is -65 to both; the release is 65 to the queue and -65 to the listener, or
        // 65 to both with Alt held.
        if (forwarding()) wndKeyInput().pushKey(-virtualKey);
        onKeyEvent(true, -virtualKey);
    } else if (!alt) {
        if (forwarding()) wndKeyInput().pushKey(virtualKey);
        onKeyEvent(false, -virtualKey);
    } else if (virtualKey != kVirtualKeyReturn) {
        onKeyEvent(false, virtualKey);
        if (forwarding()) wndKeyInput().pushKey(virtualKey);
    }
}

void ChatWnd::onImeKey(int virtualKey) {
    if (isShowing()) onIMECharInput(-virtualKey);
}

void ChatWnd::onCharacter(unsigned codepoint) {
    if (!isShowing()) return;
    if (forwarding()) wndKeyInput().pushCodepoint(codepoint);
    // The listener gets the negated codepoint, so 'A' arrives as -65, while the queue takes it
    // unchanged.
    onChar(-static_cast<int>(codepoint));
}

void ChatWnd::onResized() {
    if (!isShowing()) return;
    // A resize by the user; the ones a placement made are already in the client size.
    ChatSurface* shown = surface();
    int width = 0, height = 0;
    if (shown) shown->clientSize(width, height);
    const std::int64_t now = nowMs();
    // Placing the window causes resize events itself, so known sizes and events within 15 ms of
    // the last sync are dropped: after a sync at 1000, one at 1015 is ignored and one at 1016 is
    // handled.
    if ((width == clientWidth_ && height == clientHeight_) || now - lastSizeSyncMs_ <= kSizeSyncIntervalMs) return;
    lastSizeSyncMs_ = now;
    syncWithMainWnd(0, 0, false, false);
}

void ChatWnd::onFocusChanged(bool focused) {
    // Releases that happen while another window has the focus do not arrive here, so keys still
    // held would stay down in the queue.
    if (isShowing() && !focused && forwarding()) wndKeyInput().releaseAllKeys();
}

void ChatWnd::onCloseRequest() {
    if (isShowing() && forwarding()) wndKeyInput().pushKey(WndKeyInputQueue::kCloseRequest);
}

void ChatWnd::onExposed() {
    if (isShowing()) paintCapture();
}

void ChatWnd::postMessage(int message, long wParam, long lParam) {
    retain();  // until the message has run
    getGameScheduler()->performFunctionInGameThread([this, message, wParam, lParam] {
        // The window may have been destroyed or purged between posting and running, so this is
        // tested again. The release comes last because it can delete the object.
        if (isShowing() && s_chatWnd == this) handleMessage(message, wParam, lParam);
        release();
    });
}

void ChatWnd::handleMessage(int message, long wParam, long lParam) {
    ChatSurface* shown = surface();
    if (!shown) return;
    switch (message) {
        case 0:
            // The low 16 bits of wParam choose show or hide. lParam packs the size, width in the
            // low half: 0x0258011C is 284 wide and 600 high.
            if (wParam & 0xFFFF)
                showAndSync(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF), false);
            else
                shown->hide();
            break;
        case 1: {
            const chat::Rect outer = shown->outerRect();
            Python::callModuleFunction("windowsmessage", "WndPos", nullptr, nullptr, "(ii)", outer.left, outer.top);
            break;
        }
        case 2: {
            const chat::Rect outer = shown->outerRect();
            // Moves the window freely at its present size, without docking; a later sync can dock
            // it again.
            shown->placeOuter(static_cast<int>(wParam), static_cast<int>(lParam), outer.width(), outer.height());
            log("%s", std::string(55, '>').c_str());
            break;
        }
        case kTrayMessage:
            // There is no tray icon here; a click on it would bring the window back.
            if (lParam == kLeftButtonDown) {
                if (chatWindow_ && !useCaptureImage_) glfwRestoreWindow(chatWindow_);
                shown->show();
            }
            break;
        default:
            break;
    }
}

// Samples count points spread evenly over the visible part of the texture and returns three values
// for each. Failure gives an empty list.
std::vector<int> ChatWnd::getWndPixelData(int count) {
    if (count <= 0 || !surface() || !renderTexture_ || !renderTexture_->getSprite()) return {};
    Texture2D* texture = renderTexture_->getSprite()->getTexture();
    const int width = std::min(clientWidth_, maxWidth_), height = clientHeight_;
    int bytesPerPixel = 0;
    const std::uint8_t* pixels = texture ? dumpTexturePixels(*texture, true, &bytesPerPixel) : nullptr;
    if (!pixels || bytesPerPixel < 3 || width <= 0 || height <= 0) {
        logError("Py_GetChatWndValue failed,ret:%d", 0);
        return {};
    }
    const long long area = static_cast<long long>(width) * height;
    long long step = area / (count + 1);
    // A step of whole rows would put all samples in one column. For 100 by 10 pixels and 4 points,
    // 1000 / 5 = 200 becomes 199, so the columns are 99, 98, 97 and 96. With at least as many
    // points as pixels the step is 0 and the first pixel repeats.
    if (step > 0 && step % width == 0) --step;
    std::vector<int> values;
    values.reserve(static_cast<std::size_t>(count) * 3);
    for (int i = 1; i <= count; ++i) {
        const long long index = std::min(step * i, area - 1);
        const long long row = index / width, column = index % width;
        // Rows are as long as the texture is wide, which can be more than the client width used
        // for the sampling.
        const std::uint8_t* pixel = pixels + (row * texture->getPixelsWide() + column) * bytesPerPixel;
        values.insert(values.end(), {pixel[0], pixel[1], pixel[2]});
    }
    return values;
}

void ChatWnd::pollEvents() {
    // Pumps the capture window alone; the GLFW window's input arrives through the callbacks
    // installed in createChatWindow.
    if (captureWindow_) captureWindow_->pumpEvents(*this);
}

void ChatWnd::render() {
    ChatSurface* shown = surface();
    if (!shown || !content_ || !renderTexture_ || !shown->isShown()) return;
    // One read at a time: frames that come due while it runs are skipped, not queued.
    if (useCaptureImage_ && captureInFlight_) return;
    // The root belongs to no scene, so it is visited here by hand, between begin and end, to land
    // in the texture.
    renderTexture_->beginWithClear(0, 0, 0, 0);
    root_->visit();
    renderTexture_->end();
    if (!useCaptureImage_) {
        if (renderer_) renderer_->postRenderCommand();
        return;
    }
    // A buffer whose block could not be had is never read into: that frame is not shown.
    if (CaptureBlock* block = buffers_.nextBlock()) {
        // Held until the read has come back: new buffers may drop it while the render thread
        // still writes into it.
        block->retain();
        blockInFlight_ = block;
        renderTexture_->captureImage(0, false, &captureDone, block->data(), block->size());
        captureInFlight_ = true;
    }
}

void ChatWnd::onCaptureDone(int width, int height) {
    // Gives back the reference render took, even when the picture is no longer wanted because the
    // mode changed or the window was purged meanwhile.
    if (blockInFlight_) blockInFlight_->release();
    blockInFlight_ = nullptr;
    captureInFlight_ = false;
    if (created_ && useCaptureImage_ && buffers_.onReadDone(width, height)) paintCapture();
}

void ChatWnd::paintCapture() {
    // Also used when the window is exposed, so the last finished picture is painted again without
    // a new render.
    const std::uint8_t* picture = buffers_.readyPicture();
    if (!captureWindow_ || !picture) return;
    if (!captureWindow_->paint(picture, buffers_.capturedWidth(), buffers_.capturedHeight()))
        logError("Error->ChatWnd SetDIBitsToDevice: Tex(w,h):(%d,%d);(iw,ih):(%d,%d)!!!", clientWidth_, clientHeight_,
                 buffers_.capturedWidth(), buffers_.capturedHeight());
}

void ChatWnd::dropContent() {
    if (root_ && content_) root_->removeChild(content_, true);
    content_ = nullptr;
    Py_CLEAR(listener_);
}

void ChatWnd::releaseRender() {
    dropContent();
    if (renderTexture_) renderTexture_->release();
    renderTexture_ = nullptr;
    buffers_.clear(captureInFlight_);
    // Turns input off until the next CreateChatWnd. The root, the renderer and the windows stay
    // for it to reuse.
    created_ = false;
    if (ChatSurface* shown = surface()) shown->hide();
}

ChatWnd::~ChatWnd() {
    delete renderer_;
    captureWindow_.reset();
    dropContent();
    // The touches go before the dispatcher they refer to, and nodes stop pointing at that
    // dispatcher before its release at the end.
    touches_.reset();
    Node::setChatEventDispatcher(nullptr);
    if (renderTexture_) renderTexture_->release();
    if (root_) {
        // Pairs with the onEnter call in createWindow, since no scene does this for the root.
        root_->onExit();
        root_->release();
    }
    root_ = nullptr;
    dispatcher_->release();
}

}  // namespace engine

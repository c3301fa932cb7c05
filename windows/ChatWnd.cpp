#include "windows/ChatWnd.h"

#include "engine/renderer/GLHeaders.h"
// After GLEW, which must come before any GL header.
#include <GLFW/glfw3.h>

#include <algorithm>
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
#include "engine/window/InputDispatcher.h"
#include "engine/window/KeyboardCodes.h"
#include "platform/NotAvailable.h"
#include "script/Call.h"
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

ChatWnd* s_chatWnd = nullptr;

chat::Rect outerRect(GLFWwindow* window) {
    int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowPos(window, &x, &y);
    glfwGetWindowSize(window, &width, &height);
    glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
    return {x - left, y - top, x + width + right, y + height + bottom};
}

int clientWidthOf(GLFWwindow* window) {
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    return width;
}

// Moves and sizes a window by its outer rectangle.
void placeOuter(GLFWwindow* window, int x, int y, int width, int height) {
    int left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
    glfwSetWindowSize(window, std::max(1, width - left - right), std::max(1, height - top - bottom));
    glfwSetWindowPos(window, x + left, y + top);
}

chat::Rect workArea(GLFWwindow* window) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    int x = 0, y = 0, width = 0, height = 0;
    if (monitor) glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
    if (width <= 0 || height <= 0) {
        const chat::Rect main = outerRect(window);
        return {0, 0, main.right, main.bottom};
    }
    return {x, y, x + width, y + height};
}

bool shownAndNotMinimised(GLFWwindow* window) {
    return window && glfwGetWindowAttrib(window, GLFW_VISIBLE) && !glfwGetWindowAttrib(window, GLFW_ICONIFIED);
}

// The chat dispatcher's scene-graph order: the chat root's.
class ChatDrawOrder : public SceneGraphOrder {
public:
    explicit ChatDrawOrder(Node* const& root) : root_(root) {}
    void collectDrawOrder(std::vector<DirectorNode*>& nodes) override {
        if (root_) engine::collectDrawOrder(root_, nodes);
    }

private:
    Node* const& root_;
};

ChatWnd* chatOf(GLFWwindow*) { return ChatWnd::isShowing() ? ChatWnd::getInstance() : nullptr; }

void onCursorPos(GLFWwindow* window, double x, double y) {
    ChatWnd* chat = chatOf(window);
    if (!chat) return;
    chat->input().cursorX = static_cast<float>(x);
    chat->input().cursorY = static_cast<float>(y);
    ChatMouseRecord record;
    record.type = ChatMouseRecord::kMove;
    record.x = static_cast<float>(x);
    record.y = static_cast<float>(y);
    chat->onMouseEvent(record);
}

void onMouseButton(GLFWwindow* window, int button, int action, int) {
    ChatWnd* chat = chatOf(window);
    if (!chat) return;
    ChatMouseRecord record;
    record.type = action == GLFW_PRESS ? ChatMouseRecord::kDown : ChatMouseRecord::kUp;
    record.button = button == GLFW_MOUSE_BUTTON_RIGHT ? 1 : button == GLFW_MOUSE_BUTTON_MIDDLE ? 2 : 0;
    record.x = chat->input().cursorX;
    record.y = chat->input().cursorY;
    chat->onMouseEvent(record);
}

void onScroll(GLFWwindow* window, double, double notches) {
    if (ChatWnd* chat = chatOf(window))
        chat->onMouseEvent(chat->input().wheel.turn(static_cast<int>(notches * ChatWheel::kDeltaPerStep)));
}

// Key codes are the negated virtual keys; with Alt held the keys are the system keys, whose
// release is reported positive and whose Enter release (Alt+Enter) is not reported.
void onKey(GLFWwindow* window, int key, int, int action, int mods) {
    ChatWnd* chat = chatOf(window);
    const int virtualKey = virtualKeyOfGlfwKey(key);
    if (!chat || !virtualKey || action == GLFW_REPEAT) return;
    const bool alt = (mods & GLFW_MOD_ALT) != 0;
    if (action == GLFW_PRESS) {
        chat->onKeyEvent(true, -virtualKey);
    } else if (!alt) {
        chat->onKeyEvent(false, -virtualKey);
    } else if (key != GLFW_KEY_ENTER && key != GLFW_KEY_KP_ENTER) {
        chat->onKeyEvent(false, virtualKey);
    }
}

void onCharacter(GLFWwindow* window, unsigned codepoint) {
    if (ChatWnd* chat = chatOf(window)) chat->onChar(-static_cast<int>(codepoint));
}

void installCallbacks(GLFWwindow* window) {
    glfwSetCursorPosCallback(window, onCursorPos);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetScrollCallback(window, onScroll);
    glfwSetKeyCallback(window, onKey);
    glfwSetCharCallback(window, onCharacter);
}

}  // namespace

ChatWnd::ChatWnd(GLViewImpl* view)
    : view_(view), dispatcher_(EventDispatcher::create()), drawOrder_(std::make_unique<ChatDrawOrder>(root_)) {
    dispatcher_->setSceneGraphOrder(drawOrder_.get());
    dispatcher_->setEnabled(false);
    touches_ = std::make_unique<ChatTouches>(*dispatcher_);
    Node::setChatEventDispatcher(dispatcher_);
}

dmath::Vec2 ChatWnd::convertToGL(dmath::Vec2 point) {
    const int height = s_chatWnd ? s_chatWnd->clientHeight_ : 0;
    return {point.x, static_cast<float>(height) - point.y};
}

dmath::Vec2 touchLocationGL(dmath::Vec2 pointInView, bool fromChatWindow) {
    return fromChatWindow ? ChatWnd::convertToGL(pointInView) : Director::getInstance()->convertToGL(pointInView);
}

void ChatWnd::createForView(GLViewImpl* view) {
    if (s_chatWnd || !view || !view->getWindow()) return;
    s_chatWnd = new ChatWnd(view);
    int width = 0, height = 0;
    glfwGetWindowSize(view->getWindow(), &width, &height);
    s_chatWnd->createChatWindow(kStartWidth, height, "游戏聊天窗口");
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
        chatWindow_ = glfwCreateWindow(width, height, title, nullptr, view_->getWindow());
    }
    if (!chatWindow_) {
        logError("ERROR_GL:Engine Error: can not create chat window!!!");
        return true;
    }
    installCallbacks(chatWindow_);
    glfwHideWindow(chatWindow_);
    return true;
}

ChatWnd* ChatWnd::getInstance() { return s_chatWnd; }

bool ChatWnd::isShowing() { return s_chatWnd && s_chatWnd->created_; }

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
    if (chat->created_) {
        log("Engine warnning:CreateChatWnd g_ChatWnd already exist!!");
        chat->retain();
    } else {
        chat->createWindow(width, height, maxWidth);
        chat->created_ = true;
    }
    chat->windowType_ = windowType;
    chat->positionType_ = positionType;
    chat->currentSide_ = positionType;
    if (chat->chatWindow_) glfwShowWindow(chat->chatWindow_);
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
        maxWidth = std::min(frameWidth, screenWidth - frameWidth);
    }
    maxWidth_ = std::max({maxWidth, minWidth_, kMinMaxWidth});
    if (chatWindow_ && !renderer_) {
        renderer_ = new ChatWndRenderer(chatWindow_);
        renderer_->init(width, height, view_->getWindow());
        glfwGetWindowSize(chatWindow_, &clientWidth_, &clientHeight_);
    }
    resetRenderTexture();
}

bool ChatWnd::resetRenderTexture() {
    if (renderTexture_) renderTexture_->release();
    renderTexture_ = RenderTexture::create(maxWidth_, clientHeight_, static_cast<int>(PixelFormat::RGBA8888),
                                           kDepth24Stencil8);
    if (!renderTexture_) {
        logError("Engine Error:ChatWnd resetRenderTexture error,w:%d,h:%d!!", clientWidth_, clientHeight_);
        return false;
    }
    renderTexture_->retain();
    Texture2D* texture = renderTexture_->getSprite() ? renderTexture_->getSprite()->getTexture() : nullptr;
    if (renderer_ && texture) renderer_->setTexture(texture->getProxy());
    if (renderer_) renderer_->setSize(maxWidth_, clientHeight_);
    return true;
}

void ChatWnd::syncWithMainWnd(int width, int height, bool keep, bool first) {
    GLFWwindow* main = view_ ? view_->getWindow() : nullptr;
    if (!main || !shownAndNotMinimised(main) || !shownAndNotMinimised(chatWindow_)) return;
    const chat::Rect mainRect = outerRect(main);
    const chat::Rect outer = outerRect(chatWindow_);
    chat::Placement placed;
    if (windowType_ == 0) {
        placed = chat::placeSideBySide(
            {mainRect, outer, width, clientWidthOf(main), false, nearParentWithoutBorder_, distanceToParent_});
    } else {
        chat::Rect requested = outer;
        if (width) requested.right = requested.left + width;
        if (height) requested.bottom = requested.top + height;
        placed = chat::placeDocked({mainRect, requested, workArea(main), currentSide_, positionType_});
    }
    currentSide_ = placed.side;
    if (placed.width <= 0 || placed.height <= 0) return;
    placeOuter(chatWindow_, placed.x, placed.y, std::max(std::min(placed.width, maxWidth_), minWidth_), placed.height);
    if (first) {
        // The second pass gives the client area, not the outer window, the requested size.
        int clientWidth = 0, clientHeight = 0;
        glfwGetWindowSize(chatWindow_, &clientWidth, &clientHeight);
        showAndSync(2 * width - clientWidth, 2 * height - clientHeight, false);
        return;
    }
    if (!created_ || keep) return;
    int clientWidth = 0, clientHeight = 0;
    glfwGetWindowSize(chatWindow_, &clientWidth, &clientHeight);
    clientWidth_ = clientWidth;
    callListener("OnPosOrSizeChanged", "(iii)", currentSide_, clientWidth_, clientHeight);
    if (clientHeight != clientHeight_) {
        clientHeight_ = clientHeight;
        resetRenderTexture();
    }
}

void ChatWnd::showAndSync(int width, int height, bool keep) {
    if (chatWindow_) glfwShowWindow(chatWindow_);
    syncWithMainWnd(width, height, keep, false);
}

void ChatWnd::setPosType(int side) {
    currentSide_ = static_cast<signed char>(side);
    syncWithMainWnd(0, 0, true, false);
}

void ChatWnd::setMaxWidth(int width) {
    width = std::max({width, minWidth_, kMinMaxWidth});
    if (width == maxWidth_) return;
    maxWidth_ = width;
    if (created_ && !resetRenderTexture()) logError("ChatWnd::setMaxWidth error!");
}

void ChatWnd::setMinWidth(int width) {
    if (width == minWidth_) return;
    minWidth_ = width;
    if (clientWidth_ < minWidth_) syncWithMainWnd(0, 0, false, false);
}

void ChatWnd::setShow(bool show) {
    if (!chatWindow_) return;
    if (!show) {
        glfwHideWindow(chatWindow_);
        return;
    }
    if (glfwGetWindowAttrib(chatWindow_, GLFW_VISIBLE)) return;
    showAndSync(0, 0, false);
}

void ChatWnd::setUseCaptureImage(bool on) {
    // The picture-painting window is not built: the chat window stays a GL window.
    if (on) platform::reportNotAvailable("the chat window's capture mode");
}

int ChatWnd::setCursor(int type) {
    if (type == cursorType_ || (cursorType_ == 0 && type != 1 && type != 2)) return 0;
    cursorType_ = type;
    if (type != 1 && type != 2) return 0;
    platform::reportNotAvailable("the chat window's animated cursors");
    return kCursorNotAvailable;
}

void ChatWnd::setRoot(Node* node) {
    if (node == content_ || !root_) return;
    if (content_) root_->removeChild(content_, true);
    dispatcher_->setEnabled(node != nullptr);
    if (node) root_->addChild(node);
    content_ = node;
}

void ChatWnd::setEventListner(PyObject* listener) {
    Py_CLEAR(listener_);
    if (!listener || listener == Py_None) return;
    listener_ = PyWeakref_NewRef(listener, nullptr);
    if (!listener_) PyErr_Clear();
}

void ChatWnd::callListener(const char* method, const char* format, ...) {
    PyObject* listener = listener_ ? Python::getWeakRefTarget(listener_) : nullptr;
    if (!listener || listener == Py_None) return;
    if (!PyObject_HasAttrString(listener, method)) return;
    Py_INCREF(listener);
    va_list args;
    va_start(args, format);
    Python::callMethodV(listener, method, nullptr, nullptr, format, args);
    va_end(args);
    Py_DECREF(listener);
}

void ChatWnd::onMainWndMove() {
    if (autoSync_) syncWithMainWnd(0, 0, false, false);
}

void ChatWnd::onMouseEvent(const ChatMouseRecord& record) {
    int button = record.button;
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
        button = input_.buttonHeld ? input_.heldButton : 0;
        if (input_.buttonHeld) touches_->move(1, &id, &record.x, &record.y);
    }
    callListener("OnMouseEvent", "(iiffBf)", record.type, button, static_cast<double>(record.x),
                 static_cast<double>(clientHeight_ - record.y), static_cast<int>(record.wheelDirection),
                 static_cast<double>(record.wheelSteps));
}

void ChatWnd::onKeyEvent(bool down, int code) { callListener("OnKeyEvent", "(Bi)", down ? 1 : 0, code); }

void ChatWnd::onChar(int code) { callListener("OnChar", "(i)", code); }

void ChatWnd::postMessage(int message, long wParam, long lParam) {
    retain();  // until the message has run
    getGameScheduler()->performFunctionInGameThread([this, message, wParam, lParam] {
        if (isShowing() && s_chatWnd == this) handleMessage(message, wParam, lParam);
        release();
    });
}

void ChatWnd::handleMessage(int message, long wParam, long lParam) {
    if (!chatWindow_) return;
    switch (message) {
        case 0:
            if (wParam & 0xFFFF)
                showAndSync(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF), false);
            else
                glfwHideWindow(chatWindow_);
            break;
        case 1: {
            const chat::Rect outer = outerRect(chatWindow_);
            Python::callModuleFunction("windowsmessage", "WndPos", nullptr, nullptr, "(ii)", outer.left, outer.top);
            break;
        }
        case 2: {
            const chat::Rect outer = outerRect(chatWindow_);
            placeOuter(chatWindow_, static_cast<int>(wParam), static_cast<int>(lParam), outer.width(), outer.height());
            log("%s", std::string(55, '>').c_str());
            break;
        }
        default:
            break;
    }
}

std::vector<int> ChatWnd::getWndPixelData(int count) {
    if (count <= 0 || !chatWindow_ || !renderTexture_ || !renderTexture_->getSprite()) return {};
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
    if (step > 0 && step % width == 0) --step;
    std::vector<int> values;
    values.reserve(static_cast<std::size_t>(count) * 3);
    for (int i = 1; i <= count; ++i) {
        const long long index = std::min(step * i, area - 1);
        const long long row = index / width, column = index % width;
        const std::uint8_t* pixel = pixels + (row * texture->getPixelsWide() + column) * bytesPerPixel;
        values.insert(values.end(), {pixel[0], pixel[1], pixel[2]});
    }
    return values;
}

void ChatWnd::render() {
    if (!renderer_ || !content_ || !renderTexture_ || !glfwGetWindowAttrib(chatWindow_, GLFW_VISIBLE)) return;
    renderTexture_->beginWithClear(0, 0, 0, 0);
    root_->visit();
    renderTexture_->end();
    renderer_->postRenderCommand();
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
    created_ = false;
    if (chatWindow_) glfwHideWindow(chatWindow_);
}

ChatWnd::~ChatWnd() {
    delete renderer_;
    dropContent();
    touches_.reset();
    Node::setChatEventDispatcher(nullptr);
    if (renderTexture_) renderTexture_->release();
    if (root_) {
        root_->onExit();
        root_->release();
    }
    root_ = nullptr;
    dispatcher_->release();
}

}  // namespace engine

/*
 * Turns GLFW window callbacks into engine events, director hooks, text input and view updates.
 * installInput connects the event dispatcher, the view's touches and the callbacks. A key passes
 * through a fixed chain: the shared modifier state, the native key queue if it is open, the
 * keyboard listeners, the director hooks or a text delegate, and last a focused edit widget. Mouse
 * input goes straight to the view, while moves and resizes also hand the scheduler a function that
 * sends a pseudo key. InputWindowState carries the lock, modifier and event flags between these
 * steps.
 */
#include "engine/window/InputCallbacks.h"

#include <GLFW/glfw3.h>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/ImeInput.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputWindowState.h"
#include "engine/window/KeyboardCodes.h"

namespace engine {
namespace {

// Takes over the caller's reference from new. dispatchEvent holds one of its own while listeners
// run, so the release here ends the event unless a listener has retained it.
void dispatchNew(Event* event) {
    EventDispatcher::getInstance()->dispatchEvent(event);
    event->release();
}

void sendKey(int keyCode, bool pressed) { dispatchNew(new EventKeyboard(keyCode, pressed)); }

bool nativeInputOpen() { return WndInputManager::getInstance()->getIsOpenWndInput(); }

GLViewImpl* viewOf(GLFWwindow* window) {
    GLViewImpl* view = GLViewImpl::getInstance();
    // A null window stands for the view's own window, so injected input need not name one. An
    // event from some other window gets null, and the callers then drop it.
    return view && (!window || view->getWindow() == window) ? view : nullptr;
}

// A character as UTF-8, the whole code point (also those above U+FFFF).
std::string utf8Of(unsigned codepoint) {
    std::string text;
    if (codepoint < 0x80) {
        text += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        text += static_cast<char>(0xC0 | (codepoint >> 6));
        text += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        text += static_cast<char>(0xE0 | (codepoint >> 12));
        text += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else {
        // Four bytes carry 3, 6, 6 and 6 bits: U+1F600 becomes F0 9F 98 80.
        text += static_cast<char>(0xF0 | (codepoint >> 18));
        text += static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codepoint & 0x3F));
    }
    return text;
}

// The editing keys without a modifier: to an attached text delegate, or to the director's
// key hook on a press.
void sendEditingKey(int key, int action) {
    ImeDispatcher* ime = getImeDispatcher();
    // A focused edit widget counts as not attached here, because onKeyCallback passes it the key
    // afterwards; otherwise it would get the key twice.
    const bool attached = ime && !ime->isEditFocused() && ime->isAnyDelegateAttachedWithIME();
    const bool press = action == GLFW_PRESS;
    Director* director = Director::getInstance();
    if (key == GLFW_KEY_BACKSPACE) {
        // Key repeats delete as well. Without a delegate the key goes no further, not even to the
        // director's hook.
        if (attached) ime->dispatchDeleteBackward();
        return;
    }
    if (key == GLFW_KEY_ESCAPE) {
        if (!press) return;
        const int code = engineKeyCode(GLFW_KEY_ESCAPE);
        attached ? ime->dispatchKeyPressed(code) : director->onKeyPressed(code);
        return;
    }
    if (key == GLFW_KEY_ENTER) {
        // A held Enter keeps inserting line breaks into the delegate, while the director hears
        // only the first press.
        if (attached) ime->dispatchInsertText("\n", 1);
        else if (press) director->onKeyPressed(13);
        return;
    }
    int value = 0;
    switch (key) {
        case GLFW_KEY_TAB: value = 9; break;
        case GLFW_KEY_UP: value = 38; break;
        case GLFW_KEY_DOWN: value = 40; break;
        case GLFW_KEY_LEFT: value = 37; break;
        case GLFW_KEY_RIGHT: value = 39; break;
        default:
            // GLFW numbers F1 to F12 from 290 to 301, so the subtraction gives 112 to 123, the
            // Windows virtual-key codes; the values in the cases above follow the same numbering.
            if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) value = key - 178;
            else return;
    }
    if (attached) ime->dispatchKeyPressed(value);
    else if (press) director->onKeyPressed(value);
}

// Reads the live key state, because GLFW's close callback brings no modifiers with it.
bool controlHeld(GLFWwindow* window) {
    return window && (glfwGetKey(window, GLFW_KEY_LEFT_CONTROL) == GLFW_PRESS ||
                      glfwGetKey(window, GLFW_KEY_RIGHT_CONTROL) == GLFW_PRESS);
}

bool altHeld(GLFWwindow* window) {
    return window && (glfwGetKey(window, GLFW_KEY_LEFT_ALT) == GLFW_PRESS ||
                      glfwGetKey(window, GLFW_KEY_RIGHT_ALT) == GLFW_PRESS);
}

// A simulated touch keeps its index taken in the mask for as long as it lives, so a real touch
// cannot be given the same index.
void markSimulatedTouches(int code, const std::vector<Touch*>& touches) {
    TouchTable& table = touchTable();
    for (Touch* touch : touches) {
        const int index = touch->getId();
        if (touch->getMode() != Touch::kSimulated || index < 0 || index >= TouchTable::kSlots) continue;
        const std::uint32_t bit = 1u << index;
        // Index 3 uses bit 8. The bit is set at the start and cleared at the end, but it stays set
        // if a real touch sits in that slot by then. Moves leave the mask alone.
        if (code == kTouchBegan) table.mask |= bit;
        else if ((code == kTouchEnded || code == kTouchCancelled) && !table.slots[static_cast<std::size_t>(index)])
            table.mask &= ~bit;
    }
}

}  // namespace

// Built on first use and shared by the callbacks here and by WndInputManager::isKeyDown.
InputWindowState& inputWindowState() {
    static InputWindowState state;
    return state;
}

void installInput(GLViewImpl* view) {
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    Director* director = Director::getInstance();
    // EventDispatcher::getInstance registers itself only with a director that has no dispatcher;
    // this also replaces a different one.
    if (director->getEventDispatcher() != dispatcher) director->setEventDispatcher(dispatcher);
    GLView::setTouchDispatcher([](int code, const std::vector<Touch*>& touches) {
        // The mask is brought up to date before the listeners run, so whatever they do already
        // sees the indices that are taken or free.
        markSimulatedTouches(code, touches);
        EventDispatcher::getInstance()->dispatchTouches(code, touches);
    });
    registerAppViewRecord();
    installInputCallbacks(view);
}

void installInputCallbacks(GLViewImpl* view) {
    GLFWwindow* window = view ? view->getWindow() : nullptr;
    if (!window) return;
    // Without this mode GLFW leaves GLFW_MOD_CAPS_LOCK out of the modifiers, and trackModifiers
    // would switch capsLockOn off at the next ordinary key.
    glfwSetInputMode(window, GLFW_LOCK_KEY_MODS, GLFW_TRUE);
    glfwSetKeyCallback(window, onKeyCallback);
    glfwSetCharCallback(window, onCharCallback);
    glfwSetMouseButtonCallback(window, onMouseButtonCallback);
    glfwSetCursorPosCallback(window, onCursorPosCallback);
    glfwSetScrollCallback(window, onScrollCallback);
    glfwSetWindowFocusCallback(window, onWindowFocusCallback);
    glfwSetWindowPosCallback(window, onWindowPosCallback);
    glfwSetFramebufferSizeCallback(window, onFramebufferSizeCallback);
    glfwSetWindowSizeCallback(window, onWindowSizeCallback);
    glfwSetWindowCloseCallback(window, onWindowCloseCallback);
}

namespace {

// Caps Lock as of its own event. The lock turns on at the press that finds it off and off at
// the release that follows a press finding it on, while the event carries the state before it.
void trackCapsLock(InputWindowState& state, int action, bool lockedBefore) {
    // Starting unlocked, the press stores false and turns the lock on, and the release keeps it
    // on. At the next press the event says locked, true is stored, and the release turns the lock
    // off.
    if (action == GLFW_PRESS) {
        state.capsLockOnAtPress = lockedBefore;
        state.capsLockOn = true;
    } else if (action == GLFW_RELEASE) {
        state.capsLockOn = !state.capsLockOnAtPress;
    }
}

// The modifier state as of this key: a modifier key's own event says it directly, since the
// window system reports the modifiers as they were before the event.
void trackModifiers(int key, int action, int modifiers) {
    InputWindowState& state = inputWindowState();
    const bool locked = (modifiers & GLFW_MOD_CAPS_LOCK) != 0;
    // Any other key's event carries the settled lock state and corrects whatever was tracked
    // before.
    if (key == GLFW_KEY_CAPS_LOCK) trackCapsLock(state, action, locked);
    else state.capsLockOn = locked;
    // A repeat counts as held, so only a release clears the flag.
    const bool down = action != GLFW_RELEASE;
    if (key == GLFW_KEY_LEFT_CONTROL || key == GLFW_KEY_RIGHT_CONTROL) state.controlHeld = down;
    else state.controlHeld = (modifiers & GLFW_MOD_CONTROL) != 0;
    if (key == GLFW_KEY_LEFT_ALT || key == GLFW_KEY_RIGHT_ALT) state.altHeld = down;
    else state.altHeld = (modifiers & GLFW_MOD_ALT) != 0;
}

// Listeners get the key event first, then at most one further route follows: the Ctrl hook, the
// Alt hook or the editing keys. Ctrl is tested before Alt, so Ctrl+Alt+K reaches only the Ctrl
// hook. Repeats produce no key event but still reach the editing keys.
void sendGameKey(int key, int action, int modifiers) {
    if (action != GLFW_REPEAT) sendKey(engineKeyCode(key), action == GLFW_PRESS);
    Director* director = Director::getInstance();
    if (modifiers & GLFW_MOD_CONTROL) {
        // The modifier's own press is not a combination and is not reported as one. The hook gets
        // the raw GLFW key, unlike the listeners, which get the engine's key code.
        if (action == GLFW_PRESS && key != GLFW_KEY_LEFT_CONTROL && key != GLFW_KEY_RIGHT_CONTROL)
            director->onCtrlAndKeyPressed(key);
        // Returning for releases and repeats too keeps Ctrl+Backspace and the like away from the
        // text delegate.
        return;
    }
    if (modifiers & GLFW_MOD_ALT) {
        if (action == GLFW_PRESS && key != GLFW_KEY_LEFT_ALT && key != GLFW_KEY_RIGHT_ALT)
            director->onAltAndKeyPressed(key);
        return;
    }
    if (action == GLFW_PRESS || action == GLFW_REPEAT) sendEditingKey(key, action);
}

}  // namespace

void onKeyCallback(GLFWwindow*, int key, int, int action, int modifiers) {
    // Comes first so that handlers reading the shared state during this key already see its
    // effect.
    trackModifiers(key, action, modifiers);
    if (nativeInputOpen()) {
        // A result of 0 means there is nothing to queue. Presses and repeats both go in as
        // negative values: virtual key 65 queues -65 while held and 65 on release.
        if (const int vk = virtualKeyOfGlfwKey(key)) wndKeyInput().pushKey(action == GLFW_RELEASE ? vk : -vk);
    }
    sendGameKey(key, action, modifiers);
    // Looked up after the game has handled the key, so a handler that moves the focus decides
    // whether the widget receives this same key.
    ImeDispatcher* ime = getImeDispatcher();
    if (ime && ime->isEditFocused()) ime->dispatchEditKey(key, action, modifiers);
}

void onCharCallback(GLFWwindow*, unsigned codepoint) {
    if (codepoint == 0) return;
    // The native queue gets UTF-16 units and the text layer UTF-8, both from the same character;
    // one does not exclude the other. The text layer is called without a test for an attached
    // delegate.
    if (nativeInputOpen()) wndKeyInput().pushCodepoint(codepoint);
    if (ImeDispatcher* ime = getImeDispatcher()) {
        const std::string text = utf8Of(codepoint);
        ime->dispatchInsertText(text.c_str(), text.size());
    }
}

// The mouse belongs to the view, which scripts injecting input call as well.
void onMouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers) {
    if (GLViewImpl* view = viewOf(window)) view->onGLFWMouseCallBack(window, button, action, modifiers);
}

void onCursorPosCallback(GLFWwindow* window, double x, double y) {
    if (GLViewImpl* view = viewOf(window)) view->onGLFWMouseMoveCallBack(window, x, y);
}

void onScrollCallback(GLFWwindow* window, double x, double y) {
    if (GLViewImpl* view = viewOf(window)) view->onGLFWMouseScrollCallback(window, x, y);
}

void onWindowFocusCallback(GLFWwindow*, int focused) {
    // This only queues the releases; the key-down table is cleared at the next flush.
    if (!focused && nativeInputOpen()) wndKeyInput().releaseAllKeys();
    sendKey(kKeyFocus, focused != 0);
}

namespace {
void (*g_windowMovedHook)() = nullptr;
}  // namespace

void setWindowMovedHook(void (*hook)()) { g_windowMovedHook = hook; }

void onWindowPosCallback(GLFWwindow*, int, int) {
    if (g_windowMovedHook) g_windowMovedHook();
    // Each move re-arms the flag and schedules one function. If three moves come before those
    // functions run, the first function sends the pseudo key and sets the flag, and the other two
    // return.
    inputWindowState().windowMovedEventSent = false;
    Director::getInstance()->getScheduler()->performFunctionInGameThread([] {
        InputWindowState& state = inputWindowState();
        if (state.windowMovedEventSent) return;
        state.windowMovedEventSent = true;
        sendKey(kKeyWindowMoved, true);
    });
}

void onFramebufferSizeCallback(GLFWwindow* window, int width, int height) {
    // The view takes the new size before anything is scheduled, so listeners of the later events
    // find it already applied.
    if (GLViewImpl* view = viewOf(window)) view->onGLFWFramebufferSizeCallback(window, width, height);
    inputWindowState().frameSizeEventSent = false;
    Director::getInstance()->getScheduler()->performFunctionInGameThread([] {
        InputWindowState& state = inputWindowState();
        // Only the pseudo key is merged over several resizes; the custom event below goes out once
        // for each callback.
        if (!state.frameSizeEventSent) {
            state.frameSizeEventSent = true;
            sendKey(kKeyFrameBufferSize, true);
        }
        EventDispatcher::getInstance()->dispatchCustomEvent(std::string("director_frame_buffer_size_change"),
                                                            Director::getInstance());
    });
}

void onWindowSizeCallback(GLFWwindow* window, int width, int height) {
    GLViewImpl* view = viewOf(window);
    // A minimised window can report a size of zero, which must not become the frame size.
    if (!view || view->isNotUpdateChangedFrameSize() || width == 0 || height == 0) return;
    const float zoom = view->getFrameZoomFactor();
    // The frame size is the window size without the zoom, cut to whole units: 1280 by 720 at zoom
    // 1.5 gives 853 by 480. Naming GLView calls the base version directly, so an override in
    // GLViewImpl does not run.
    view->GLView::setFrameSize(static_cast<float>(static_cast<int>(width / zoom)),
                               static_cast<float>(static_cast<int>(height / zoom)));
    const dmath::Size requested = view->getRequestedDesignSize();
    // The design resolution is set again from the size first requested, not from the current one,
    // so repeated resizes do not build on each other's results.
    view->setDesignResolutionSize(requested.width, requested.height, view->getResolutionPolicy());
    Director::getInstance()->setViewport();
}

void onWindowCloseCallback(GLFWwindow* window) {
    if (nativeInputOpen()) wndKeyInput().pushKey(WndKeyInputQueue::kCloseRequest);
    // GLFW has already set the window's close flag at this point. Without the redirect the flag
    // stays set; with it the flag is taken back and the request becomes a key press.
    if (!inputWindowState().redirectCloseMsgToKey) return;
    if (window) glfwSetWindowShouldClose(window, GLFW_FALSE);
    sendKey(engineKeyCode(127), true);
    Director* director = Director::getInstance();
    // The hooks run only if a modifier is down; a plain close sends just the keyboard event.
    if (controlHeld(window)) director->onCtrlAndKeyPressed(127);
    else if (altHeld(window)) director->onAltAndKeyPressed(127);
}

}  // namespace engine

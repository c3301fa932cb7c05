/*
 * Holds the native key queue and the small singletons around it. Key events and UTF-16 units
 * collect in WndKeyInputQueue between frames; flush hands them to a script callback and is also
 * where the key-down table changes. WndInputManager::isKeyDown does not use that table: it asks
 * GLFW for the live state and takes Caps Lock from the shared InputWindowState. Requests to place
 * or switch the IME only report that this is not available.
 */
#include "engine/window/ImeInput.h"

#include <cstdlib>

#include <GLFW/glfw3.h>

#include "engine/base/CommandHandlers.h"
#include "engine/window/GLViewImpl.h"
#include "engine/window/InputRecords.h"
#include "engine/window/InputWindowState.h"
#include "engine/window/KeyboardCodes.h"
#include "platform/NotAvailable.h"

namespace engine {
namespace {

WndInputManager* g_inputManager = nullptr;
AppViewManager* g_appViewManager = nullptr;
ImeDispatcher* g_imeDispatcher = nullptr;

constexpr std::uint32_t kAppViewRecordSize = 40;
std::uint32_t appViewSkip(const std::uint8_t*) { return kAppViewRecordSize; }

}  // namespace

WndInputManager* WndInputManager::getInstance() {
    if (!g_inputManager) g_inputManager = new WndInputManager;
    return g_inputManager;
}

void WndInputManager::destroyInstance() {
    if (g_inputManager) g_inputManager->release();
    g_inputManager = nullptr;
}

bool WndInputManager::isKeyDown(int virtualKey) const {
    GLViewImpl* view = GLViewImpl::getInstance();
    GLFWwindow* window = view ? view->getWindow() : nullptr;
    const int key = glfwKeyOfVirtualKey(virtualKey);
    // Without a window, or with a negative key, the answer is "not held" and glfwGetKey is not
    // called, since it needs a valid window and key code.
    const bool held = window && key >= 0 && glfwGetKey(window, key) == GLFW_PRESS;
    if (virtualKey == kVirtualKeyCapital) return inputWindowState().capsLockOn && !held;
    return held;
}

void WndInputManager::setIMEPos(int, int) { platform::reportNotAvailable("the IME composition window"); }

void WndKeyInputQueue::pushKey(int value) {
    // The limit keeps each value usable as an index into the 256 entries of keyDown_ once flush
    // has dropped the sign.
    if (std::abs(value) < 256) keyEvents_.push_back(static_cast<std::int16_t>(value));
}

void WndKeyInputQueue::pushChar(std::uint16_t unit) { chars_.push_back(unit); }

void WndKeyInputQueue::pushCodepoint(unsigned codepoint) {
    if (codepoint < 0x10000) {
        pushChar(static_cast<std::uint16_t>(codepoint));
        return;
    }
    // Above U+FFFF the character becomes a surrogate pair: U+1F600 leaves 0xF600, whose upper ten
    // bits give 0xD83D and lower ten bits 0xDE00.
    const unsigned rest = codepoint - 0x10000;
    pushChar(static_cast<std::uint16_t>(0xD800 + (rest >> 10)));
    pushChar(static_cast<std::uint16_t>(0xDC00 + (rest & 0x3FF)));
}

void WndKeyInputQueue::releaseAllKeys() {
    for (int vk = 0; vk < 256; ++vk)
        if (keyDown_[static_cast<std::size_t>(vk)]) keyEvents_.push_back(static_cast<std::int16_t>(vk));
}

void WndKeyInputQueue::flush(const std::function<void(int)>& deliver) {
    // Taken out first: a script that queues more input while it is called keeps it for the
    // next frame.
    std::vector<std::int16_t> keys;
    std::vector<std::uint16_t> units;
    keys.swap(keyEvents_);
    units.swap(chars_);
    for (const std::int16_t value : keys) {
        // A close request looks like a key press, so it is taken out before the sign test; it
        // neither reaches the script nor marks a key as down.
        if (value == kCloseRequest) continue;
        if (value < 0) {
            deliver(value);
            keyDown_[static_cast<std::size_t>(-value)] = 1;
        } else {
            keyDown_[static_cast<std::size_t>(value)] = 0;
        }
    }
    for (const std::uint16_t unit : units) deliver(unit);
}

WndKeyInputQueue& wndKeyInput() {
    static WndKeyInputQueue queue;
    return queue;
}

void setImeDispatcher(ImeDispatcher* dispatcher) { g_imeDispatcher = dispatcher; }
ImeDispatcher* getImeDispatcher() { return g_imeDispatcher; }

void enableIME(bool) { platform::reportNotAvailable("switching the system IME"); }

AppViewManager* AppViewManager::getInstance() {
    if (!g_appViewManager) g_appViewManager = new AppViewManager;
    return g_appViewManager;
}

void AppViewManager::destroyInstance() {
    if (g_appViewManager) g_appViewManager->release();
    g_appViewManager = nullptr;
}

void registerAppViewRecord() {
    // installInput may run more than once; the flag keeps the handler from being registered again.
    static bool registered = false;
    if (registered) return;
    registered = true;
    addCommandHandlerInstaller([] { installCommandHandler(71, appViewSkip); });
    installHandlerOnRunningRenderThread(71, appViewSkip);
}

}  // namespace engine

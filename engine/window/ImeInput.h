#pragma once
// The native key path and the text services. While WndInputManager's switch is on, the
// window's key callbacks queue key events (as Windows virtual keys, -vk down, +vk up) and
// character units in the key queue; the frame delivers the queue to the scripts before their
// frame function. X11 and GLFW 3.3 give committed text but no IME composition window or
// candidate list: those answer "not available".
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class WndInputManager : public Ref {
public:
    static WndInputManager* getInstance();
    static void destroyInstance();

    void setIsOpenWndInput(bool open) { openWndInput_ = open; }
    bool getIsOpenWndInput() const { return openWndInput_; }
    // Caps Lock: toggled on and not held; any other key: held now.
    bool isKeyDown(int virtualKey) const;
    // The composition window cannot be placed here.
    void setIMEPos(int x, int y);

private:
    bool openWndInput_ = false;
};

class WndKeyInputQueue {
public:
    static constexpr int kCloseRequest = -127;

    // Values whose magnitude is 256 or more are ignored.
    void pushKey(int value);
    void pushChar(std::uint16_t unit);
    // A whole character as its UTF-16 units.
    void pushCodepoint(unsigned codepoint);
    // Queues the release of every key whose press was delivered.
    void releaseAllKeys();
    // Key presses (negative virtual keys) first, then the characters; releases only clear the
    // key-down table. deliver is the script's CharInput.
    void flush(const std::function<void(int)>& deliver);

    const std::vector<std::int16_t>& keyEvents() const { return keyEvents_; }
    const std::vector<std::uint16_t>& chars() const { return chars_; }
    bool isDown(int virtualKey) const { return virtualKey >= 0 && virtualKey < 256 && keyDown_[virtualKey]; }

private:
    std::vector<std::int16_t> keyEvents_;
    std::vector<std::uint16_t> chars_;
    std::array<std::uint8_t, 256> keyDown_{};
};

// The view's key queue (one window, one queue).
WndKeyInputQueue& wndKeyInput();

// The text-input side that the text layer installs (edit boxes and text fields).
class ImeDispatcher {
public:
    virtual ~ImeDispatcher() = default;
    virtual bool isAnyDelegateAttachedWithIME() = 0;
    virtual void dispatchInsertText(const char* text, std::size_t length) = 0;
    virtual void dispatchDeleteBackward() = 0;
    virtual void dispatchKeyPressed(int keyCode) = 0;
    // The on-screen keyboard notifications (begin and end rectangles, duration).
    virtual void dispatchKeyboardShown(bool shown, float width) = 0;
    // A focused edit widget takes the typed text and every key once the game has seen it;
    // the game's own key hooks then run as if no text delegate were attached.
    virtual bool isEditFocused() { return false; }
    virtual void dispatchEditKey(int /*glfwKey*/, int /*action*/, int /*modifiers*/) {}
};
void setImeDispatcher(ImeDispatcher* dispatcher);
ImeDispatcher* getImeDispatcher();

// Turns the system IME on or off for the window (GLFW has no IME switch: not available).
void enableIME(bool enable);

// Phones' map views: nothing to do here.
class AppViewManager : public Ref {
public:
    static AppViewManager* getInstance();
    static void destroyInstance();
    std::array<float, 2> convertPointToCoordinate(float x, float y) const { return {x, y}; }
    std::array<float, 2> getUserLocation() const { return {0, 0}; }
};

// Render record 71 (40 bytes, does nothing).
void registerAppViewRecord();

}  // namespace engine

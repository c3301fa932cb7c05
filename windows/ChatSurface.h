#pragma once
// The window that shows the chat scene, as the chat window places and feeds it: the chat GLFW
// window in renderer mode, the picture-painting X window in capture mode.
#include "windows/ChatPlacement.h"

namespace engine {

class ChatSurface {
public:
    virtual ~ChatSurface() = default;
    // Screen rectangle including the frame the window manager adds.
    virtual chat::Rect outerRect() const = 0;
    virtual void clientSize(int& width, int& height) const = 0;
    // Moves and sizes the window by its outer rectangle.
    virtual void placeOuter(int x, int y, int width, int height) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
    // Shown and not minimised.
    virtual bool isShownAndNotMinimised() const = 0;
    virtual bool isFocused() const = 0;
    virtual void focus() = 0;
    virtual void setTitle(const char* title) = 0;
};

// Input of the window that shows the chat scene, in client coordinates from the top left.
class ChatWindowEvents {
public:
    virtual ~ChatWindowEvents() = default;
    virtual void onPointerMove(float x, float y) = 0;
    // Button 0 left, 1 right, 2 middle.
    virtual void onButton(int button, bool pressed) = 0;
    // 120 a notch, positive away from the user.
    virtual void onWheel(int delta) = 0;
    // A Windows virtual key; alt is whether Alt was held.
    virtual void onKey(int virtualKey, bool pressed, bool alt) = 0;
    // A key the input method took for its composition.
    virtual void onImeKey(int virtualKey) = 0;
    virtual void onCharacter(unsigned codepoint) = 0;
    virtual void onResized() = 0;
    virtual void onFocusChanged(bool focused) = 0;
    // The window asked to close.
    virtual void onCloseRequest() = 0;
    // The window's picture was lost and must be painted again.
    virtual void onExposed() {}
};

}  // namespace engine

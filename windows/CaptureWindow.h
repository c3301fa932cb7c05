#pragma once
// Capture mode's window: a plain X window of class "CHAT_CLASS" that paints the captured chat
// picture with XPutImage. It keeps a display connection of its own, so its events are not taken
// by the GLFW event loop; the game thread pumps them into chat window events once a frame.
#include <cstdint>
#include <memory>

#include "windows/ChatSurface.h"

namespace engine {

class CaptureWindow : public ChatSurface {
public:
    // A window of (width, height) owned by (transient for) the given X window; null when the
    // display or the window cannot be had.
    static std::unique_ptr<CaptureWindow> create(int width, int height, unsigned long ownerWindow);
    ~CaptureWindow() override;
    CaptureWindow(const CaptureWindow&) = delete;
    CaptureWindow& operator=(const CaptureWindow&) = delete;

    chat::Rect outerRect() const override;
    void clientSize(int& width, int& height) const override;
    void placeOuter(int x, int y, int width, int height) override;
    void show() override;
    void hide() override;
    bool isShown() const override { return shown_; }
    bool isShownAndNotMinimised() const override;
    bool isFocused() const override;
    void focus() override;
    void setTitle(const char* title) override;

    // Handles every pending event.
    void pumpEvents(ChatWindowEvents& events);
    // Paints a picture of bottom-up BGRA rows (width x height) from the top left, as much of it
    // as the client area shows. False when the screen cannot show 32-bit pixels.
    bool paint(const std::uint8_t* picture, int width, int height);

    unsigned long handle() const { return window_; }

    // The display connection and what hangs on it.
    struct Connection;

private:
    explicit CaptureWindow(std::unique_ptr<Connection> connection);
    void frameExtents(long extents[4]) const;

    std::unique_ptr<Connection> x_;
    unsigned long window_ = 0;
    bool shown_ = false;
    int lastWidth_ = 0, lastHeight_ = 0;
};

}  // namespace engine

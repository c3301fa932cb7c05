/*
 * Creates an X window, turns its events into ChatWindowEvents calls and copies pictures into it.
 * create opens the connection, makes the window and sets its properties before anything is shown.
 * In pumpEvents the input method sees an event first, and what it leaves is translated by type.
 * Geometry calls convert between the client area, which X reports, and the outer rectangle, using
 * the frame extents published by the window manager. Requests are buffered by Xlib, so methods
 * that change the window end with a flush or a sync.
 */
#include "windows/CaptureWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "engine/base/Log.h"
#include "windows/ChatWndInput.h"
#include "windows/X11Keys.h"

namespace engine {

struct CaptureWindow::Connection {
    Display* display = nullptr;
    GC gc = nullptr;
    XIM im = nullptr;
    XIC ic = nullptr;
    Atom deleteWindow = 0;
    Atom frameExtents = 0;
    // The order matters: the input context belongs to the input method, and everything here needs
    // the display, which closes last. The null tests let create give up halfway and still release
    // what it had opened.
    ~Connection() {
        if (ic) XDestroyIC(ic);
        if (im) XCloseIM(im);
        if (gc) XFreeGC(display, gc);
        if (display) XCloseDisplay(display);
    }
};

namespace {

constexpr const char* kClassName = "CHAT_CLASS";
constexpr const char* kTitle = "游戏 聊天窗口";
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | StructureNotifyMask | FocusChangeMask;

// XStoreName writes WM_NAME, which is read as Latin-1, so the same UTF-8 bytes also go into
// _NET_WM_NAME, which window managers prefer. The length is in bytes, without the terminator.
void storeTitle(Display* display, Window window, const char* title) {
    XStoreName(display, window, title);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
}

// A sizing border and no caption.
void setBorderOnly(Display* display, Window window) {
    // Xlib takes format 32 property data as an array of longs, even where a long has 64 bits, so
    // the fields are longs and the count of 5 is in fields, not bytes. Flag 2 marks only the
    // decorations field as set; the others are ignored.
    struct {
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    } hints = {2, 0, 2 | 4, 0, 0};  // decorations: border, resize handles
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, atom, atom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hints), 5);
}

// The input method, when the session has one, for the keys typed into it.
void openInputMethod(CaptureWindow::Connection& x, Window window) {
    // With a null locale setlocale only queries, so the program's locale must have been set before
    // this runs. On each early return x.ic stays null and typedCodepoint falls back to
    // XLookupString.
    if (!std::setlocale(LC_CTYPE, nullptr) || !XSupportsLocale()) return;
    XSetLocaleModifiers("");
    x.im = XOpenIM(x.display, nullptr, nullptr, nullptr);
    if (!x.im) return;
    x.ic = XCreateIC(x.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window, XNFocusWindow,
                     window, nullptr);
}

// Index 0 is the keysym without modifiers, so A and Shift+A give the same virtual key.
int virtualKeyOf(XKeyEvent& event) { return virtualKeyOfKeysym(XLookupKeysym(&event, 0)); }

// For key presses only: the input context lookup is undefined for releases. The code point comes
// from the keysym and the text buffer is not used; 0 means no character.
unsigned typedCodepoint(CaptureWindow::Connection& x, XKeyEvent& event) {
    KeySym keysym = NoSymbol;
    char text[32];
    if (x.ic) {
        Status status = 0;
        Xutf8LookupString(x.ic, &event, text, sizeof text, &keysym, &status);
        // The lookup fills keysym only for these two statuses, so for any other its value must not
        // be used.
        if (status != XLookupKeySym && status != XLookupBoth) keysym = NoSymbol;
    } else {
        XLookupString(&event, text, sizeof text, &keysym, nullptr);
    }
    return keysym == NoSymbol ? 0 : codepointOfKeysym(keysym);
}

}  // namespace

CaptureWindow::CaptureWindow(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}

std::unique_ptr<CaptureWindow> CaptureWindow::create(int width, int height, unsigned long ownerWindow) {
    auto x = std::make_unique<Connection>();
    x->display = XOpenDisplay(nullptr);
    if (!x->display) return nullptr;
    Display* display = x->display;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    attributes.background_pixmap = None;  // the picture covers the window; no erase between frames
    // X rejects a window of zero width or height with a protocol error, hence the minimum of 1.
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, std::max(1, width),
                                        std::max(1, height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWEventMask | CWBackPixmap, &attributes);
    if (!window) return nullptr;
    // From here the window object owns the connection, and its destructor destroys the window. The
    // local display pointer stays valid because only the owning pointer moved.
    std::unique_ptr<CaptureWindow> capture(new CaptureWindow(std::move(x)));
    capture->window_ = window;
    Connection& c = *capture->x_;
    XClassHint classHint{const_cast<char*>(kClassName), const_cast<char*>(kClassName)};
    XSetClassHint(display, window, &classHint);
    storeTitle(display, window, kTitle);
    setBorderOnly(display, window);
    if (ownerWindow) XSetTransientForHint(display, window, ownerWindow);
    // Registering WM_DELETE_WINDOW makes the window manager send a ClientMessage on close. Without
    // it, closing the window would usually cut the whole connection.
    c.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &c.deleteWindow, 1);
    c.frameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    c.gc = XCreateGC(display, window, 0, nullptr);
    openInputMethod(c, window);
    // Kept so that pumpEvents can tell a real resize from a ConfigureNotify that repeats this
    // size.
    capture->lastWidth_ = width;
    capture->lastHeight_ = height;
    XFlush(display);
    return capture;
}

void CaptureWindow::setTitle(const char* title) {
    storeTitle(x_->display, window_, title);
    XFlush(x_->display);
}

CaptureWindow::~CaptureWindow() {
    // This body runs before x_ is destroyed, so the display is still open for the request.
    if (x_ && window_) XDestroyWindow(x_->display, window_);
}

// Fills left, right, top, bottom. They stay zero when the window manager has not set the property
// or its form is unexpected, and callers then treat the window as having no frame.
void CaptureWindow::frameExtents(long extents[4]) const {
    std::fill(extents, extents + 4, 0L);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The 4 asks for four 32-bit items, which Xlib hands back as longs. The data must be freed
    // even when the checks reject it.
    if (XGetWindowProperty(x_->display, window_, x_->frameExtents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 4)
        std::copy_n(reinterpret_cast<long*>(data), 4, extents);
    if (data) XFree(data);
}

chat::Rect CaptureWindow::outerRect() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x_->display, window_, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame, so the client origin is translated to root coordinates. An origin of (105, 130), a
    // 400x300 client and extents 5, 5, 30, 5 give {100, 100, 510, 435}.
    XTranslateCoordinates(x_->display, window_, attributes.root, 0, 0, &x, &y, &child);
    long extents[4];  // left, right, top, bottom
    frameExtents(extents);
    return {x - static_cast<int>(extents[0]), y - static_cast<int>(extents[2]),
            x + attributes.width + static_cast<int>(extents[1]), y + attributes.height + static_cast<int>(extents[3])};
}

void CaptureWindow::clientSize(int& width, int& height) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x_->display, window_, &attributes);
    width = attributes.width;
    height = attributes.height;
}

void CaptureWindow::placeOuter(int x, int y, int width, int height) {
    long extents[4];
    frameExtents(extents);
    // An outer size of 410x335 with extents 5, 5, 30, 5 leaves a 400x300 client. The minimum of 1
    // also keeps a negative difference from becoming a huge unsigned size.
    const int clientWidth = std::max(1, width - static_cast<int>(extents[0] + extents[1]));
    const int clientHeight = std::max(1, height - static_cast<int>(extents[2] + extents[3]));
    XMoveResizeWindow(x_->display, window_, x + static_cast<int>(extents[0]), y + static_cast<int>(extents[2]),
                      static_cast<unsigned>(clientWidth), static_cast<unsigned>(clientHeight));
    XSync(x_->display, False);
}

void CaptureWindow::show() {
    XMapRaised(x_->display, window_);
    XSync(x_->display, False);
    // Records what was asked for, not whether the window can be seen; isShownAndNotMinimised asks
    // the server for that.
    shown_ = true;
}

void CaptureWindow::hide() {
    XUnmapWindow(x_->display, window_);
    XSync(x_->display, False);
    shown_ = false;
}

bool CaptureWindow::isShownAndNotMinimised() const {
    if (!shown_) return false;
    XWindowAttributes attributes{};
    XGetWindowAttributes(x_->display, window_, &attributes);
    // A window unmapped by the window manager, as when minimised, is not viewable although shown_
    // is still true.
    return attributes.map_state == IsViewable;
}

bool CaptureWindow::isFocused() const {
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(x_->display, &focused, &revert);
    return focused == window_;
}

void CaptureWindow::focus() {
    // Focus on a window that is not viewable is a protocol error, and a window manager may unmap
    // it between the test and the request: that error is ignored (the default handler would
    // end the program).
    if (!isShownAndNotMinimised()) return;
    Display* display = x_->display;
    // Errors of earlier requests arrive during this sync and still reach the previous handler.
    XSync(display, False);
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSetInputFocus(display, window_, RevertToParent, CurrentTime);
    // Waits for the server's answer while the ignoring handler is installed. The handler is shared
    // by the whole process, so it is put back straight after.
    XSync(display, False);
    XSetErrorHandler(previous);
}

void CaptureWindow::pumpEvents(ChatWindowEvents& events) {
    Display* display = x_->display;
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        // The input method must see each event before it is handled. A key press it consumes is
        // reported only as onImeKey, so it does not also count as a normal key.
        if (XFilterEvent(&event, None)) {
            if (event.type == KeyPress) events.onImeKey(virtualKeyOf(event.xkey));
            continue;
        }
        switch (event.type) {
            case Expose:
                // One exposure may come as several rectangles; count is how many still follow, so
                // only the last one triggers the event.
                if (event.xexpose.count == 0) events.onExposed();
                break;
            case ConfigureNotify:
                // ConfigureNotify also comes for moves and restacking, so only a changed size is
                // passed on.
                if (event.xconfigure.width != lastWidth_ || event.xconfigure.height != lastHeight_) {
                    lastWidth_ = event.xconfigure.width;
                    lastHeight_ = event.xconfigure.height;
                    events.onResized();
                }
                break;
            case MotionNotify:
                events.onPointerMove(static_cast<float>(event.xmotion.x), static_cast<float>(event.xmotion.y));
                break;
            case ButtonPress:
            case ButtonRelease: {
                const unsigned button = event.xbutton.button;
                // X reports a wheel step as a press and release of button 4 (up) or 5 (down).
                // Counting only the press gives one step per notch.
                if (button == Button4 || button == Button5) {
                    if (event.type == ButtonPress)
                        events.onWheel(button == Button4 ? ChatWheel::kDeltaPerStep : -ChatWheel::kDeltaPerStep);
                } else if (button <= Button3) {
                    // X numbers left, middle, right as 1, 2, 3; the events use 0 for left, 1 for
                    // right and 2 for middle. Higher buttons, such as horizontal scrolling, are
                    // dropped.
                    events.onButton(button == Button1 ? 0 : button == Button3 ? 1 : 2, event.type == ButtonPress);
                }
                break;
            }
            case KeyPress:
            case KeyRelease: {
                const bool alt = (event.xkey.state & Mod1Mask) != 0;
                if (const int virtualKey = virtualKeyOf(event.xkey))
                    events.onKey(virtualKey, event.type == KeyPress, alt);
                // A press can give two calls, first onKey and then onCharacter; a release never
                // gives a character.
                if (event.type == KeyPress)
                    if (const unsigned codepoint = typedCodepoint(*x_, event.xkey)) events.onCharacter(codepoint);
                break;
            }
            case FocusIn:
            case FocusOut:
                if (x_->ic) (event.type == FocusIn ? XSetICFocus : XUnsetICFocus)(x_->ic);
                events.onFocusChanged(event.type == FocusIn);
                break;
            case ClientMessage:
                // The atom in the first data item tells a close request from other messages. The
                // window stays open; the receiver decides.
                if (static_cast<Atom>(event.xclient.data.l[0]) == x_->deleteWindow) events.onCloseRequest();
                break;
            default:
                break;
        }
    }
}

bool CaptureWindow::paint(const std::uint8_t* picture, int width, int height) {
    Display* display = x_->display;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    // The window copied its visual and depth from the root, so the screen's defaults describe it.
    // The pixels are sent unconverted, which works only with red in the third byte and blue in the
    // first.
    if ((depth != 24 && depth != 32) || visual->red_mask != 0xff0000 || visual->blue_mask != 0xff) return false;
    // The image wraps the caller's memory without copying it, so the picture must stay unchanged
    // until the rows are sent.
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<std::uint8_t*>(picture)),
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (!image) return false;
    image->byte_order = LSBFirst;  // B, G, R, A in memory
    int clientWidth = 0, clientHeight = 0;
    clientSize(clientWidth, clientHeight);
    const int columns = std::min(width, clientWidth), rows = std::min(height, clientHeight);
    // The picture's rows run bottom-up.
    for (int row = 0; row < rows; ++row)
        XPutImage(display, window_, x_->gc, image, 0, height - 1 - row, 0, row, static_cast<unsigned>(columns), 1);
    // XDestroyImage would otherwise free the caller's buffer along with the image.
    image->data = nullptr;  // the picture is not the image's
    XDestroyImage(image);
    XFlush(display);
    return true;
}

}  // namespace engine

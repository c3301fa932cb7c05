// The clipboard between the game and another X client on a server of the test's own: the game
// reads the text the other client owns, takes the clipboard with its own text, and the other
// client reads that back.
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros (None) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

// Another client that owns the clipboard with a text until the game takes it, then asks the
// game for the new text and writes done into the game root.
class OutsideClient {
public:
    OutsideClient(const std::string& display, std::string text, std::string donePath)
        : text_(std::move(text)), donePath_(std::move(donePath)) {
        display_ = XOpenDisplay(display.c_str());
        if (!display_) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
        property_ = XInternAtom(display_, "OUTSIDE_CLIP", False);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
        owns_ = XGetSelectionOwner(display_, clipboard_) == window_;
        thread_ = std::thread([this] { serve(); });
    }
    ~OutsideClient() {
        stop();
        if (display_) XCloseDisplay(display_);
    }
    bool owns() const { return owns_; }
    // What the game gave when asked; the client stops serving.
    const std::string& readBack() {
        stop();
        return readBack_;
    }

private:
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    void answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = request.property;
        if (request.target == targets_) {
            const Atom offered[] = {targets_, utf8_};
            XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
        } else if (request.target == utf8_) {
            XChangeProperty(display_, request.requestor, request.property, utf8_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text_.data()), static_cast<int>(text_.size()));
        } else {
            reply.property = None;
        }
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    void readProperty() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window_, property_, 0, 1 << 16, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data)
            readBack_.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        std::ofstream(donePath_) << "done\n";
    }

    void serve() {
        while (!stop_) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == SelectionRequest) {
                    answer(event.xselectionrequest);
                } else if (event.type == SelectionClear) {
                    // The game took the clipboard: ask it for its text.
                    XConvertSelection(display_, clipboard_, utf8_, property_, window_, CurrentTime);
                    XFlush(display_);
                } else if (event.type == SelectionNotify && event.xselection.property != None) {
                    readProperty();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::string text_, donePath_, readBack_;
    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0, utf8_ = 0, targets_ = 0, property_ = 0;
    bool owns_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

const char* const kClipboardGame = R"(
import os
import C_sys

frames = [0]

def Start():
    pass

def Loop(time):
    frames[0] += 1
    if frames[0] == 5:
        event('read ' + C_sys.GetClipboardString())
        C_sys.SetClipboardString('游戏 clip')
        event('own ' + C_sys.GetClipboardString())
    return 1 if os.path.exists('../clip_done') or frames[0] > 900 else 0
)";

TEST(ClipboardEndToEnd, TextGoesBothWaysBetweenTheGameAndAnotherClient) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    OutsideClient outside(server.display(), "outside 外", root.path() + "/clip_done");
    ASSERT_TRUE(outside.owns());
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kClipboardGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"read outside 外", "own 游戏 clip"})) << result.engineLog;
    EXPECT_EQ(outside.readBack(), "游戏 clip");
}

}  // namespace
}  // namespace apptest

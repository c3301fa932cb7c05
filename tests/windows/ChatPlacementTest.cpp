// The chat window's placement beside the game window: side by side (window type 0) and docked,
// with the docking order, the work-area limits and the height rules of the top and bottom.
#include <gtest/gtest.h>

#include "windows/ChatPlacement.h"

namespace engine::chat {
namespace {

constexpr Rect kMain{100, 100, 1060, 740};  // 960 x 640
constexpr Rect kWork{0, 0, 1920, 1080};

Rect at(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

std::string text(const Placement& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" +
           std::to_string(p.height) + " side " + std::to_string(p.side);
}

TEST(ChatPlacement, SideBySideFollowsTheChatWindowsCentre) {
    struct Case {
        const char* name;
        SideBySide input;
        const char* expected;
    } cases[] = {
        {"right of the game", {kMain, at(1100, 300, 284, 200), 0, 960}, "1060,100 284x640 side 1"},
        {"centre left of the left edge", {kMain, at(100 - 143, 0, 284, 640), 0, 960}, "-184,100 284x640 side 0"},
        {"centre exactly at the left edge", {kMain, at(100 - 142, 0, 284, 640), 0, 960}, "1060,100 284x640 side 1"},
        {"requested width", {kMain, at(1100, 100, 284, 640), 300, 960}, "1060,100 300x640 side 1"},
        {"a frame keeps the outer width", {kMain, at(1100, 100, 284, 640), 300, 960, true}, "1060,100 284x640 side 1"},
        {"near without border, right", {kMain, at(1100, 100, 284, 640), 0, 950, false, true, 5},
         "1055,100 284x640 side 1"},
        {"near without border, left", {kMain, at(-300, 100, 284, 640), 0, 950, false, true, 5},
         "-179,100 284x640 side 0"},
        {"a client wider than the window has no border", {kMain, at(1100, 100, 284, 640), 0, 1000, false, true, 0},
         "1060,100 284x640 side 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(placeSideBySide(c.input)), c.expected) << c.name;
}

TEST(ChatPlacement, DockedTakesTheFirstSideThatAcceptsInItsOrder) {
    const Rect shortMain = at(100, 100, 960, 300);
    struct Case {
        const char* name;
        Docked input;
        const char* expected;
    } cases[] = {
        // No side yet: the position type alone decides; anything but 0, 2 and 3 docks right.
        {"position type 5", {kMain, at(0, 0, 284, 640), kWork, -1, 5}, "1060,100 284x640 side 1"},
        {"position type 1", {kMain, at(0, 0, 284, 640), kWork, -1, 1}, "1060,100 284x640 side 1"},
        {"position type 0", {kMain, at(0, 0, 284, 640), kWork, -1, 0}, "-184,100 284x640 side 0"},
        {"position type 2", {kMain, at(0, 0, 960, 200), kWork, -1, 2}, "100,-100 960x200 side 2"},
        {"position type 3", {kMain, at(0, 0, 960, 200), kWork, -1, 3}, "100,740 960x200 side 3"},
        // The bottom cuts a chat window as tall as the game to a third, even with room below.
        {"bottom as tall as the game", {shortMain, at(0, 0, 960, 300), kWork, -1, 3}, "100,400 960x100 side 3"},
        {"bottom at least a sixth", {shortMain, at(0, 0, 960, 30), kWork, -1, 3}, "100,400 960x50 side 3"},
        {"bottom within the work area", {kMain, at(0, 0, 960, 640), kWork, -1, 3}, "100,740 960x213 side 3"},
        {"top as tall as the game with little room", {kMain, at(0, 0, 960, 640), kWork, -1, 2},
         "100,-6 960x106 side 2"},
        // The work area limits the width to the room beside the game.
        {"wider than the work area allows", {kMain, at(0, 0, 1500, 640), kWork, -1, 1}, "1060,100 960x640 side 1"},
        {"left as wide as the game", {kMain, at(0, 0, 960, 640), kWork, -1, 0}, "0,100 100x640 side 0"},
        // With a side set, the side the chat window lies on; top, bottom, left, right first.
        {"lying right", {kMain, at(1100, 100, 284, 640), kWork, 1, 0}, "1060,100 284x640 side 1"},
        {"lying left", {kMain, at(-200, 100, 284, 640), kWork, 1, 0}, "-184,100 284x640 side 0"},
        {"lying below", {kMain, at(100, 700, 960, 200), kWork, 1, 0}, "100,740 960x200 side 3"},
        // From the top or bottom: left, right, top, bottom first.
        {"above, from the top", {kMain, at(100, -200, 960, 300), kWork, 2, 0}, "100,-200 960x300 side 2"},
        {"right, from the top", {kMain, at(1000, -200, 960, 300), kWork, 2, 0}, "1060,100 320x640 side 1"},
        // Nothing accepts: beside (first order) or above/below (second order) the game.
        {"on the game, from the left", {kMain, kMain, kWork, 0, 0}, "-860,100 960x640 side 0"},
        {"on the game, from the right", {kMain, kMain, kWork, 1, 0}, "1060,100 960x640 side 1"},
        {"on the game, from the top", {kMain, kMain, kWork, 2, 0}, "100,-540 960x640 side 2"},
        {"on the game, from the bottom", {kMain, kMain, kWork, 3, 0}, "100,740 960x640 side 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(placeDocked(c.input)), c.expected) << c.name;
}

}  // namespace
}  // namespace engine::chat

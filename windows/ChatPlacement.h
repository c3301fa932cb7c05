#pragma once
// Where the chat window goes beside the game window: pure functions over screen rectangles, so
// every rule is testable without a window manager. Divisions truncate toward zero.
namespace engine::chat {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// Sides: -1 none yet, 0 left, 1 right, 2 top, 3 bottom.
struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    int side = -1;
};

// Window type 0: on the left or right edge of the game window, as tall as it.
struct SideBySide {
    Rect main;             // the game window's outer rectangle
    Rect outer;            // the chat window's outer rectangle
    int requestedWidth;    // 0: as now
    int mainClientWidth;   // for the border that near-without-border overlaps
    bool hasFrame = false;
    bool nearParentWithoutBorder = false;
    int distanceToParent = 0;
};
Placement placeSideBySide(const SideBySide& input);

// Any other window type: docked to the side the chat window lies on, within the work area.
struct Docked {
    Rect main;
    Rect chat;      // with the requested width and height applied
    Rect workArea;
    int currentSide = -1;
    int positionType = 0;
};
Placement placeDocked(const Docked& input);

}  // namespace engine::chat

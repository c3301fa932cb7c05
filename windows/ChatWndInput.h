#pragma once
// The chat window's input records: the mouse record handed to the chat window, and the wheel
// that turns deltas of 120 a notch into steps (at most 9 a message; the remainder stays for
// the next turn of the same direction).
#include <cstdint>

namespace engine {

struct ChatMouseRecord {
    enum Type { kDown = 1, kUp = 2, kMove = 3, kWheel = 4 };
    int type = kMove;
    int button = 0;  // 0 left, 1 right, 2 middle (and the wheel)
    float x = 0, y = 0;  // client coordinates from the top left
    std::uint8_t wheelDirection = 0;  // 0 away from the user, 1 toward
    float wheelSteps = 0;
};

class ChatWheel {
public:
    static constexpr int kDeltaPerStep = 120;
    static constexpr int kMaxSteps = 9;

    ChatMouseRecord turn(int delta);
    int remainder(int direction) const { return accumulators_[direction]; }

private:
    int accumulators_[2] = {};
};

// What the window's input keeps between messages.
struct ChatInput {
    ChatWheel wheel;
    bool buttonHeld = false;
    int heldButton = 0;
    float cursorX = 0, cursorY = 0;
};

}  // namespace engine

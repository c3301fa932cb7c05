#pragma once
// The chat window's touches: 15 slots of their own (apart from the game view's), touches
// flagged as the chat window's so their locations convert by its client height, dispatched
// through the chat scene's event dispatcher. Points are client coordinates from the top left.
#include "engine/window/Touch.h"

namespace engine {

class EventDispatcher;

class ChatTouches {
public:
    static constexpr int kBegan = 0, kMoved = 1, kEnded = 2, kCancelled = 3;

    explicit ChatTouches(EventDispatcher& dispatcher) : dispatcher_(dispatcher) {}
    ~ChatTouches();

    // Ids already mapped are ignored; a touch without a free slot is skipped.
    void begin(int count, const int* ids, const std::uint8_t* modes, const float* xs, const float* ys);
    void move(int count, const int* ids, const float* xs, const float* ys);
    // code: kEnded or kCancelled.
    void end(int code, int count, const int* ids, const float* xs, const float* ys);
    bool isDown(int id) const { return table_.indexOfId.count(id) != 0; }

private:
    EventDispatcher& dispatcher_;
    TouchTable table_;
};

}  // namespace engine

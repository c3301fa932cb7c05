#pragma once
// One simulated touch handed to the event dispatcher: down, moves and up along x (window
// points, y fixed), as a finger dragging across a page layer.
#include <initializer_list>

#include "engine/window/GLView.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/Touch.h"

namespace engine::testing {

class SimulatedTouch {
public:
    SimulatedTouch() : touch_(new Touch()) {}
    ~SimulatedTouch() { touch_->release(); }
    SimulatedTouch(const SimulatedTouch&) = delete;
    SimulatedTouch& operator=(const SimulatedTouch&) = delete;

    void at(int code, float x) {
        touch_->setTouchInfo(0, x, 20);
        EventDispatcher::getInstance()->dispatchTouches(code, {touch_});
    }
    void drag(float from, std::initializer_list<float> moves, float to) {
        at(kTouchBegan, from);
        for (float x : moves) at(kTouchMoved, x);
        at(kTouchEnded, to);
    }

private:
    Touch* touch_;
};

}  // namespace engine::testing

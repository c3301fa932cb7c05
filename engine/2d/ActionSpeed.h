#pragma once
// The kit's speed wrapper: runs an inner action at a changed rate, each step advancing it by
// the frame time times the factor. It is not timed itself (so it cannot go into a sequence or
// a repeat); it is done when its inner action is. The inner action is retained.
#include "engine/2d/Action.h"

namespace engine {

class Speed : public Action {
public:
    // Null for a null inner action. Autoreleased.
    static Speed* create(Action* inner, float speed);
    Speed(Action* inner, float speed);
    ~Speed() override;

    bool isDone() const override { return inner_->isDone(); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override { inner_->step(dt * speed_); }

    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    Action* getInnerAction() const { return inner_; }
    // Null when the inner action has no copy or no reverse. Autoreleased.
    Speed* clone() const;
    Speed* reverse() const;

private:
    Action* inner_;
    float speed_;
};

// The copy and the reverse of any action, the speed wrapper's included; null where there is
// none. Autoreleased.
Action* cloneAction(const Action& action);
Action* reverseAction(const Action& action);

}  // namespace engine

#pragma once
// A timed action that calls a script callable with its progress: 0.0 at its start, then t
// (0 to 1) at every update. Copies share the callable.
#include <memory>

#include "animsetnode/AnimSetCallback.h"
#include "engine/2d/ActionInterval.h"

namespace engine::extension {

class PyDelayTime : public ActionInterval {
public:
    // Null without a callable. Autoreleased.
    static PyDelayTime* create(std::shared_ptr<AnimSetCallback> callable, float duration);
    PyDelayTime(std::shared_ptr<AnimSetCallback> callable, float duration)
        : ActionInterval(duration), callable_(std::move(callable)) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    PyDelayTime* clone() const override { return create(callable_, duration_); }
    PyDelayTime* reverse() const override { return clone(); }
    const AnimSetCallback& getCallable() const { return *callable_; }

private:
    void report(float t) const;

    std::shared_ptr<AnimSetCallback> callable_;
};

}  // namespace engine::extension

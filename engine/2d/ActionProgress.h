#pragma once
// The kit's progress actions drive a node's percentage (0 to 100). Nodes that have one (the
// progress timer) implement ProgressTarget; on any other node the actions do nothing.
#include "engine/2d/ActionInterval.h"

namespace engine {

class ProgressTarget {
public:
    virtual ~ProgressTarget() = default;
    virtual float getPercentage() const = 0;
    virtual void setPercentage(float percentage) = 0;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float from, float to) { return autoreleased<ProgressFromTo>(duration, from, to); }
    ProgressFromTo(float duration, float from, float to) : ActionInterval(duration), from_(from), to_(to) {}
    void update(float t) override;
    ProgressFromTo* clone() const override { return create(duration_, from_, to_); }
    ProgressFromTo* reverse() const override { return create(duration_, to_, from_); }

protected:
    float from_;
    float to_;
};

// From the target's percentage at start.
class ProgressTo : public ProgressFromTo {
public:
    static ProgressTo* create(float duration, float to) { return autoreleased<ProgressTo>(duration, to); }
    ProgressTo(float duration, float to) : ProgressFromTo(duration, 0, to) {}
    void startWithTarget(Node* target) override;
    ProgressTo* clone() const override { return create(duration_, to_); }
    ProgressTo* reverse() const override { return nullptr; }
};

}  // namespace engine

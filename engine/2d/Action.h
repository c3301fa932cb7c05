#pragma once
// The kit's actions: an action changes its target over time while the action manager steps it
// once per frame.
//  - startWithTarget(target) binds the action; step(dt) advances it by the frame time;
//    update(t) applies the state at progress t (0 to 1 for timed actions).
//  - isDone() answers when the manager should stop and drop it; stop() unbinds the target.
//  - FiniteTimeAction adds a duration; reverse() answers a new action or null.
#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target) { originalTarget_ = target_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual void step(float dt) {}
    virtual void update(float t) {}
    // step(dt) unless the action is inside its own step already (a call action's script stepping
    // the action that runs it), which would advance and rebind the parts the step is in: false then.
    bool stepOnce(float dt) {
        if (stepping_) return false;
        stepping_ = true;
        step(dt);
        stepping_ = false;
        return true;
    }

    Node* getTarget() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* originalTarget_ = nullptr;
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;

private:
    bool stepping_ = false;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    virtual FiniteTimeAction* reverse() const { return nullptr; }

protected:
    float duration_ = 0;
};

}  // namespace engine

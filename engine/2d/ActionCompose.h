#pragma once
// The kit's compositions: actions at the same time (Spawn), an action a number of times
// (Repeat) and an interval action for ever (RepeatForever). Inner actions are retained.
#include <cstdint>
#include <vector>

#include "engine/2d/ActionInterval.h"

namespace engine {

class Spawn : public ActionInterval {
public:
    // Null for an empty list or a null entry.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    Spawn(FiniteTimeAction* first, FiniteTimeAction* second);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

private:
    FiniteTimeAction* one_;
    FiniteTimeAction* two_;
    // The actions as given, before the shorter one was padded.
    FiniteTimeAction* given_[2];
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* inner, std::uint32_t times);
    Repeat(FiniteTimeAction* inner, std::uint32_t times);
    ~Repeat() override;

    bool isDone() const override { return total_ == times_; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    std::uint32_t getTimes() const { return times_; }

private:
    FiniteTimeAction* inner_;
    std::uint32_t times_;
    std::uint32_t total_ = 0;
    float nextDt_ = 0;
    bool innerInstant_;
};

class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* inner);
    explicit RepeatForever(ActionInterval* inner);
    ~RepeatForever() override;

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ActionInterval* getInnerAction() const { return inner_; }

private:
    ActionInterval* inner_;
};

}  // namespace engine

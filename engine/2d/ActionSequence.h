#pragma once
// Actions one after another. Two forms, chosen once per sequence from the configuration's
// flat-sequence flag when it is made:
//  - nested (the kit's): two actions and the split point between them; longer lists fold
//    left into nested pairs;
//  - flat: every action in one list with cumulative split points, walked forward during a
//    run; one action advances per update and later updates catch up.
// In both forms an instant action runs once when the sequence passes it, and a span of zero
// length counts as finished rather than dividing by zero.
#include <vector>

#include "engine/2d/ActionInterval.h"

namespace engine {

class Sequence : public ActionInterval {
public:
    // Null for an empty list.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    ~Sequence() override;

    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

    bool isFlat() const { return flat_; }
    const std::vector<float>& getSplits() const { return splits_; }

    Sequence();

private:
    void updateNested(float t);
    void updateFlat(float t);
    // Runs an action from start to end at once (start, update 1, stop).
    void runThrough(FiniteTimeAction* action);
    void finishRunning(int index);
    void clearActions();
    std::vector<FiniteTimeAction*> actionList() const;

    bool flat_;
    // Nested form.
    FiniteTimeAction* pair_[2] = {nullptr, nullptr};
    float split_ = 0;
    int last_ = -1;
    // Whether the action at last_ has had its final update (an instant action runs once).
    bool lastFinished_ = false;
    // Flat form.
    std::vector<FiniteTimeAction*> actions_;
    std::vector<float> splits_;
    int currentIndex_ = 0;
};

}  // namespace engine

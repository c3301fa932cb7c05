/*
 * Plays several actions as one by mapping the sequence's progress, 0 to 1, onto the action that is
 * due and that action's own progress. The create functions check their input and hand it to the
 * init methods, which retain the actions; startWithTarget then works out the split points, so it
 * has to run before update. Both update forms share last_, the index of the action now started,
 * and lastFinished_, which keeps a final update from being given twice. Clone and reverse build
 * new sequences from actionList.
 */
#include "engine/2d/ActionSequence.h"

#include "engine/base/Configuration.h"

namespace engine {
namespace {

bool isInstant(const FiniteTimeAction* action) { return action->getDuration() == 0; }

float summedDuration(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    for (const FiniteTimeAction* action : actions) total += action->getDuration();
    return total;
}

// The kit's empty partner of a lone action.
class ExtraAction : public ClonableAction {
public:
    static ExtraAction* create() { return autoreleased<ExtraAction>(); }
    ExtraAction* clone() const override { return create(); }
    ExtraAction* reverse() const override { return create(); }
};

// Gives null for an action that is not a ClonableAction, which makes Sequence::clone give up as a
// whole.
ClonableAction* cloneOf(const FiniteTimeAction* action) {
    const auto* clonable = dynamic_cast<const ClonableAction*>(action);
    return clonable ? clonable->clone() : nullptr;
}

}  // namespace

// The form is fixed here for the object's life; a later change of the setting reaches only
// sequences made afterwards.
Sequence::Sequence() : ActionInterval(0), flat_(Configuration::getInstance()->isFlatSequences()) {}

Sequence::~Sequence() { clearActions(); }

// Each slot owns one reference, in either form. Emptying the slots lets the init methods and the
// destructor call this in any state, even on a sequence that was never filled.
void Sequence::clearActions() {
    for (FiniteTimeAction*& action : pair_) {
        if (action) action->release();
        action = nullptr;
    }
    for (FiniteTimeAction* action : actions_) action->release();
    actions_.clear();
    splits_.clear();
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return nullptr;
    // The init methods dereference every entry, so one null refuses the whole list.
    for (FiniteTimeAction* action : actions) {
        if (!action) return nullptr;
    }
    Sequence* sequence = autoreleased<Sequence>();
    return sequence->init(actions) ? sequence : nullptr;
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) return nullptr;
    Sequence* sequence = autoreleased<Sequence>();
    return sequence->initWithTwoActions(first, second) ? sequence : nullptr;
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    clearActions();
    const float total = first->getDuration() + second->getDuration();
    duration_ = intervalDuration(total);
    elapsed_ = 0;
    firstTick_ = true;
    // One reference per slot: the same action passed twice is retained twice, matching the two
    // releases in clearActions.
    first->retain();
    second->retain();
    if (flat_) {
        actions_ = {first, second};
        splits_.assign(2, 0.0f);
        currentIndex_ = 0;
    } else {
        pair_[0] = first;
        pair_[1] = second;
    }
    return true;
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return false;
    if (!flat_) {
        // The nested update uses both slots without a null check, so a lone action needs a
        // partner.
        if (actions.size() == 1) return initWithTwoActions(actions[0], ExtraAction::create());
        FiniteTimeAction* folded = actions[0];
        // Folds all but the last action to the left: A, B, C, D becomes ((A, B), C), D. With two
        // actions the loop does not run. Each inner pair is autoreleased and kept alive by the
        // pair that takes it in.
        for (std::size_t i = 1; i + 1 < actions.size(); ++i) folded = createWithTwoActions(folded, actions[i]);
        return initWithTwoActions(folded, actions.back());
    }
    clearActions();
    for (FiniteTimeAction* action : actions) {
        action->retain();
        actions_.push_back(action);
    }
    // Placeholders only: the real split points are computed in startWithTarget.
    splits_.assign(actions_.size(), 0.0f);
    const float total = summedDuration(actions_);
    duration_ = intervalDuration(total);
    elapsed_ = 0;
    firstTick_ = true;
    currentIndex_ = 0;
    return true;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 means that no action has been started in this run; both update forms and stop test for
    // it.
    last_ = -1;
    lastFinished_ = false;
    if (!flat_) {
        // The share of the whole taken by the first action: 1 s followed by 3 s splits at 0.25.
        split_ = pair_[0] ? actionProgress(pair_[0]->getDuration(), duration_) : 0;
        return;
    }
    split_ = actionProgress(actions_[0]->getDuration(), duration_);
    float sum = 0;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        sum += actionProgress(actions_[i]->getDuration(), duration_);
        // Stores where each action ends: durations 1, 1, 2 give 0.25, 0.5, 1. After exactly 1 the
        // sum restarts, so durations 1, 1, 0 give 0.5, 1, 0.
        splits_[i] = sum;
        if (sum == 1.0f) sum = 0;
    }
    currentIndex_ = 0;
}

void Sequence::stop() {
    // Only the action at last_ can still be running, as earlier ones were stopped when the
    // sequence left them. Before the first update there is nothing to stop.
    if (last_ != -1) {
        FiniteTimeAction* running = flat_ ? actions_[last_] : pair_[last_];
        running->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (flat_) {
        updateFlat(t);
    } else {
        updateNested(t);
    }
}

// Leaves last_ and lastFinished_ alone, so it suits actions that are passed over within one update
// and never become the running one.
void Sequence::runThrough(FiniteTimeAction* action) {
    action->startWithTarget(target_);
    action->update(1.0f);
    action->stop();
}

void Sequence::finishRunning(int index) {
    FiniteTimeAction* running = flat_ ? actions_[index] : pair_[index];
    // A long frame can jump past an action's end before it saw progress 1. The flag skips this
    // update for an action that already had it, so an instant action does not fire again.
    if (!lastFinished_) running->update(1.0f);
    running->stop();
}

void Sequence::updateNested(float t) {
    int found;
    float fraction;
    if (t < split_) {
        found = 0;
        fraction = split_ != 0 ? actionProgress(t, split_) : 1.0f;
    } else {
        found = 1;
        // Rescales the rest of the range for the second action: with a split at 0.25, t = 0.5
        // gives 0.25 / 0.75, a third. At a split of 1 the second action has no span and goes
        // straight to its end.
        fraction = split_ == 1 ? 1.0f : actionProgress(t - split_, 1 - split_);
    }
    if (found == 1) {
        if (last_ == -1) {
            // The first update already landed in the second action, so the first one still has to
            // take effect, in order.
            runThrough(pair_[0]);
        } else if (last_ == 0) {
            finishRunning(0);
        }
    } else if (last_ == 1) {
        // Going back from the second action to the first.
        pair_[1]->update(0);
        pair_[1]->stop();
    }
    // An action that is done gets no further updates while the sequence stays on it.
    if (found == last_ && pair_[found]->isDone()) return;
    if (found != last_) {
        pair_[found]->startWithTarget(target_);
        lastFinished_ = false;
    }
    pair_[found]->update(fraction);
    last_ = found;
    lastFinished_ = fraction >= 1.0f || isInstant(pair_[found]);
}

void Sequence::updateFlat(float t) {
    const int lastIndex = static_cast<int>(actions_.size()) - 1;
    int i = currentIndex_;
    const float b = splits_[i];
    split_ = b;
    float fraction;
    if (t < b) {
        if (b == 0) {
            fraction = 1.0f;
        } else if (i == 0) {
            fraction = actionProgress(t, b);
        } else {
            const float span = b - splits_[i - 1];
            fraction = span > 0 ? actionProgress(t - splits_[i - 1], span) : 1.0f;
        }
    } else {
        if (i < lastIndex) ++i;
        fraction = 1 - b <= 0.0001f ? 1.0f : actionProgress(t - b, 1 - b);
    }
    // Covers a first update that already lies past the first action, such as one after an instant
    // action with split 0.
    if (i == 1 && last_ == -1) runThrough(actions_[0]);
    if (i == last_ && actions_[i]->isDone()) return;
    if (i != last_) {
        if (last_ != -1) finishRunning(last_);
        actions_[i]->startWithTarget(target_);
        lastFinished_ = false;
    }
    actions_[i]->update(fraction);
    last_ = i;
    currentIndex_ = i;
    lastFinished_ = fraction >= 1.0f || isInstant(actions_[i]);
    if (!actions_[i]->isDone()) return;
    if (fraction != 1.0f) {
        // The action finished before the sequence did, so the same t is applied again from the new
        // currentIndex_ to move on without waiting a frame.
        update(t);
        return;
    }
    // Progress is at its end, so the actions still left run completely now, in list order.
    for (int next = i + 1; next <= lastIndex; ++next) runThrough(actions_[next]);
}

std::vector<FiniteTimeAction*> Sequence::actionList() const {
    if (flat_) return actions_;
    return {pair_[0], pair_[1]};
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const FiniteTimeAction* action : actionList()) {
        ClonableAction* copy = cloneOf(action);
        if (!copy) return nullptr;
        copies.push_back(copy);
    }
    Sequence* sequence = autoreleased<Sequence>();
    // The new sequence picks its form from the current setting, which may differ from this one's;
    // both init methods can fill either form.
    const bool ok = flat_ ? sequence->init(copies) : sequence->initWithTwoActions(copies[0], copies[1]);
    return ok ? sequence : nullptr;
}

Sequence* Sequence::reverse() const {
    // Every action reversed, last first; null when one of them has no reverse.
    std::vector<FiniteTimeAction*> reversed;
    const std::vector<FiniteTimeAction*> list = actionList();
    // In the nested form a folded first half is itself a sequence and reverses itself: ((A, B), C)
    // becomes C', (B', A').
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        FiniteTimeAction* back = (*it)->reverse();
        if (!back) return nullptr;
        reversed.push_back(back);
    }
    if (reversed.size() == 2) return createWithTwoActions(reversed[0], reversed[1]);
    return create(reversed);
}

}  // namespace engine

#include "engine/2d/ActionCompose.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/ActionSequence.h"

namespace engine {
namespace {

ClonableAction* cloneOf(const FiniteTimeAction* action) {
    const auto* clonable = dynamic_cast<const ClonableAction*>(action);
    return clonable ? clonable->clone() : nullptr;
}

// The action followed by a wait, so that it lasts the given time.
FiniteTimeAction* padded(FiniteTimeAction* action, float duration) {
    return Sequence::createWithTwoActions(action, DelayTime::create(duration - action->getDuration()));
}

}  // namespace

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return nullptr;
    for (FiniteTimeAction* action : actions) {
        if (!action) return nullptr;
    }
    if (actions.size() == 1) return createWithTwoActions(actions[0], DelayTime::create(0));
    FiniteTimeAction* folded = actions[0];
    for (std::size_t i = 1; i + 1 < actions.size(); ++i) folded = createWithTwoActions(folded, actions[i]);
    return createWithTwoActions(folded, actions.back());
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) return nullptr;
    return autoreleased<Spawn>(first, second);
}

Spawn::Spawn(FiniteTimeAction* first, FiniteTimeAction* second)
    : ActionInterval(std::max(first->getDuration(), second->getDuration())), given_{first, second} {
    const float d1 = first->getDuration();
    const float d2 = second->getDuration();
    one_ = d1 < d2 ? padded(first, d2) : first;
    two_ = d2 < d1 ? padded(second, d1) : second;
    one_->retain();
    two_->retain();
    given_[0]->retain();
    given_[1]->retain();
}

Spawn::~Spawn() {
    one_->release();
    two_->release();
    given_[0]->release();
    given_[1]->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    one_->startWithTarget(target);
    two_->startWithTarget(target);
}

void Spawn::stop() {
    one_->stop();
    two_->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    one_->update(t);
    two_->update(t);
}

Spawn* Spawn::clone() const {
    ClonableAction* first = cloneOf(given_[0]);
    ClonableAction* second = cloneOf(given_[1]);
    return first && second ? createWithTwoActions(first, second) : nullptr;
}

Spawn* Spawn::reverse() const {
    FiniteTimeAction* first = given_[0]->reverse();
    FiniteTimeAction* second = given_[1]->reverse();
    return first && second ? createWithTwoActions(first, second) : nullptr;
}

Repeat* Repeat::create(FiniteTimeAction* inner, std::uint32_t times) {
    if (!inner) return nullptr;
    return autoreleased<Repeat>(inner, times);
}

Repeat::Repeat(FiniteTimeAction* inner, std::uint32_t times)
    : ActionInterval(inner->getDuration() * static_cast<float>(times)),
      inner_(inner),
      times_(times),
      innerInstant_(inner->getDuration() == 0) {
    inner_->retain();
}

Repeat::~Repeat() { inner_->release(); }

void Repeat::startWithTarget(Node* target) {
    total_ = 0;
    nextDt_ = actionProgress(inner_->getDuration(), duration_);
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const float share = actionProgress(inner_->getDuration(), duration_);
    // A timed inner action whose share of an overflowed duration is 0 never ends its first round
    // (passing every round at once would take billions of steps).
    if (t >= nextDt_ && (share > 0 || innerInstant_)) {
        while (t >= nextDt_ && total_ < times_) {
            inner_->update(1.0f);
            ++total_;
            inner_->stop();
            inner_->startWithTarget(target_);
            nextDt_ = share * static_cast<float>(total_ + 1);
        }
        // The last repetition ends exactly at t = 1 even when the float steps fall short.
        if (std::fabs(t - 1.0f) < FLT_EPSILON && total_ < times_) {
            inner_->update(1.0f);
            ++total_;
        }
        if (!innerInstant_) {
            if (total_ == times_) {
                inner_->stop();
            } else {
                inner_->update(t - (nextDt_ - share));
            }
        }
    } else {
        inner_->update(std::fmod(t * static_cast<float>(times_), 1.0f));
    }
}

Repeat* Repeat::clone() const {
    ClonableAction* copy = cloneOf(inner_);
    return copy ? create(copy, times_) : nullptr;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* back = inner_->reverse();
    return back ? create(back, times_) : nullptr;
}

RepeatForever* RepeatForever::create(ActionInterval* inner) {
    if (!inner) return nullptr;
    return autoreleased<RepeatForever>(inner);
}

RepeatForever::RepeatForever(ActionInterval* inner) : ActionInterval(inner->getDuration()), inner_(inner) {
    inner_->retain();
}

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    if (!inner_->isDone()) return;
    // Carry the time past the end into the next round.
    const float innerDuration = inner_->getDuration();
    float overrun = inner_->getElapsed() - innerDuration;
    if (overrun > innerDuration) overrun = std::fmod(overrun, innerDuration);
    inner_->startWithTarget(target_);
    inner_->step(0.0f);
    inner_->step(overrun);
}

RepeatForever* RepeatForever::clone() const {
    auto* copy = dynamic_cast<ActionInterval*>(inner_->clone());
    return copy ? create(copy) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    auto* back = dynamic_cast<ActionInterval*>(inner_->reverse());
    return back ? create(back) : nullptr;
}

}  // namespace engine

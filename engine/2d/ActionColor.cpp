/*
 * Applies opacity and tint as a function of progress. Every update computes from the value stored
 * at start, not from the previous frame, so uneven frame times add up to no error. Starting needs
 * a real target, while updates without one do nothing.
 */
#include "engine/2d/ActionColor.h"

#include "engine/2d/Node.h"
#include "engine/kit/Math.h"

namespace engine {
namespace {

std::uint8_t blend(std::uint8_t from, std::uint8_t to, float t) {
    // The subtraction is done in int, so falling values work: 200 to 100 at 0.25 gives 175.
    return static_cast<std::uint8_t>(saturatingInt(from + (to - from) * t));
}

}  // namespace

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(blend(from_, to_, t));
}

FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor({blend(from_.r, to_.r, t), blend(from_.g, to_.g, t), blend(from_.b, to_.b, t)});
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B& color = target->getColor();
    from_[0] = color.r;
    from_[1] = color.g;
    from_[2] = color.b;
}

void TintBy::update(float t) {
    if (!target_) return;
    // The cast keeps the low byte: 250 plus a delta of 10 ends at 4.
    auto at = [&](int i) { return static_cast<std::uint8_t>(saturatingInt(from_[i] + delta_[i] * t)); };
    target_->setColor({at(0), at(1), at(2)});
}

TintBy* TintBy::reverse() const {
    // Negating promotes to int, hence the casts back.
    return create(duration_, static_cast<std::int16_t>(-delta_[0]), static_cast<std::int16_t>(-delta_[1]),
                  static_cast<std::int16_t>(-delta_[2]));
}

}  // namespace engine

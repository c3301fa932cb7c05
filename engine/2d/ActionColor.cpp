#include "engine/2d/ActionColor.h"

#include "engine/2d/Node.h"

namespace engine {
namespace {

std::uint8_t blend(std::uint8_t from, std::uint8_t to, float t) {
    return static_cast<std::uint8_t>(from + (to - from) * t);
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

}  // namespace engine

#include "engine/2d/ActionEase.h"

#include <cmath>

#include "engine/kit/Math.h"

namespace engine {
namespace ease {
namespace {
constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kTwoPi = 6.28318530717958647692f;
}  // namespace

float in(float t, float rate) { return std::pow(t, rate); }
float out(float t, float rate) { return std::pow(t, 1 / rate); }

float inOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2 - t, rate);
}

// The curve is lowered by 0.001 so it starts near 0; its end is 1 itself, where the inner action ends.
float exponentialIn(float t) { return t == 0 || t == 1 ? t : std::pow(2.0f, 10 * (t - 1)) - 0.001f; }
float exponentialOut(float t) { return t == 1 ? 1 : -std::pow(2.0f, -10 * t) + 1; }

float exponentialInOut(float t) {
    if (t == 0 || t == 1) return t;
    if (t < 0.5f) return 0.5f * std::pow(2.0f, 10 * (t * 2 - 1));
    return 0.5f * (-std::pow(2.0f, -10 * (t * 2 - 1)) + 2);
}

float sineIn(float t) { return -std::cos(t * kHalfPi) + 1; }
float sineOut(float t) { return std::sin(t * kHalfPi); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

float elasticIn(float t, float period) {
    if (t == 0 || t == 1) return t;
    const float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period);
}

float elasticOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    const float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
}

float elasticInOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    t *= 2;
    if (period == 0) period = 0.3f * 1.5f;
    const float s = period / 4;
    t -= 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kTwoPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) * 0.5f + 1;
}

}  // namespace ease

ActionEase::ActionEase(ActionInterval* inner) : ActionInterval(inner->getDuration()), inner_(inner) {
    inner_->retain();
}

ActionEase::~ActionEase() { inner_->release(); }

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::update(float t) {
    const float eased = curve(t);
    inner_->update(std::isfinite(eased) ? eased : t);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

namespace {

ActionInterval* innerClone(const ActionInterval* inner) { return dynamic_cast<ActionInterval*>(inner->clone()); }
ActionInterval* innerReverse(const ActionInterval* inner) { return dynamic_cast<ActionInterval*>(inner->reverse()); }

}  // namespace

#define ZQ_EASE_METHODS(Name, Reverse)                                                              \
    Name* Name::clone() const { return create(innerClone(inner_)); }                                \
    ActionEase* Name::reverse() const { return Reverse::create(innerReverse(inner_)); }

ZQ_EASE_METHODS(EaseExponentialIn, EaseExponentialOut)
ZQ_EASE_METHODS(EaseExponentialOut, EaseExponentialIn)
ZQ_EASE_METHODS(EaseExponentialInOut, EaseExponentialInOut)
ZQ_EASE_METHODS(EaseSineIn, EaseSineOut)
ZQ_EASE_METHODS(EaseSineOut, EaseSineIn)
ZQ_EASE_METHODS(EaseSineInOut, EaseSineInOut)
#undef ZQ_EASE_METHODS

// The power curves reverse with the inverse rate (in and out) or the same one (in-out).
#define ZQ_EASE_PARAM_METHODS(Name, Reverse, ReverseParameter)                                      \
    Name* Name::clone() const { return create(innerClone(inner_), parameter_); }                    \
    ActionEase* Name::reverse() const { return Reverse::create(innerReverse(inner_), ReverseParameter); }

ZQ_EASE_PARAM_METHODS(EaseIn, EaseIn, 1 / parameter_)
ZQ_EASE_PARAM_METHODS(EaseOut, EaseOut, 1 / parameter_)
ZQ_EASE_PARAM_METHODS(EaseInOut, EaseInOut, parameter_)
ZQ_EASE_PARAM_METHODS(EaseElasticIn, EaseElasticOut, parameter_)
ZQ_EASE_PARAM_METHODS(EaseElasticOut, EaseElasticIn, parameter_)
ZQ_EASE_PARAM_METHODS(EaseElasticInOut, EaseElasticInOut, parameter_)
#undef ZQ_EASE_PARAM_METHODS

}  // namespace engine

#pragma once
// The kit's easing wrappers: each runs an inner interval action with its progress passed
// through a curve (the kit's tween functions; rate, exponential, sine and elastic forms).
#include "engine/2d/ActionInterval.h"

namespace engine {

namespace ease {
float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
}  // namespace ease

class ActionEase : public ActionInterval {
public:
    explicit ActionEase(ActionInterval* inner);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // A curve that gives no finite number (at a rate that overflows it) hands the progress on
    // uneased; finite values beyond [0, 1] are the curves' own overshoot.
    void update(float t) override;
    virtual float curve(float t) const = 0;
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    ActionInterval* inner_;
};

// Defines an ease class: its curve, its clone and its reverse (which reverses the inner
// action and wraps it in the named counterpart).
#define ZQ_EASE_CLASS(Name, Reverse, Expression)                                              \
    class Name : public ActionEase {                                                          \
    public:                                                                                   \
        static Name* create(ActionInterval* inner) { return inner ? autoreleased<Name>(inner) : nullptr; } \
        using ActionEase::ActionEase;                                                         \
        float curve(float t) const override { return Expression; }                           \
        Name* clone() const override;                                                         \
        ActionEase* reverse() const override;                                                 \
    };

ZQ_EASE_CLASS(EaseExponentialIn, EaseExponentialOut, ease::exponentialIn(t))
ZQ_EASE_CLASS(EaseExponentialOut, EaseExponentialIn, ease::exponentialOut(t))
ZQ_EASE_CLASS(EaseExponentialInOut, EaseExponentialInOut, ease::exponentialInOut(t))
ZQ_EASE_CLASS(EaseSineIn, EaseSineOut, ease::sineIn(t))
ZQ_EASE_CLASS(EaseSineOut, EaseSineIn, ease::sineOut(t))
ZQ_EASE_CLASS(EaseSineInOut, EaseSineInOut, ease::sineInOut(t))
#undef ZQ_EASE_CLASS

// Eases with a parameter: the rate of the power curves, the period of the elastic ones.
#define ZQ_EASE_PARAM_CLASS(Name, Expression)                                                 \
    class Name : public ActionEase {                                                          \
    public:                                                                                   \
        static Name* create(ActionInterval* inner, float parameter) {                        \
            return inner ? autoreleased<Name>(inner, parameter) : nullptr;                    \
        }                                                                                     \
        Name(ActionInterval* inner, float parameter) : ActionEase(inner), parameter_(parameter) {} \
        float curve(float t) const override { return Expression; }                           \
        float getParameter() const { return parameter_; }                                     \
        Name* clone() const override;                                                         \
        ActionEase* reverse() const override;                                                 \
                                                                                              \
    private:                                                                                  \
        float parameter_;                                                                     \
    };

ZQ_EASE_PARAM_CLASS(EaseIn, ease::in(t, parameter_))
ZQ_EASE_PARAM_CLASS(EaseOut, ease::out(t, parameter_))
ZQ_EASE_PARAM_CLASS(EaseInOut, ease::inOut(t, parameter_))
ZQ_EASE_PARAM_CLASS(EaseElasticIn, ease::elasticIn(t, parameter_))
ZQ_EASE_PARAM_CLASS(EaseElasticOut, ease::elasticOut(t, parameter_))
ZQ_EASE_PARAM_CLASS(EaseElasticInOut, ease::elasticInOut(t, parameter_))
#undef ZQ_EASE_PARAM_CLASS

}  // namespace engine

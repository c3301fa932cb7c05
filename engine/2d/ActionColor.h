/*
 * Declares timed actions that store a start value when bound to a target and set opacity or colour
 * from it on each update. The create functions return autoreleased objects. A clone takes over the
 * duration and the end value or delta but not the start value, so it reads that afresh from its
 * own target.
 */
#pragma once
// The kit's opacity and tint actions: from the target's value at start to the end value.
#include <cstdint>

#include "engine/2d/ActionInterval.h"
#include "engine/kit/Colors.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity) { return autoreleased<FadeTo>(duration, opacity); }
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), to_(opacity) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override { return create(duration_, to_); }

protected:
    std::uint8_t to_;
    // Overwritten at each start, so the same action can run again from a different opacity.
    std::uint8_t from_ = 0;
};

// Fades from the opacity found at start, not from 0: a target at 100 goes from 100 to 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration) { return autoreleased<FadeIn>(duration); }
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    FadeIn* clone() const override { return create(duration_); }
    // Defined in the source file because FadeOut is not yet declared here.
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration) { return autoreleased<FadeOut>(duration); }
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    FadeOut* clone() const override { return create(duration_); }
    // Leads to full opacity, not to the value the target had before fading out.
    FadeTo* reverse() const override { return FadeIn::create(duration_); }
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return autoreleased<TintTo>(duration, Color3B{r, g, b});
    }
    TintTo(float duration, Color3B to) : ActionInterval(duration), to_(to) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Skips create because the colour is already packed.
    TintTo* clone() const override { return autoreleased<TintTo>(duration_, to_); }

private:
    Color3B to_;
    Color3B from_;
};

// Adds signed deltas to the colour at start; components wrap as bytes, as the kit's do.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, std::int16_t r, std::int16_t g, std::int16_t b) {
        return autoreleased<TintBy>(duration, r, g, b);
    }
    TintBy(float duration, std::int16_t r, std::int16_t g, std::int16_t b)
        : ActionInterval(duration), delta_{r, g, b} {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override { return create(duration_, delta_[0], delta_[1], delta_[2]); }
    TintBy* reverse() const override;

private:
    // Signed and wider than a byte, so a channel can be lowered as well as raised.
    std::int16_t delta_[3];
    // Kept as numbers rather than a Color3B so that update and the deltas can be indexed by
    // channel.
    std::int16_t from_[3] = {0, 0, 0};
};

}  // namespace engine

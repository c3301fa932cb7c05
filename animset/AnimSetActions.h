#pragma once
// The animation set's own instant actions that set one property of their node: each acts once,
// on its first step, and does nothing without a target; its reverse is a copy unless stated.
#include <cstdint>

#include "engine/2d/ActionInterval.h"
#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"

namespace engine::extension {

// Visibility, position, scale and rotation at once; the 2D form takes the rotation from x.
class ActionReset : public ActionInstant {
public:
    struct State {
        bool is3D = false;
        bool visible = true;
        Vec3 position{0, 0, 0};
        Vec3 scale{1, 1, 1};
        Vec3 rotation{0, 0, 0};
    };
    static ActionReset* create(const State& state) { return autoreleased<ActionReset>(state); }
    explicit ActionReset(const State& state) : state_(state) {}
    void update(float t) override;
    ActionReset* clone() const override { return create(state_); }
    ActionReset* reverse() const override { return clone(); }
    const State& getState() const { return state_; }

private:
    State state_;
};

class AnimColor : public ActionInstant {
public:
    static AnimColor* create(Color3B color) { return autoreleased<AnimColor>(color); }
    explicit AnimColor(Color3B color) : color_(color) {}
    void update(float t) override;
    AnimColor* clone() const override { return create(color_); }
    AnimColor* reverse() const override { return clone(); }

private:
    Color3B color_;
};

class Scale : public ActionInstant {
public:
    static Scale* create(float x, float y) { return autoreleased<Scale>(x, y); }
    Scale(float x, float y) : x_(x), y_(y) {}
    void update(float t) override;
    Scale* clone() const override { return create(x_, y_); }
    Scale* reverse() const override { return clone(); }

private:
    float x_, y_;
};

class Rotate : public ActionInstant {
public:
    static Rotate* create(float degrees) { return autoreleased<Rotate>(degrees); }
    explicit Rotate(float degrees) : degrees_(degrees) {}
    void update(float t) override;
    Rotate* clone() const override { return create(degrees_); }
    Rotate* reverse() const override { return clone(); }

private:
    float degrees_;
};

// Keeps the whole value; the node takes its low 8 bits.
class Opacity : public ActionInstant {
public:
    static Opacity* create(std::int32_t opacity) { return autoreleased<Opacity>(opacity); }
    explicit Opacity(std::int32_t opacity) : opacity_(opacity) {}
    void update(float t) override;
    Opacity* clone() const override { return create(opacity_); }
    Opacity* reverse() const override { return clone(); }

private:
    std::int32_t opacity_;
};

class PlaceZ : public ActionInstant {
public:
    static PlaceZ* create(std::int32_t z) { return autoreleased<PlaceZ>(z); }
    explicit PlaceZ(std::int32_t z) : z_(z) {}
    void update(float t) override;
    PlaceZ* clone() const override { return create(z_); }
    PlaceZ* reverse() const override { return clone(); }

private:
    std::int32_t z_;
};

// Resumes (on) or pauses (off) the node's actions and schedules; the reverse switches the
// other way.
class PlaySwitch : public ActionInstant {
public:
    static PlaySwitch* create(bool on) { return autoreleased<PlaySwitch>(on); }
    explicit PlaySwitch(bool on) : on_(on) {}
    void update(float t) override;
    PlaySwitch* clone() const override { return create(on_); }
    PlaySwitch* reverse() const override { return create(!on_); }

private:
    bool on_;
};

}  // namespace engine::extension

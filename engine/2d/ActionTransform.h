#pragma once
// The kit's moving, scaling, rotating, jumping and Bezier actions. Moves, jumps and Bezier
// paths stack: each step adds only its own change to wherever other actions have put the
// target. MoveTo can be re-aimed while it runs.
#include "engine/2d/ActionInterval.h"
#include "engine/kit/Math.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec3 delta) { return autoreleased<MoveBy>(duration, delta); }
    MoveBy(float duration, Vec3 delta) : ActionInterval(duration), delta_(delta) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override { return create(duration_, delta_); }
    MoveBy* reverse() const override { return create(duration_, delta_ * -1.0f); }

protected:
    Vec3 delta_;
    Vec3 start_;
    Vec3 previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, Vec3 end) { return autoreleased<MoveTo>(duration, end, false); }
    // The 2D form leaves the target's z where it is.
    static MoveTo* create(float duration, Vec2 end) { return autoreleased<MoveTo>(duration, Vec3{end.x, end.y, 0}, true); }
    MoveTo(float duration, Vec3 end, bool keepZ) : MoveBy(duration, {}), end_(end), keepZ_(keepZ) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override { return autoreleased<MoveTo>(duration_, end_, keepZ_); }
    MoveTo* reverse() const override { return nullptr; }
    // Before the move has a target: no effect. While it runs, the next update turns the
    // path towards the new end, still arriving when the duration ends.
    void setEndPosition(Vec3 end);

private:
    Vec3 end_;
    bool keepZ_;
    bool reaim_ = false;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float x, float y, float z) { return autoreleased<ScaleTo>(duration, Vec3{x, y, z}); }
    ScaleTo(float duration, Vec3 end) : ActionInterval(duration), end_(end) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override { return autoreleased<ScaleTo>(duration_, end_); }

protected:
    Vec3 end_;
    Vec3 start_;
    Vec3 delta_;
};

// Multiplies the scale by the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float x, float y, float z) { return autoreleased<ScaleBy>(duration, Vec3{x, y, z}); }
    using ScaleTo::ScaleTo;
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override { return autoreleased<ScaleBy>(duration_, end_); }
    ScaleBy* reverse() const override;
};

// Rotation about Z in degrees, or three angles for the 3D form.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees) { return autoreleased<RotateBy>(duration, Vec3{0, 0, degrees}, false); }
    static RotateBy* create(float duration, Vec3 degrees) { return autoreleased<RotateBy>(duration, degrees, true); }
    RotateBy(float duration, Vec3 delta, bool is3D) : ActionInterval(duration), delta_(delta), is3D_(is3D) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override { return autoreleased<RotateBy>(duration_, delta_, is3D_); }
    RotateBy* reverse() const override { return autoreleased<RotateBy>(duration_, delta_ * -1.0f, is3D_); }

private:
    Vec3 delta_;
    Vec3 start_;
    bool is3D_;
};

// Turns the short way round to the angle.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees) { return autoreleased<RotateTo>(duration, Vec3{0, 0, degrees}, false); }
    static RotateTo* create(float duration, Vec3 degrees) { return autoreleased<RotateTo>(duration, degrees, true); }
    RotateTo(float duration, Vec3 end, bool is3D) : ActionInterval(duration), end_(end), is3D_(is3D) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override { return autoreleased<RotateTo>(duration_, end_, is3D_); }

private:
    Vec3 end_;
    Vec3 start_;
    Vec3 delta_;
    bool is3D_;
};

// Parabolic hops covering the offset.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, int jumps) {
        return autoreleased<JumpBy>(duration, delta, height, jumps);
    }
    JumpBy(float duration, Vec2 delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override { return create(duration_, delta_, height_, jumps_); }
    JumpBy* reverse() const override { return create(duration_, delta_ * -1.0f, height_, jumps_); }

private:
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_;
    Vec2 previous_;
};

struct BezierConfig {
    Vec2 end;
    Vec2 control1;
    Vec2 control2;
};

// A cubic path from the start; the points are offsets from it.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config) { return autoreleased<BezierBy>(duration, config); }
    BezierBy(float duration, const BezierConfig& config) : ActionInterval(duration), config_(config) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override { return create(duration_, config_); }
    BezierBy* reverse() const override;

protected:
    BezierConfig config_;
    Vec2 start_;
    Vec2 previous_;
};

// The same path with absolute points.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config) { return autoreleased<BezierTo>(duration, config); }
    BezierTo(float duration, const BezierConfig& config) : BezierBy(duration, config), absolute_(config) {}
    void startWithTarget(Node* target) override;
    BezierTo* clone() const override { return create(duration_, absolute_); }
    BezierTo* reverse() const override { return nullptr; }

private:
    BezierConfig absolute_;
};

}  // namespace engine

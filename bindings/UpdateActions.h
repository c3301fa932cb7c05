#pragma once
// Tweens built from two parts: a driving action that turns its progress into a value, and
// update handlers that apply the value to the action's target (or hand it to a script
// callable). One driving action feeds any number of handlers, in connection order.
//  - Cubic: a piecewise cubic over the progress t (knots x, coefficients a, b, c, d); the
//    segment holding t gives a + b·u + c·u² + d·u³ with u = t − x[i] (a later segment wins
//    at an inner knot); no knots pass t itself; t outside every segment gives 0.
//  - Call: applies every handler's end value (1.0) once; its duration is 0, so it ends on its
//    first step.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/2d/ActionInterval.h"
#include "engine/kit/Math.h"
#include "script/PythonApi.h"

namespace engine::bindings {

class ActionUpdateProtocol : public Ref {
public:
    virtual void update(Node* target, float value) = 0;
};

// A handler interpolating from one value to another; Apply sets the result on the target.
template <void (*Apply)(Node*, float)>
class LerpHandler : public ActionUpdateProtocol {
public:
    LerpHandler(float from, float to) : from_(from), to_(to) {}
    void update(Node* target, float v) override { Apply(target, from_ + (to_ - from_) * v); }

private:
    float from_, to_;
};

class ColorHandler : public ActionUpdateProtocol {
public:
    ColorHandler(std::array<float, 3> from, std::array<float, 3> to) : from_(from), to_(to) {}
    void update(Node* target, float v) override;

private:
    std::array<float, 3> from_, to_;
};

class PositionHandler : public ActionUpdateProtocol {
public:
    PositionHandler(Vec2 from, Vec2 to) : from_(from), to_(to) {}
    void update(Node* target, float v) override;

private:
    Vec2 from_, to_;
};

class RotateHandler : public ActionUpdateProtocol {
public:
    RotateHandler(float start, float delta) : start_(start), delta_(delta) {}
    void update(Node* target, float v) override;
    // The angle brought into [0, 360] (360 itself stays); null for a non-finite angle.
    static bool normalise(float& degrees);

private:
    float start_, delta_;
};

class VisibleHandler : public ActionUpdateProtocol {
public:
    explicit VisibleHandler(bool visible) : visible_(visible) {}
    void update(Node* target, float) override;

private:
    bool visible_;
};

// Calls callable(target's wrapper, v); errors are printed and cleared.
class CallFuncHandler : public ActionUpdateProtocol {
public:
    explicit CallFuncHandler(PyObject* callable);
    ~CallFuncHandler() override;
    void update(Node* target, float v) override;

private:
    PyObject* callable_;
};

class SignalAction : public ActionInterval {
public:
    explicit SignalAction(float duration);
    ~SignalAction() override;
    void connect(ActionUpdateProtocol* handler);
    SignalAction* clone() const override { return nullptr; }
    SignalAction* reverse() const override { return nullptr; }

protected:
    void applyAll(float value);

private:
    std::vector<ActionUpdateProtocol*> handlers_;
};

class CubicAction : public SignalAction {
public:
    // All five arrays hold one entry per knot.
    CubicAction(float duration, std::vector<float> x, std::vector<float> a, std::vector<float> b, std::vector<float> c,
                std::vector<float> d);
    void update(float t) override;
    float valueAt(float t) const;

private:
    std::vector<float> x_, a_, b_, c_, d_;
};

class CallAction : public SignalAction {
public:
    CallAction() : SignalAction(0) {}
    void update(float) override { applyAll(1.0f); }
};

}  // namespace engine::bindings

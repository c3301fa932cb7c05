/*
 * Applies the value of a tween to a node. An action's update computes one value and passes it
 * through applyAll to the connected handlers, which set a property on the target or call a script.
 * Handlers are shared by reference count: connect retains them and the action's destructor
 * releases them.
 */
#include "bindings/UpdateActions.h"

#include <cmath>

#include "bindings/HeldReference.h"
#include "engine/2d/Node.h"
#include "script/PythonError.h"

namespace engine::bindings {

namespace {
// Wraps instead of clamping: 300 gives 44 and -1 gives 255. The step through int64 matters because
// converting an out-of-range float straight to uint8 is undefined.
std::uint8_t lowByte(float value) { return static_cast<std::uint8_t>(static_cast<std::int64_t>(value) & 0xFF); }
}  // namespace

void ColorHandler::update(Node* target, float v) {
    std::uint8_t c[3];
    for (int i = 0; i < 3; ++i) c[i] = lowByte(from_[i] + (to_[i] - from_[i]) * v);
    target->setColor({c[0], c[1], c[2]});
}

void PositionHandler::update(Node* target, float v) { target->setPosition(from_ + (to_ - from_) * v); }

// Works in place: -90 becomes 270, 725 becomes 5, and 720 becomes 360 rather than 0, so a full
// turn stays a full turn.
bool RotateHandler::normalise(float& degrees) {
    if (!std::isfinite(degrees)) return false;
    // One remainder instead of adding or subtracting 360 until in range, so huge angles end.
    if (degrees < 0) {
        degrees = std::fmod(degrees, 360.0f);
        if (degrees < 0) degrees += 360;
    } else if (degrees > 360) {
        degrees = std::fmod(degrees, 360.0f);
        if (degrees == 0) degrees = 360;
    }
    return true;
}

void RotateHandler::update(Node* target, float v) {
    float angle = start_ + delta_ * v;
    if (normalise(angle)) target->setRotation(angle);
}

void VisibleHandler::update(Node* target, float) { target->setVisible(visible_); }

CallFuncHandler::CallFuncHandler(PyObject* callable) : callable_(Py_NewRef(callable)) {}

CallFuncHandler::~CallFuncHandler() {
    dropHeldReference(callable_);
}

void CallFuncHandler::update(Node* target, float v) {
    auto* wrapper = static_cast<PyObject*>(target->getPyObject());
    // A target without a script wrapper has nothing to pass to the callable, so the step is
    // skipped.
    if (!callable_ || !wrapper) return;
    PyObject* result = PyObject_CallFunction(callable_, "(Of)", wrapper, static_cast<double>(v));
    Py_XDECREF(result);
    Debug::printPythonError();
}

// Sets duration_ again after the base constructor, so the given value stands, including
// CallAction's 0.
SignalAction::SignalAction(float duration) : ActionInterval(duration) { duration_ = duration; }

SignalAction::~SignalAction() {
    for (ActionUpdateProtocol* handler : handlers_) handler->release();
}

void SignalAction::connect(ActionUpdateProtocol* handler) {
    handler->retain();
    handlers_.push_back(handler);
}

void SignalAction::applyAll(float value) {
    if (!target_) return;
    for (ActionUpdateProtocol* handler : handlers_) handler->update(target_, value);
}

CubicAction::CubicAction(float duration, std::vector<float> x, std::vector<float> a, std::vector<float> b,
                         std::vector<float> c, std::vector<float> d)
    : SignalAction(duration), x_(std::move(x)), a_(std::move(a)), b_(std::move(b)), c_(std::move(c)), d_(std::move(d)) {}

// There is no break, so a later match overwrites: with knots 0, 0.5, 1 and t = 0.5 both segments
// match and the second gives a[1], as u is 0. The last knot only closes a segment; its
// coefficients are not read.
float CubicAction::valueAt(float t) const {
    if (x_.empty()) return t;
    float value = 0;
    for (std::size_t i = 0; i + 1 < x_.size(); ++i) {
        if (x_[i] <= t && t <= x_[i + 1]) {
            const float u = t - x_[i];
            value = d_[i] * u * u * u + c_[i] * u * u + (b_[i] * u + a_[i]);
        }
    }
    return value;
}

void CubicAction::update(float t) { applyAll(valueAt(t)); }

}  // namespace engine::bindings

/*
 * Turns progress into positions, scales and angles on the target node. Each startWithTarget
 * captures the target's state and, where the goal is absolute, derives the change from it; update
 * then computes the value for t from start and change, not from the previous step. The moving,
 * jumping and Bezier actions also keep previous_, the position they last wrote, to detect what
 * others did to the node in between. The To classes that extend a By class reuse its update and
 * differ mainly in how they prepare the change.
 */
#include "engine/2d/ActionTransform.h"

#include <cmath>

#include "engine/2d/Node.h"

namespace engine {
namespace {

float lerp(float from, float delta, float t) { return from + delta * t; }

// The kit's start angle: reduced into (-360, 360) keeping its sign.
float reducedAngle(float degrees) { return degrees > 0 ? std::fmod(degrees, 360.0f) : std::fmod(degrees, -360.0f); }

// Expects a reduced start angle, since it corrects by one turn only: 350 to 10 is -340 and becomes
// 20. Exactly 180 or -180 is left as it is.
float shortestTurn(float from, float to) {
    float diff = to - from;
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    return diff;
}

// Cubic Bezier in one coordinate: a at t = 0, d at t = 1, with b and c pulling the curve between
// them.
float bezierAt(float a, float b, float c, float d, float t) {
    const float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

// Rotation about Z uses the z component alone.
void applyRotation(Node* target, bool is3D, Vec3 start, Vec3 delta, float t) {
    if (!target) return;
    if (is3D) {
        target->setRotation3D(start + delta * t);
    } else {
        target->setRotation(lerp(start.z, delta.z, t));
    }
}

}  // namespace

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = start_ = target->getPosition3D();
}

// Example in x with start 0 and delta 100: at t = 0.5 it writes 50. If another action moves the
// node to 60, start_ becomes 10 and t = 0.6 writes 70.
void MoveBy::update(float t) {
    if (!target_) return;
    // Other actions may have moved the target since the last step: keep their change.
    start_ = start_ + (target_->getPosition3D() - previous_);
    const Vec3 position = start_ + delta_ * t;
    target_->setPosition3D(position);
    previous_ = position;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Must come before the delta, so that the change in z is 0.
    if (keepZ_) end_.z = target->getPositionZ();
    delta_ = end_ - target->getPosition3D();
    reaim_ = false;
}

void MoveTo::setEndPosition(Vec3 end) {
    if (!target_) return;
    end_ = end;
    reaim_ = true;
}

void MoveTo::update(float t) {
    if (target_ && reaim_) {
        reaim_ = false;
        const float remaining = duration_ - duration_ * t;
        if (remaining > FLT_EPSILON) {
            const Vec3 current = target_->getPosition3D();
            // Stretches the remaining way to a full-length delta and shifts the start back to fit.
            // Duration 2, t = 0.5, x = 50, new end 200: delta is 150 * 2 = 300 and start is -100,
            // so t = 0.5 still gives 50 and t = 1 gives 200.
            delta_ = (end_ - current) * (duration_ / remaining);
            start_ = current - delta_ * t;
            // Makes the base update see no outside movement; otherwise it would shift the new
            // start_.
            previous_ = current;
        }
    }
    MoveBy::update(t);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = {target->getScaleX(), target->getScaleY(), target->getScaleZ()};
    delta_ = end_ - start_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(start_.x, delta_.x, t));
    target_->setScaleY(lerp(start_.y, delta_.y, t));
    target_->setScaleZ(lerp(start_.z, delta_.z, t));
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Replaces the absolute delta set by the base: scale 2 with factor 3 gives delta 4 and ends at
    // 6. ScaleTo::update then works unchanged.
    delta_ = {start_.x * end_.x - start_.x, start_.y * end_.y - start_.y, start_.z * end_.z - start_.z};
}

ScaleBy* ScaleBy::reverse() const {
    return autoreleased<ScaleBy>(duration_, Vec3{1 / end_.x, 1 / end_.y, 1 / end_.z});
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = is3D_ ? target->getRotation3D() : Vec3{0, 0, target->getRotation()};
}

void RotateBy::update(float t) { applyRotation(target_, is3D_, start_, delta_, t); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (is3D_) {
        const Vec3 current = target->getRotation3D();
        start_ = {reducedAngle(current.x), reducedAngle(current.y), reducedAngle(current.z)};
        delta_ = {shortestTurn(start_.x, end_.x), shortestTurn(start_.y, end_.y), shortestTurn(start_.z, end_.z)};
    } else {
        // A node at 725 starts from 5; an end of 350 is then a turn of -15, finishing at -10,
        // which is the same direction as 350.
        start_.z = reducedAngle(target->getRotation());
        delta_.z = shortestTurn(start_.z, end_.z);
    }
}

void RotateTo::update(float t) { applyRotation(target_, is3D_, start_, delta_, t); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = start_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Position within the current hop, 0 to 1. The parabola 4f(1 - f) peaks at 1 in mid-hop: with
    // 2 jumps, t = 0.25 gives f = 0.5 and the full height. At t = 1 f is 0, so the node lands on
    // the offset.
    const float fraction = std::fmod(t * jumps_, 1.0f);
    const float y = height_ * 4 * fraction * (1 - fraction) + delta_.y * t;
    const float x = delta_.x * t;
    start_ = start_ + (target_->getPosition() - previous_);
    const Vec2 position = start_ + Vec2{x, y};
    target_->setPosition(position);
    previous_ = position;
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = start_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    const float x = bezierAt(0, config_.control1.x, config_.control2.x, config_.end.x, t);
    const float y = bezierAt(0, config_.control1.y, config_.control2.y, config_.end.y, t);
    start_ = start_ + (target_->getPosition() - previous_);
    const Vec2 position = start_ + Vec2{x, y};
    target_->setPosition(position);
    previous_ = position;
}

BezierBy* BezierBy::reverse() const {
    // The same curve walked from its end back to the start.
    const Vec2 back = config_.end * -1.0f;
    // The control points swap places and are measured from the old end: end (100, 0) with controls
    // (20, 50) and (80, 50) becomes end (-100, 0) with controls (-20, 50) and (-80, 50).
    BezierConfig reversed{back, config_.control2 + back, config_.control1 + back};
    return create(duration_, reversed);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    const Vec2 from = target->getPosition();
    // Recomputed from the untouched absolute points at each start, so a rerun from another place
    // still ends at the same point.
    config_ = {absolute_.end - from, absolute_.control1 - from, absolute_.control2 - from};
}

}  // namespace engine

/*
 * Each update writes the values stored in the action to its target node and ignores the time
 * passed in, so running it again writes the same values.
 */
#include "animset/AnimSetActions.h"

#include "engine/2d/Node.h"

namespace engine::extension {

void ActionReset::update(float) {
    if (!target_) return;
    target_->setVisible(state_.visible);
    if (state_.is3D) {
        target_->setPosition3D(state_.position);
        target_->setScaleX(state_.scale.x);
        target_->setScaleY(state_.scale.y);
        target_->setScaleZ(state_.scale.z);
        target_->setRotation3D(state_.rotation);
    } else {
        // The 2D setters leave depth alone: the state's z position, z scale and the y and z
        // rotation are not used here.
        target_->setPosition(state_.position.x, state_.position.y);
        target_->setScale(state_.scale.x, state_.scale.y);
        target_->setRotation(state_.rotation.x);
    }
}

void AnimColor::update(float) {
    if (target_) target_->setColor(color_);
}

void Scale::update(float) {
    if (target_) target_->setScale(x_, y_);
}

void Rotate::update(float) {
    if (target_) target_->setRotation(degrees_);
}

void Opacity::update(float) {
    // The cast wraps modulo 256: 255 stays 255, 256 becomes 0 and -1 becomes 255.
    if (target_) target_->setOpacity(static_cast<std::uint8_t>(opacity_));
}

void PlaceZ::update(float) {
    if (target_) target_->setLocalZOrder(z_);
}

void PlaySwitch::update(float) {
    if (!target_) return;
    if (on_) {
        target_->resume();
    } else {
        target_->pause();
    }
}

}  // namespace engine::extension

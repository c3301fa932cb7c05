/*
 * Works out how many particles an emitter owes for a step and fills in their starting values.
 * calculateRequestedParticles turns rate and time into whole particles and runs the cycle of
 * duration and repeat delay, whose state notifyStart resets; initParticleForEmission then sets up
 * one particle at a time. A clone takes the settings but not that running state.
 */
#include "particles3d/PUEmitter.h"

#include <cmath>

#include "engine/base/Random.h"
#include "particles3d/PUParticle3D.h"
#include "particles3d/PUParticleSystem3D.h"

namespace engine {

PUEmitter* PUEmitter::createByType(const std::string& type) {
    PUEmitter* emitter = nullptr;
    if (type == "Point")
        emitter = new PUPointEmitter;
    else if (type == "Line")
        emitter = new PULineEmitter;
    if (emitter) emitter->autorelease();
    return emitter;
}

PUEmitter* PUEmitter::clone() const {
    // The type name must be one that createByType knows, since the result is used without a check.
    PUEmitter* copy = createByType(getEmitterType());
    copyAttributesTo(copy);
    return copy;
}

void PUEmitter::copyAttributesTo(PUEmitter* target) const {
    target->name_ = name_;
    target->emitsType_ = emitsType_;
    target->emitsName_ = emitsName_;
    target->emissionRate_ = emissionRate_;
    target->timeToLive_ = timeToLive_;
    target->velocity_ = velocity_;
    target->direction_ = direction_;
    target->position_ = position_;
    target->color_ = color_;
    target->width_ = width_;
    target->height_ = height_;
    target->depth_ = depth_;
    target->duration_ = duration_;
    target->repeatDelay_ = repeatDelay_;
    target->emitterScale_ = emitterScale_;
    target->markedForEmission_ = markedForEmission_;
    target->enabled_ = enabled_;
}

void PUEmitter::notifyStart() {
    active_ = true;
    remainder_ = 0;
    durationLeft_ = duration_;
    repeatLeft_ = 0;
}

std::uint32_t PUEmitter::calculateRequestedParticles(float timeElapsed) {
    if (!enabled_) return 0;
    if (!active_) {
        if (repeatDelay_ <= 0) return 0;
        repeatLeft_ -= timeElapsed;
        if (repeatLeft_ > 0) return 0;
        active_ = true;
        durationLeft_ = duration_;
    }
    // The fraction is carried over, so slow rates still emit: at 10 a second and steps of 0.25 s,
    // 2.5 gives 2 and keeps 0.5, then the next step reaches 3.0 and gives 3.
    remainder_ += emissionRate_ * timeElapsed;
    const auto count = std::uint32_t(std::max(0.0f, std::floor(remainder_)));
    remainder_ -= float(count);
    if (duration_ > 0) {
        durationLeft_ -= timeElapsed;
        if (durationLeft_ <= 0) {
            // The particles of the step that ends the duration are still returned; the pause
            // counts down from the next call.
            active_ = false;
            repeatLeft_ = repeatDelay_;
        }
    }
    return count;
}

void PUEmitter::initParticleForEmission(PUParticle3D* particle) {
    auto* system = static_cast<PUParticleSystem3D*>(particleSystem_);
    const Vec3 origin = system ? system->getDerivedPosition() : Vec3{};
    particle->position = origin + Vec3{position_.x * emitterScale_.x, position_.y * emitterScale_.y,
                                       position_.z * emitterScale_.z};
    // The length of the direction is the speed: 0 2 0 at velocity 5 becomes 0 5 0.
    particle->direction = direction_.normalized() * velocity_;
    particle->initialDirection = particle->direction;
    particle->color = color_;
    particle->width = width_ > 0 ? width_ : (system ? system->getDefaultWidth() : 50);
    particle->height = height_ > 0 ? height_ : (system ? system->getDefaultHeight() : 50);
    particle->depth = depth_ > 0 ? depth_ : (system ? system->getDefaultDepth() : 50);
    particle->timeToLive = timeToLive_;
    particle->totalTimeToLive = timeToLive_;
}

void PULineEmitter::copyAttributesTo(PUEmitter* target) const {
    // The base goes first because setEnd scales the end by the emitterScale_ copied there.
    PUEmitter::copyAttributesTo(target);
    if (auto* line = dynamic_cast<PULineEmitter*>(target)) line->setEnd(end_);
}

void PULineEmitter::setEnd(const Vec3& end) {
    end_ = end;
    length_ = end.length();
    scaledEnd_ = {end.x * emitterScale_.x, end.y * emitterScale_.y, end.z * emitterScale_.z};
}

void PULineEmitter::initParticleForEmission(PUParticle3D* particle) {
    PUEmitter::initParticleForEmission(particle);
    // A random fraction of the scaled end is added: with an end of 20 0 0, a draw of 16383 adds
    // about 10 in x.
    particle->position = particle->position + scaledEnd_ * (float(rand15()) / 32767.0f);
}

}  // namespace engine

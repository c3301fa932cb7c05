#pragma once
// Emitters of particle scripts. Each has a name, the kind of particle it emits (visual
// particles, or particles that carry an emitted emitter or system of a given name), a rate,
// the values it gives new particles, and an optional duration with a repeat delay.
//   emitter Point [name] { emission_rate 10  time_to_live 2  velocity 5  direction 0 1 0
//                          position 0 0 0  colour 1 1 1 1  duration 1  repeat_delay 0.5
//                          particle_width 8  particle_height 8  particle_depth 8
//                          emits emitter_particle|system_particle <name>  enabled true }
//   emitter Line  [name] { ...  end 10 0 0 }
// Game thread.
#include <cstdint>
#include <string>

#include "engine/kit/Math.h"
#include "particles3d/Particle3DEmitter.h"

namespace engine {

class PUParticleSystem3D;

class PUEmitter : public Particle3DEmitter {
public:
    enum class Emits { Visual, Emitter, System };

    // A new emitter of the type name ("Point", "Line"), autoreleased; null for another name.
    static PUEmitter* createByType(const std::string& type);

    virtual const char* getEmitterType() const = 0;
    // A new emitter of the same kind with copyAttributesTo applied, autoreleased.
    PUEmitter* clone() const;
    virtual void copyAttributesTo(PUEmitter* target) const;

    void notifyStart() override;
    void notifyStop() override { active_ = false; }
    // Particles due after this step: the rate over the time, while the duration lasts; after a
    // duration the repeat delay (when set) starts the emitter again.
    std::uint32_t calculateRequestedParticles(float timeElapsed);
    // Position, direction, colour, size and life of a new particle, in the system's space.
    virtual void initParticleForEmission(PUParticle3D* particle);

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    Emits getEmitsType() const { return emitsType_; }
    const std::string& getEmitsName() const { return emitsName_; }
    void setEmits(Emits type, const std::string& name) {
        emitsType_ = type;
        emitsName_ = name;
    }
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    void setTimeToLive(float ttl) { timeToLive_ = ttl; }
    void setVelocity(float v) { velocity_ = v; }
    void setDirection(const Vec3& d) { direction_ = d; }
    const Vec3& getPosition() const { return position_; }
    void setPosition(const Vec3& p) { position_ = p; }
    const Vec4& getParticleColor() const { return color_; }
    void setParticleColor(const Vec4& c) { color_ = c; }
    void setDimensions(float w, float h, float d) {
        width_ = w;
        height_ = h;
        depth_ = d;
    }
    void setDuration(float seconds) { duration_ = seconds; }
    float getRepeatDelay() const { return repeatDelay_; }
    void setRepeatDelay(float seconds) { repeatDelay_ = seconds; }
    bool isRepeat() const { return repeatDelay_ > 0; }
    const Vec3& getEmitterScale() const { return emitterScale_; }
    void setEmitterScale(const Vec3& s) { emitterScale_ = s; }
    bool isMarkedForEmission() const { return markedForEmission_; }
    void setMarkedForEmission(bool marked) { markedForEmission_ = marked; }

protected:
    std::string name_;
    Emits emitsType_ = Emits::Visual;
    std::string emitsName_;
    float emissionRate_ = 10;
    float timeToLive_ = 3;
    float velocity_ = 100;
    Vec3 direction_{0, 1, 0};
    Vec3 position_;
    Vec4 color_{1, 1, 1, 1};
    float width_ = 0, height_ = 0, depth_ = 0;  // 0: the system's default size
    float duration_ = 0;                        // 0: emits for ever
    float repeatDelay_ = 0;
    Vec3 emitterScale_{1, 1, 1};
    bool markedForEmission_ = false;
    // Running state.
    bool active_ = true;
    float remainder_ = 0;
    float durationLeft_ = 0;
    float repeatLeft_ = 0;
};

class PUPointEmitter : public PUEmitter {
public:
    const char* getEmitterType() const override { return "Point"; }
};

// Particles start on the segment from the emitter's position to its end.
class PULineEmitter : public PUEmitter {
public:
    const char* getEmitterType() const override { return "Line"; }
    void copyAttributesTo(PUEmitter* target) const override;
    void initParticleForEmission(PUParticle3D* particle) override;

    // The end point, its length and the end scaled by the emitter's scale.
    void setEnd(const Vec3& end);
    const Vec3& getEnd() const { return end_; }
    float getLength() const { return length_; }
    const Vec3& getScaledEnd() const { return scaledEnd_; }

private:
    Vec3 end_;
    float length_ = 0;
    Vec3 scaledEnd_;
};

}  // namespace engine

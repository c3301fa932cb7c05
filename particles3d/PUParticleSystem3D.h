#pragma once
// The system scripts make from a particle script: its techniques become child systems, each
// with emitters, affectors and a renderer. Particles live in world space. The update only
// stores the scaled step; the visit that sees the node simulates it, so a system nobody sees
// costs nothing. A running system that has emitted, has nothing alive in itself or its child
// systems and repeats no emitter finishes: it calls its finish callback once, stops and, with
// autoRemoveOnFinish, leaves its parent. Emitters may emit particles that carry an emitted
// emitter or an emitted system, kept in pools by name. Game thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "particles3d/ParticleSystem3D.h"

namespace engine {

class Particle3DPart;
class PUAffector;
class PUEmitter;
class PUListener;

class PUParticleSystem3D : public ParticleSystem3D {
public:
    static PUParticleSystem3D* create();
    PUParticleSystem3D();
    ~PUParticleSystem3D() override;

    // Loads the materials (a missing file is reported and loading goes on), then compiles and
    // translates the particle script; false when it does not compile or holds no system.
    bool initWithFilePathAndMaterialPath(const std::string& filePath, const std::string& materialPath);

    void startParticleSystem() override;
    void stopParticleSystem() override;
    void pauseParticleSystem() override;
    void resumeParticleSystem() override;
    // This system's particles and those of the systems it emitted.
    int getAliveParticleCount() const override;
    void forceUpdate(float delta) override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    void update(float delta) override;
    void updateColor() override;

    virtual PUParticleSystem3D* clone();
    virtual void copyAttributesTo(PUParticleSystem3D* target);

    void setPlaySpeed(float speed);
    float getPlaySpeed() const { return playSpeed_; }
    void setCheckAABBVisible(bool check);
    bool isCheckAABBVisible() const { return checkAABBVisible_; }
    void enableRenderFlag(std::uint16_t bits);
    void disableRenderFlag(std::uint16_t bits);
    void setHSL(bool enabled, int hue, int saturation, int lightness);
    bool isHSLEnabled() const { return hslEnabled_; }
    std::int16_t getHue() const { return hue_; }
    std::int16_t getSaturation() const { return saturation_; }
    std::int16_t getLightness() const { return lightness_; }
    // Emitters named `emitterName` (every emitter for an empty name), here and in the child
    // systems: "colour" (4 values), "position" (3), "end" (3, line emitters only).
    void setEmitterParam(const std::string& emitterName, const std::string& param, float v1, float v2, float v3,
                         float v4);
    // True when a selected emitter here or in a child system repeats.
    bool isRepeat(const std::string& emitterName) const;
    // Called once when the system finishes; the caller holds what it needs.
    void setOnFinishTarget(std::function<void()> callback) { onFinish_ = std::move(callback); }
    void callOnFinishTarget();

    void addEmitter(PUEmitter* emitter);
    void removeAllEmitter();
    const std::vector<PUEmitter*>& getEmitters() const { return emitters_; }
    void addListener(PUListener* listener) { listeners_.push_back(listener); }
    void removeAllListener() { listeners_.clear(); }

    const std::string& getMaterialName() const { return materialName_; }
    void setMaterialName(const std::string& name) { materialName_ = name; }
    // The particle script this system was read from.
    const std::string& getScriptFile() const { return scriptFile_; }
    void setScriptFile(const std::string& file) { scriptFile_ = file; }
    float getDefaultWidth() const { return defaultWidth_; }
    float getDefaultHeight() const { return defaultHeight_; }
    float getDefaultDepth() const { return defaultDepth_; }
    void setDefaultDimensions(float w, float h, float d) {
        defaultWidth_ = w;
        defaultHeight_ = h;
        defaultDepth_ = d;
    }
    void setMaxVelocity(float v) {
        maxVelocity_ = v;
        maxVelocitySet_ = true;
    }
    void setVelocityScale(float s) { velocityScale_ = s; }
    void setEmittedEmitterQuota(std::uint32_t q) { emittedEmitterQuota_ = q; }
    void setEmittedSystemQuota(std::uint32_t q) { emittedSystemQuota_ = q; }
    bool isMarkedForEmission() const { return markedForEmission_; }
    void setMarkedForEmission(bool marked) { markedForEmission_ = marked; }
    const Vec3& getDerivedPosition() const { return latestPosition_; }
    const Vec3& getDerivedScale() const { return derivedScale_; }
    PUParticleSystem3D* getParentParticleSystem() const { return parentSystem_; }
    float getTimeElapsedSinceStart() const { return timeElapsedSinceStart_; }
    // Each active emitted system, for drawing and for settings handed down.
    void forEachEmittedSystem(const std::function<void(PUParticleSystem3D*)>& fn) const;

protected:
    // The renderer and the emitted systems (not recursively) take the key.
    void forwardDrawOrderKey(std::uint32_t key) override;

private:
    // A pool of particles that each carry one object of a name (an emitter or a system).
    struct EmittedPool {
        PUParticlePool particles;
        std::vector<Ref*> objects;  // retained, one per particle
    };

    void forceStop();
    // From one state to another, telling the emitters and affectors; nothing in another state.
    void switchState(State from, State to, void (Particle3DPart::*notify)());
    // A system of that name among the children, else among the siblings (the techniques of
    // one script).
    PUParticleSystem3D* findTechnique(const std::string& name) const;
    void preparePools();
    void unpreparePools();
    void releaseEmittedPools();
    void emitParticles(PUEmitter* emitter, std::uint32_t count, float elapsed);
    void processParticles(PUParticlePool& pool, float delta);
    PUParticlePool* poolFor(const PUEmitter& emitter);
    template <class Fn>
    void forEachChildPU(Fn fn) const;
    bool isFinished() const;

    std::vector<PUEmitter*> emitters_;
    std::vector<PUListener*> listeners_;
    std::map<std::string, EmittedPool> emittedEmitterPools_;
    std::map<std::string, EmittedPool> emittedSystemPools_;
    std::uint32_t emittedEmitterQuota_ = 50;
    std::uint32_t emittedSystemQuota_ = 10;
    bool prepared_ = false;
    bool poolPrepared_ = false;
    float velocityScale_ = 1;
    float timeElapsedSinceStart_ = 0;
    float defaultWidth_ = 50, defaultHeight_ = 50, defaultDepth_ = 50;
    float maxVelocity_ = 9999;
    bool maxVelocitySet_ = false;
    std::string materialName_;
    std::string scriptFile_;
    bool markedForEmission_ = false;
    Vec3 latestPosition_;
    Vec3 latestPositionDiff_;
    Quaternion latestOrientation_;
    Vec3 derivedScale_{1, 1, 1};
    PUParticleSystem3D* parentSystem_ = nullptr;  // not owned

    std::function<void()> onFinish_;
    float playSpeed_ = 1;
    bool checkAABBVisible_ = false;
    std::int16_t hue_ = 0, saturation_ = 0, lightness_ = 0;
    bool hslEnabled_ = false;
};

}  // namespace engine

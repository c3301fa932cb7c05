#pragma once
// A 3D particle system node: a pool of particles moved by an emitter and affectors and drawn
// by one renderer. The renderer reads the pool, the quota, the blend function and the two
// premultiply flags while it draws. Render settings set here reach the renderer and the child
// systems. Game thread.
#include <cstdint>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/renderer/RenderState.h"
#include "particles3d/PUParticlePool.h"

namespace engine {

class Particle3DAffector;
class Particle3DEmitter;
class Particle3DRender;

class ParticleSystem3D : public Node {
public:
    enum class State { Stopped = 0, Running = 1, Paused = 2 };

    ~ParticleSystem3D() override;

    virtual void startParticleSystem();
    virtual void stopParticleSystem();
    virtual void pauseParticleSystem();
    virtual void resumeParticleSystem();
    virtual int getAliveParticleCount() const { return 0; }
    virtual void forceUpdate(float /*delta*/) {}
    virtual void setUseOldTexture(bool use) { useOldTexture_ = use; }
    virtual bool isUseOldTexture() const { return useOldTexture_; }

    void setGlobalZOrder(float z) override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void update(float delta) override;
    void setOpacityModifyRGB(bool on) override { premultiplyColors_ = on; }
    bool isOpacityModifyRGB() const override { return premultiplyColors_; }
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;

    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return blendFunc_; }
    // This system and every particle system below it.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The renderer is retained and points back at the system; the old one is released.
    void setRender(Particle3DRender* render);
    Particle3DRender* getRender() const { return render_; }
    // Retained; the old emitter is released.
    void setEmitter(Particle3DEmitter* emitter);
    Particle3DEmitter* getEmitter() const { return emitter_; }
    void addAffector(Particle3DAffector* affector);
    void removeAllAffector();
    const std::vector<Particle3DAffector*>& getAffectors() const { return affectors_; }

    State getState() const { return state_; }
    const PUParticlePool& getParticlePool() const { return particlePool_; }
    PUParticlePool& getParticlePool() { return particlePool_; }
    std::uint32_t getParticleQuota() const { return particleQuota_; }
    void setParticleQuota(std::uint32_t quota) { particleQuota_ = quota; }
    bool isKeepLocal() const { return keepLocal_; }
    void setKeepLocal(bool keep) { keepLocal_ = keep; }
    bool isPriorDraw() const { return priorDraw_; }
    void setPriorDraw(bool prior) { priorDraw_ = prior; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    bool hasEmitted() const { return hasEmitted_; }

protected:
    ParticleSystem3D();
    // The renderer draws with the node's key.
    void forwardDrawOrderKey(std::uint32_t key) override;
    // The visit's draw-order key for the visiting camera: the prior-draw flag raises the top
    // byte by 4 above the second draw order.
    std::uint32_t drawOrderKeyFor(const Camera& camera) const;

    State state_ = State::Stopped;
    Particle3DEmitter* emitter_ = nullptr;
    std::vector<Particle3DAffector*> affectors_;
    Particle3DRender* render_ = nullptr;
    PUParticlePool particlePool_;
    int aliveParticleCount_ = 0;
    std::uint32_t particleQuota_ = 0;
    BlendFunc blendFunc_{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    bool keepLocal_ = false;
    bool enabled_ = true;
    bool priorDraw_ = false;
    float pendingDelta_ = 0;
    bool pendingUpdate_ = false;
    bool hasEmitted_ = false;
    bool autoRemoveOnFinish_ = false;
    bool premultiplyColors_ = false;
    bool useOldTexture_ = false;
};

}  // namespace engine

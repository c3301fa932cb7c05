#pragma once
// The game-thread half of a 2D particle system: the settings, texture, material and script
// callback of the system, the loading of its particle file, and once per frame a time step for
// the render-thread twin, which owns the particles. The drawable subclass is
// ParticleSystemQuad. Game thread only; the twin is reached through posted tasks and records
// (and directly only while the file loads, before any record has reached it).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Fence.h"
#include "particles2d/ParticleParams.h"

namespace engine {

class MaterialObj2D;
class ParticleSystemProxy;
class SpriteFrame;
class Texture2D;
class ValueMap;

using ParticleBlendFunc = SpriteBlendFunc;

// What the system calls once per run when its particles are gone (the scripts' target).
class ParticleFinishCallback {
public:
    virtual ~ParticleFinishCallback() = default;
    virtual void fire() = 0;
};

class ParticleSystem : public Node {
public:
    ~ParticleSystem() override;

    bool init() override { return initProxy(); }
    virtual bool initProxy();
    void dropProxy();

    // --- loading ---
    bool initWithFile(const std::string& path, bool useExistFrame);
    bool initWithDictionary(const ValueMap& dictionary);
    bool initTexture(const ValueMap& dictionary, const std::string& directory, bool useExistFrame);
    bool initImageData(const std::string& data, const std::string& textureName);
    bool allocateParticles(std::int32_t count, std::int32_t frameCount);

    // --- reference counting ---
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }
    int getResState() override { return resState_; }

    // --- texture, blend, sprite frame ---
    Texture2D* getTexture() const { return texture_; }
    virtual void setTexture(Texture2D* texture);
    const ParticleBlendFunc& getBlendFunc() const { return blendFunc_; }
    void setBlendFunc(const ParticleBlendFunc& blend);
    void updateBlendFunc();
    bool isBlendAdditive() const { return blendFunc_ == ParticleBlendFunc{770, 1}; }
    void setBlendAdditive(bool additive);
    void setOpacityModifyRGB(bool on) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
    virtual void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return spriteFrame_; }

    // --- play state ---
    void resetSystem();
    void start() { resetSystem(); }
    void resumeSystem();
    void stopSystem(bool clear);
    void stop();
    bool isActive() const { return isActive_; }
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void updateWithZeroTime() { update(0); }

    // --- settings ---
    std::int32_t getTotalParticles() const { return totalParticles_; }
    virtual void setTotalParticles(std::int32_t count);
    std::int32_t getAllocatedParticles() const { return allocatedParticles_; }
    void setEmissionRate(float rate);
    float getEmissionRate() const { return emissionRate_; }
    void setPositionType(std::int32_t type);
    std::int32_t getPositionType() const { return positionType_; }
    void setTimeScale(float scale);
    float getTimeScale() const { return timeScale_; }
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    float getMaxDeltaTimePerFrame() const { return maxDeltaTimePerFrame_; }
    void setMaxDeltaTimePerFrame(float seconds) { maxDeltaTimePerFrame_ = seconds; }
    std::uint8_t getBlendEquation() const { return blendEquation_; }
    void setBlendEquation(std::uint8_t equation) { blendEquation_ = equation; }
    void setParticleParam(int index, float value);
    float getParticleParam(int index) const;
    const ParticleParams& getParams() const { return params_; }
    const std::string& getPlistFile() const { return plistFile_; }
    const std::string& getConfigName() const { return configName_; }
    int getLoadState() const { return loadState_; }
    float getElapsed() const { return elapsed_; }
    void setOnFinishCallback(std::unique_ptr<ParticleFinishCallback> callback);
    void fireOnFinish();

    // --- 2D material ---
    void setMaterialObj(MaterialObj2D* material);
    MaterialObj2D* getMaterialObj() const { return material_; }
    void ensureMaterialObj();
    void setHSL(bool on, std::int32_t hue, std::int32_t saturation, std::int32_t bright);
    std::array<std::int32_t, 4> getHSL() const;
    bool setSimplePal(bool on, const std::array<float, 9>& values);
    // Record 149 for the twin.
    void sendMaterialObjParam(bool chained, bool shaderChanged, const MaterialObj2D& material);

    // --- node ---
    void onEnter() override;
    void onExit() override;
    void onExitAndCleanup() override;
    void destroy() override;
    void update(float dt) override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;

    ParticleSystemProxy* getProxy() const { return proxy_; }

protected:
    ParticleSystem() = default;
    virtual ParticleSystemProxy* makeProxy();
    // Whether a record for the twin has been written (the twin may be in use on the render thread).
    bool twinInUse() const { return twinInUse_; }
    void postProxyState(bool active, bool kill, bool resetCounter);
    void scheduleParticleUpdate();
    void becomeReadyFromVisit();
    void notifyAsyncResult();
    void finishTextureLoad(Texture2D* texture, const std::string& name, const std::string& directory,
                           const std::string& imageData);

    ParticleParams params_;
    bool autoRemoveOnFinish_ = false;
    std::string plistFile_;
    float elapsed_ = 0;
    float pendingDelta_ = -1.0f;
    std::string configName_;
    std::int32_t allocatedParticles_ = 0;
    bool isActive_ = true;
    float duration_ = 0;
    float emissionRate_ = 0;
    std::int32_t totalParticles_ = 0;
    Texture2D* texture_ = nullptr;
    ParticleBlendFunc blendFunc_;
    std::uint8_t blendEquation_ = 0;
    bool opacityModifyRGB_ = false;
    float maxDeltaTimePerFrame_ = 1.0f;
    std::int32_t positionType_ = kParticleRelative;
    std::unique_ptr<ParticleFinishCallback> finish_;
    bool finishArmed_ = true;
    SpriteFrame* spriteFrame_ = nullptr;
    ParticleSystemProxy* proxy_ = nullptr;
    RenderFence fence_;
    int resState_ = 0;
    int loadState_ = 0;
    bool paramsChanged_ = false;
    bool updateScheduled_ = false;
    float timeScale_ = 1.0f;
    MaterialObj2D* material_ = nullptr;
    std::uint8_t materialSeen_[2] = {0, 0};
    bool resetRequested_ = false;
    bool twinInUse_ = false;
    bool asyncNoticeSent_ = false;
};

}  // namespace engine

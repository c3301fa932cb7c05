#pragma once
// The render-thread twin of a 2D particle system: the particle arrays and key-frame table, the
// emission and simulation (gravity or radius mode, key frames, texture grid), the texture twin
// and the chain of 2D material holders. The game-side system changes it only through posted
// tasks and records, except while it loads, before any record has reached the twin.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/2d/NodeProxy.h"
#include "engine/kit/Math.h"
#include "particles2d/ParticleArrays.h"
#include "particles2d/ParticleParams.h"
#include "spritex/MaterialHolderRT2D.h"

namespace engine {

class ParticleSystem;
class Texture2DProxy;
class ValueMap;

class ParticleSystemProxy : public NodeProxy {
public:
    explicit ParticleSystemProxy(ParticleSystem* owner) : owner(owner) {}
    ~ParticleSystemProxy() override;

    virtual bool allocate(std::int32_t count, std::int32_t frameCount, bool gravityMode);
    virtual void setTotalParticles(std::int32_t count);
    virtual void updateQuads(const Mat4&, Vec2, const Color4F&) {}
    virtual void updateParticleUV(std::int32_t) {}
    virtual void copyParticleUV(std::int32_t, std::int32_t) {}

    // The twin's keys of the particle file (the system's block is copied in as well).
    bool initWithDictionary(const ValueMap& dictionary, const ParticleParams& systemParams, float systemEmissionRate,
                            bool integerKeys);
    void interpolateFrames();
    void applyParams(const ParticleParams& params) { params_ = params; }
    void applyState(bool active, bool kill, bool resetCounter);
    void setTextureProxy(Texture2DProxy* texture);
    void dropMaterialHolders() { materialHolder_.reset(); }

    // Record 24.
    void update(float dt, const Mat4& transform, Vec2 position, const Color4F& colour);
    void emitParticles(std::int32_t count, const Mat4& transform, Vec2 position);
    bool advanceFrame(std::int32_t index, float dt);
    Color4F randomColor(const Color4F& base, const Color4F& variance, std::int32_t syncFlags);

    // Record 149.
    void transferMaterialObjParamToRT(bool chained, const std::uint8_t* block, bool shaderChanged);

    bool isFinished() const { return finished_.load(std::memory_order_relaxed); }
    std::int32_t getParticleCount() const { return particleCount; }
    Texture2DProxy* getTextureProxy() const { return textureProxy_; }
    MaterialHolderRT2D* getMaterialHolder() const { return materialHolder_.get(); }
    const ParticleParams& params() const { return params_; }
    const std::vector<ParticleFrame>& frames() const { return frames_; }

    // Cleared on the render thread when the system lets the twin go.
    ParticleSystem* owner = nullptr;
    ParticleArrays arrays;

    bool isActive = true;
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float startRadius = 0, startRadiusVar = 0;
    float endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    float emitCounter = 0;
    std::int32_t particleCount = 0;
    float emissionRate = 0;
    std::int32_t totalParticles = 0;
    bool opacityModifyRGB = false;
    std::int32_t yCoordFlipped = 1;
    std::int32_t positionType = kParticleRelative;
    std::int32_t frameCount = 0;
    std::int32_t startSyncFlags = 0, finishSyncFlags = 0;
    float rotationSpeed = 0;
    bool framesOn = false;
    bool hasRotationEnd = true;
    bool useFrameLifeInPercent = false;
    bool hasSpriteFrame = false;
    bool spriteFrameRotated = false;
    bool rotationIsDir = false;
    float scaleX = 1.0f, scaleY = 1.0f;
    float startSizeFactor = 1.0f, finishSizeFactor = 1.0f;
    std::int32_t textureUNum = 1, textureVNum = 1, cellCount = 1;
    std::int32_t UVLoopNum = 1;

protected:
    void setFinished(bool on) { finished_.store(on, std::memory_order_relaxed); }
    void removeDead(float dt);
    void emitKeyFrames(std::int32_t first, std::int32_t end, float scale);
    void advanceCells();

    ParticleParams params_;
    std::vector<ParticleFrame> frames_;
    Texture2DProxy* textureProxy_ = nullptr;
    std::unique_ptr<MaterialHolderRT2D> materialHolder_;

private:
    std::atomic<bool> finished_{false};
};

}  // namespace engine

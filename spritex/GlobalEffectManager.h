#pragma once
// The scene-wide effect state that many drawables share: the shadow set-up, the fog and
// depth-of-field parameters of the post-processing chain, and the stencil command holders
// through which 3D passes draw with a stencil reference. One instance, made on first use; the
// director's purge table resets it on restart.
//
// Fields are game-thread state. The render thread never reads them: each change travels as
// values in a posted task (fog and depth of field into the render thread's copy; stencil
// holders live on the render thread only).
#include <cstdint>
#include <map>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/3d/ShadowRegistry.h"
#include "engine/3d/ShadowTexture.h"
#include "engine/base/Ref.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GlobalEffectParams.h"

namespace engine {

class BaseLight;
class DirtyRefRT;
class EventListenerCustom;
class RenderCommand;
class StencilStateManager;

// One stencil reference's holder (render thread).
class StencilCmdsHolder : public CustomCommand {
public:
    ~StencilCmdsHolder() override;
    std::vector<RenderCommand*> commands;
    StencilStateManager* stencil = nullptr;
    std::uint8_t mode = 0;  // 1 keep content, 255 plain holder, other values no-repeat
    bool queued = false;
};

class GlobalEffectManager : public Ref, public ShadowPassSource, public ShadowMapSettingsSource {
public:
    // Game thread: made on the first call.
    static GlobalEffectManager* getInstance();
    // Any thread: the instance when it was made, else null.
    static GlobalEffectManager* existing();
    ~GlobalEffectManager() override;

    // ---- shadows (game thread) ----
    void addShadowCaster(ShadowCaster* caster);
    void removeShadowCaster(ShadowCaster* caster);
    void addShadowReceiver(ShadowReceiver* receiver, std::uint32_t lightMask);
    void removeShadowReceiver(ShadowReceiver* receiver);
    // Type 2: every caster re-applies its ground shadows; types 0 and 1: the light's map is
    // fitted and drawn again.
    void refreshShadows(BaseLight* light = nullptr);
    // Types 0 and 1: the light's shadow map (made once, kept in the list even when it could not
    // be made); type 2: the light becomes the ground light and null is answered.
    ShadowTexture* addShadowLight(BaseLight* light);
    void removeShadowLight(BaseLight* light);
    ShadowTexture* findShadowTexture(BaseLight* light) const;
    // Shadows fall (and the maps are cleared) when maps, casters or receivers run out.
    void updateShadowActive();
    // A light that goes takes its map with it.
    void onLightDestroyed(BaseLight* light);
    bool isShadowsActive() const { return shadowsActive_; }
    const std::vector<ShadowTexture*>& getShadowTextures() const { return shadowTextures_; }
    BaseLight* getGroundLight() const { return groundLight_; }

    // ---- the shadow passes and the maps' fits ----
    bool shadowsActive() const override { return shadowsActive_; }
    std::uint16_t shadowPassCameraFlag() const override { return shadowCameraFlag_; }
    bool shadowPassParamsChanged() const override { return shadowParamsChanged_; }
    void clearShadowPassParamsChanged() override { shadowParamsChanged_ = false; }
    std::vector<ShadowPassMap*> shadowPassMaps() const override;
    ShadowMapSettings shadowMapSettings() const override;

    void setShadowTextureSize(float width, float height);
    void setShadowColor(float r, float g, float b, float a);
    void setShadowTargetCameraFlag(std::uint8_t flag);
    void setShadowFadeFactor(float factor);
    void setShadowGroundHeight(float height);
    void setShadowGroundDir(float x, float y, float z);
    void setShadowMinimumDrawDistance(float distance);
    void setShadowType(int type);

    // ---- fog and depth of field (game thread; the values are posted) ----
    void setFogParams(float r, float g, float b, int equation, float start, float end, float density);
    void setDofFarParams(float begin, float range, float radius);
    void setDofNearParams(float begin, float range, float radius);

    // ---- stencil holders ----
    // Game thread: posted.
    void enableStencilBuffer(unsigned reference, std::uint8_t mode);
    void disableStencilBuffer(unsigned reference);
    // Render thread.
    StencilCmdsHolder* ensureStencilHolder(std::uint8_t reference, std::uint8_t mode);
    StencilCmdsHolder* findStencilHolder(std::uint8_t reference) const;
    void addCommandToStencilCmdsHolder(RenderCommand* command, std::uint8_t reference);
    void addStencilWriteCommand(RenderCommand* command, std::uint8_t reference, std::uint8_t mode);
    void bindToStencilBufferTest(std::uint8_t reference);
    void resetStencilHolders();
    std::uint8_t getCurrentStencilRef() const { return currentStencilRef_; }

    // The restart purge.
    void reset();

    const float* getShadowColor() const { return shadowColor_; }
    const float* getShadowTextureSize() const { return shadowTextureSize_; }
    int getShadowType() const { return shadowType_; }
    std::uint16_t getShadowCameraFlag() const { return shadowCameraFlag_; }
    std::uint8_t getGroundAxis() const { return groundAxis_; }
    float getMinDrawDistance() const { return minDrawDistance_; }
    float getGroundHeight() const { return groundHeight_; }
    float getShadowFadeFactor() const { return shadowFadeFactor_; }
    const FogParams& getFogParams() const { return fog_; }
    const DofParams& getDofParams() const { return dof_; }
    bool isShadowParamsChanged() const { return shadowParamsChanged_; }
    void clearShadowParamsChanged() { shadowParamsChanged_ = false; }
    const std::vector<ShadowCaster*>& getCasters() const { return casters_; }
    const std::vector<std::pair<ShadowReceiver*, std::uint32_t>>& getReceivers() const { return receivers_; }

private:
    GlobalEffectManager();
    void listenForFrameSize();
    void postFog();
    void postDof();
    void postShadowSettings();
    void drawHolder(std::uint8_t reference, std::uint8_t boundMode);
    void dropStencilHolders();
    // Shadows rise once maps, casters and receivers are all there.
    void testShadowActivation();
    void dropShadowMaps();
    void dropShadowMap(std::vector<ShadowTexture*>::iterator map);
    void setGroundLight(BaseLight* light);
    // The casters' ground shadows follow a new ground light.
    void changeGroundLight(BaseLight* light);
    // The running scene's lights that cast shadows, in its list order.
    static std::vector<BaseLight*> shadowCastingLights();

    std::vector<ShadowCaster*> casters_;
    std::vector<std::pair<ShadowReceiver*, std::uint32_t>> receivers_;  // insertion order
    std::vector<ShadowTexture*> shadowTextures_;                          // each retained
    BaseLight* groundLight_ = nullptr;                                    // retained
    bool shadowsActive_ = false;
    std::map<std::uint8_t, StencilCmdsHolder*> stencilHolders_;         // render thread
    float shadowColor_[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float shadowTextureSize_[2] = {1024, 1024};
    int shadowType_ = 0;
    std::uint16_t shadowCameraFlag_ = 0;
    std::uint8_t groundAxis_ = 1;
    float minDrawDistance_ = 1200.0f;
    float groundHeight_ = 0.0f;
    float shadowFadeFactor_ = 0.0f;
    FogParams fog_;
    DofParams dof_;
    DirtyRefRT* fogDirty_ = nullptr;
    bool shadowParamsChanged_ = false;
    std::uint8_t currentStencilRef_ = 0;  // render thread
    EventListenerCustom* frameSizeListener_ = nullptr;
};

// Start-up: the GL state cache's stencil-test selections reach the holders; the director's
// purge resets the manager and releases the chain's effects.
void installGlobalEffects();

// Render thread: the fog flag the mesh twins upload their fog uniforms under (dirty for the
// frame after a change).
DirtyRefRT* fogDirtyFlagRT();

}  // namespace engine

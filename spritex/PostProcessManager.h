#pragma once
// The render thread's post-processing chain: five fixed effect slots (bloom, fog, depth of
// field, radial blur, refraction) and named custom effects, run around each camera pass that
// asks for post-processing, with pooled render-target views. The game thread only posts
// requests (the enable and disable operations below); they run at the next rendered frame.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/DirectorScene.h"
#include "engine/base/Ref.h"
#include "spritex/PostProcess.h"

namespace engine {

class FboTexture;
class GLProgramState;
class RenderQueue;
class RenderQueues;
class RenderTargetNode;
class ShaderState;

namespace post_process_bit {
constexpr std::uint8_t kBloom = 0x01, kFog = 0x02, kDof = 0x04, kRadialBlur = 0x08, kRefraction = 0x10,
                       kCustom = 0x40;
}

class PostProcessManager : public RefProxy, public SceneRenderHooks {
public:
    static constexpr int kSlots = 5;
    static constexpr const char* kFxaaName = "RUZU_FXAA";

    // Made on the first call from either thread.
    static PostProcessManager* getInstance();
    ~PostProcessManager() override;

    // ---- render thread ----
    PostProcess* getPostProcess(int slot) const { return slot >= 0 && slot < kSlots ? effects_[slot] : nullptr; }
    CustomEffect* getCustomEffect(const std::string& name) const;
    // True when some effect renders for the current camera.
    bool prepareFrame();
    void renderEffects();
    // The frame road around one camera pass's drawing (the renderer's post-processing path):
    // the scene goes into a target when an effect asks, then the chain runs.
    void renderWithEffects(const std::function<void()>& drawScene);

    // The full-size views have the size of the picture of the camera being drawn (its viewport
    // in pixels; outside a camera pass, the visible size) and take it as their viewport; the
    // down-scaled ones are the visible size divided.
    RenderTargetView* getColorRtv(bool multisample);
    RenderTargetView* getScaledColorRtv(unsigned divisor);
    RenderTargetView* getDepthRtv();
    void pictureSize(int& width, int& height) const;
    void checkShouldRemoveAllRtv();
    void releaseAllRtv();
    // Releases the depth view when the manager holds its only reference.
    void dropDepthRtvIfUnshared();
    void releaseDisabledEffects();
    void disableAllEffects();
    bool addCustomEffect(const std::string& name, GLProgramState* state, std::uint16_t mask);
    void disableCustomEffectNow(const std::string& name, bool clean);
    void disableEffectNow(int slot, bool clean);
    // The render-side bodies of the enable operations.
    void enableBloomNow(float radius, float sigma, float amount, unsigned downScale);
    void enableFogNow(std::uint16_t mask);
    void enableRefractNow(float offset, int scheme, bool depthTest);
    void enableDofNow(std::uint16_t mask, bool farBlur, bool nearBlur, int quality);
    void enableRadialBlurNow(std::uint16_t mask, float sampleDist, float sampleStrength, float cx, float cy);
    void enableFxaaNow(std::uint16_t mask);
    // Pushes the FXAA target size again (after a resize).
    void refreshFxaaSize();
    // FXAA's steps for the picture of the camera being drawn.
    void fitFxaaToPicture();
    // Set by the frame-buffer size listener's task.
    void requestRemoveAllRtv() { removeAllRtvRequested_ = true; }

    RenderTargetView* currentRtv = nullptr;
    // What the chain's last pass draws over (Kept outside a camera pass).
    post_process::Underlay getUnderlay() const { return underlay_; }
    bool needSceneTarget = false;
    bool needDepthTexture = false;
    // Some effect tests against the scene's own depth, after effects that may have drawn the
    // picture into targets of their own.
    bool needSceneDepth = false;
    // While the chain runs, when needSceneDepth: the scene's target, kept out of the pool so
    // that its depth stays.
    RenderTargetView* sceneRtv = nullptr;

    std::uint8_t getEnabledFlags() const { return enabledFlags_; }
    std::size_t colorPoolSize() const { return colorRtvs_.size(); }
    std::size_t scaledPoolSize(unsigned divisor) const;
    bool hasDepthRtv() const { return !depthRtvs_.empty(); }

    // ---- game thread: each posts its request to the render task queue ----
    static void enableBloomEffect(float radius, float sigma, float amount, unsigned downScale);
    static void enableFogEffect(std::uint16_t mask);
    static void enableRefractEffect(float offset, int scheme, bool depthTest);
    static void enableDofEffect(std::uint16_t mask, bool farBlur, bool nearBlur, int quality);
    static void enableRadialBlurEffect(std::uint16_t mask, float sampleDist, float sampleStrength, float cx, float cy);
    static void enableFxaaEffect(std::uint16_t mask);
    static void enableCustomEffect(const std::string& name, ShaderState* state, std::uint16_t mask);
    static void disableEffect(int slot, bool clean);
    static void disableCustomEffect(const std::string& name, bool clean);
    static void disableFxaaEffect(bool clean) { disableCustomEffect(kFxaaName, clean); }

    // ---- game thread: the full-screen render-target nodes in the running scene ----
    void addRenderTargetNode(RenderTargetNode* node);
    void removeRenderTargetNode(RenderTargetNode* node);
    const std::vector<RenderTargetNode*>& getRenderTargetNodes() const { return renderTargetNodes_; }
    // Before the scene renders: each enabled node that is running and shown gets its begin.
    void beginRenderTargetNodes();
    // After it: a node still begun (not visited, e.g. by its camera mask) is ended.
    void endUnrestoredRenderTargetNodes();
    void beforeSceneRender() override { beginRenderTargetNodes(); }
    void afterSceneRender() override { endUnrestoredRenderTargetNodes(); }

private:
    PostProcessManager() = default;
    // Pixel sizes; views of other sizes left unused since the last frame go first.
    RenderTargetView* makeView(int width, int height, bool multisample, bool depthTexture);
    void releaseStaleViews();
    // Fog and depth of field read the depth view of the picture's size.
    void fitEffectDepthViews();
    // FXAA's program for the frame's size; notes whether it reads the texel grid.
    GLProgramState* createFxaaState();
    void releaseViews(std::vector<RenderTargetView*>& views);
    static void post(std::function<void()> task);

    std::vector<RenderTargetView*> depthRtvs_;  // one per picture size
    int pictureWidth_ = 0, pictureHeight_ = 0;  // 0: outside a camera pass
    post_process::Underlay underlay_ = post_process::Underlay::Kept;
    int fxaaPicture_[2] = {0, 0};  // the picture size u_rtSize was set for
    std::vector<RenderTargetView*> colorRtvs_;
    std::map<unsigned, std::vector<RenderTargetView*>> scaledRtvs_;
    std::uint8_t enabledFlags_ = 0;
    PostProcess* effects_[kSlots] = {};
    // Ordered by name: a stable chain order.
    std::map<std::string, CustomEffect*> customEffects_;
    bool removeAllRtvRequested_ = false;
    bool fxaaTexelGrid_ = false;
    // The plain copy of a scene an effect left in its target (made on first use).
    GLProgramState* copyState_ = nullptr;
    std::vector<RenderTargetNode*> renderTargetNodes_;  // game thread

    static std::once_flag s_once;
    static PostProcessManager* s_instance;
};

// Record 58: the bloom passes of mode 2 (render thread).
void runBloomMaskStep();

// Installs the frame road into the renderer's queues (start-up, before the render thread runs).
void installPostProcessing();
// Hands the chain to the twins below this layer (part of installPostProcessing).
void installPostProcessRouting();

}  // namespace engine

/*
 * Runs a camera pass's drawing through a chain of screen effects and keeps the render targets the
 * chain draws into. renderWithEffects drives a pass: prepareFrame asks the effects, last to first,
 * what they will do, the scene goes into a pooled view if one asked for it, and renderEffects then
 * runs them first to last. The pools match full-size views to the picture size, which is set for
 * the length of the pass. Requests from the game thread are posted as tasks that change the slots,
 * the custom map and the flag bits read by later passes.
 */
#include "spritex/PostProcessManager.h"

#include <algorithm>

#include "engine/2d/CameraRecords.h"
#include "engine/2d/Scene.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderQueue.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderState.h"
#include "spritex/FboTexture.h"
#include "spritex/GlobalEffectManager.h"
#include "spritex/PostProcessShaders.h"
#include "engine/window/GLView.h"

namespace engine {

std::once_flag PostProcessManager::s_once;
PostProcessManager* PostProcessManager::s_instance = nullptr;

namespace {

constexpr const char* kSource = "spritex/PostProcessManager";

template <class T>
void releaseSlot(T*& slot) {
    if (slot) slot->release();
    slot = nullptr;
}

}  // namespace

PostProcessManager* PostProcessManager::getInstance() {
    std::call_once(s_once, [] { s_instance = new PostProcessManager(); });
    return s_instance;
}

PostProcessManager::~PostProcessManager() { disableAllEffects(); }

CustomEffect* PostProcessManager::getCustomEffect(const std::string& name) const {
    auto it = customEffects_.find(name);
    return it == customEffects_.end() ? nullptr : it->second;
}

std::size_t PostProcessManager::scaledPoolSize(unsigned divisor) const {
    auto it = scaledRtvs_.find(divisor);
    return it == scaledRtvs_.end() ? 0 : it->second.size();
}

// ---- the frame ----

bool PostProcessManager::prepareFrame() {
    const RenderCameraState& camera = renderCameraState();
    // The frame's own answers, also for a frame that runs no effect.
    needSceneTarget = needDepthTexture = needSceneDepth = false;
    if (!enabledFlags_ || camera.depthOnlyPass || !camera.cameraFlag) return false;
    bool anyRenders = false, depthWanted = false;
    // Custom effects run last, in map order: each learns whether a later one renders.
    bool later = false, laterDepth = false;
    // Walking backwards lets an effect be told about those behind it before it is asked itself.
    // With enabled effects "a" and "b", "b" is asked first with hasNext false, and its return
    // value becomes the hasNext of "a".
    for (auto it = customEffects_.rbegin(); it != customEffects_.rend(); ++it) {
        CustomEffect* effect = it->second;
        if (!effect || !effect->enabled) continue;
        effect->hasNext = later;
        effect->nextNeedsDepth = laterDepth;
        bool depth = false;
        later = effect->checkNeedRender(&depth);
        laterDepth = laterDepth || depth;
        depthWanted = depthWanted || depth;
        anyRenders = anyRenders || effect->renderThisFrame;
    }
    // The fixed slots run before the custom effects, so the last slot starts from what the first
    // enabled custom effect answered.
    bool next = later, nextDepth = depthWanted;
    // The flag bits are not tested here, only the pointer: a disabled effect that was kept is
    // asked too, with the camera mask of 0 that disableEffectNow gave it.
    for (int slot = kSlots - 1; slot >= 0; --slot) {
        PostProcess* effect = effects_[slot];
        if (!effect) continue;
        effect->hasNext = next;
        effect->nextNeedsDepth = nextDepth;
        bool depth = depthWanted;
        next = effect->checkNeedRender(&depth);
        nextDepth = depth;
        anyRenders = anyRenders || effect->renderThisFrame;
    }
    return anyRenders;
}

void PostProcessManager::renderEffects() {
    // Runs in the reverse of the order prepareFrame asked in, so hasNext matches what follows. Bit
    // n belongs to slot n: slot 4 tests 0x10, kRefraction. The custom bit 0x40 lies above the
    // slots, and custom effects go by their own enabled field.
    for (int slot = 0; slot < kSlots; ++slot)
        if (effects_[slot] && (enabledFlags_ & (1u << slot))) effects_[slot]->render();
    for (auto& [name, effect] : customEffects_)
        if (effect && effect->enabled) effect->render();
}

void PostProcessManager::renderWithEffects(const std::function<void()>& drawScene) {
    // The camera's picture has its viewport's size; the chain shows it back at the viewport.
    const ViewportRect viewport = Renderer::getInstance()->getViewport();
    // The lower bound of 1 keeps an empty viewport from looking like no pass at all, since
    // pictureSize takes a width above 0 as the sign that a camera is being drawn.
    pictureWidth_ = std::max(viewport.width, 1);
    pictureHeight_ = std::max(viewport.height, 1);
    const bool effectsRender = prepareFrame();
    if (effectsRender) {
        underlay_ = post_process::underlayHere();
        // A requested clean-up waits for this point, before the pass takes its scene target,
        // because it releases pooled views whether in use or not. On a pass where no effect
        // renders, the request stays pending.
        if (removeAllRtvRequested_) checkShouldRemoveAllRtv();
        if (needDepthTexture) fitEffectDepthViews();
        fitFxaaToPicture();
        if (needSceneTarget) {
            // getDepthRtv gives null when depth textures are unsupported or the view can not be
            // made; a colour view then takes the scene. If that fails too, the scene is drawn into
            // whatever target is bound.
            RenderTargetView* view = needDepthTexture ? getDepthRtv() : nullptr;
            if (!view) view = getColorRtv(true);
            currentRtv = view;
            sceneRtv = needSceneDepth ? view : nullptr;
            // Every effect ends the scene's target before it reads its texture.
            if (view) view->texture->beginWithDrawnClear(0, 0, 0, 0);
        }
    }
    drawScene();
    if (effectsRender) {
        if (!StateBlock::_glState->blend) setGLBlend(true);
        renderEffects();
        // Clearing sceneRtv lets getColorRtv hand this view out again and lets releaseStaleViews
        // drop it; both pass over the scene's target while it is set.
        sceneRtv = nullptr;
        // An effect that failed half-way leaves the scene in its target: show it plainly.
        if (RenderTargetView* left = currentRtv) {
            // The target is ended first because the copy reads its texture. copyState_ is retained
            // here until disableAllEffects releases it; after a failed creation it stays null and
            // is tried again the next time.
            left->texture->end();
            if (!copyState_ && (copyState_ = post_process::createCopyState())) copyState_->retain();
            post_process::presentPicture(left, copyState_, true);
            left->recycle();
            currentRtv = nullptr;
        }
    }
    pictureWidth_ = pictureHeight_ = 0;
    underlay_ = post_process::Underlay::Kept;
}

// ---- views ----

void PostProcessManager::pictureSize(int& width, int& height) const {
    if (pictureWidth_ > 0) {
        width = pictureWidth_, height = pictureHeight_;
        return;
    }
    const dmath::Size size = Director::getInstance()->getVisibleSize();
    FboTexture::pixelSize(static_cast<int>(size.width), static_cast<int>(size.height), width, height);
}

namespace {

std::int32_t currentFrame() { return Renderer::getInstance()->getFrameCount(); }

RenderTargetView* takeView(RenderTargetView* view) {
    view->inUse = true;
    view->lastFrame = currentFrame();
    return view;
}

}  // namespace

RenderTargetView* PostProcessManager::makeView(int width, int height, bool multisample, bool depthTexture) {
    // This may erase from colorRtvs_ and depthRtvs_, so getColorRtv and getDepthRtv must have left
    // their loops over those pools before they call makeView.
    releaseStaleViews();
    auto* view = new RenderTargetView();
    view->multisampleRequest = multisample;
    view->texture = new FboTexture();
    view->texture->setWantMultisample(multisample);
    view->texture->setUseOwnViewport(true);
    if (!view->texture->initWithPixelSize(width, height, PixelFormat::RGBA8888, true, depthTexture)) {
        logError("ERROR:can not init fbo0");
        view->release();
        return nullptr;
    }
    return takeView(view);
}

void PostProcessManager::releaseStaleViews() {
    // A camera whose viewport changes size leaves views of sizes no camera draws at any more.
    int width = 0, height = 0;
    pictureSize(width, height);
    const std::int32_t frame = currentFrame();
    const auto stale = [&](RenderTargetView* view, bool held) {
        // A view is kept while held, while it fits the present picture, or until two frames have
        // passed: last taken in frame 10, it stays in frame 11 and can go in frame 12. Cameras of
        // different sizes drawn in every frame therefore keep their views.
        if (held || view->hasPixelSize(width, height) || frame - view->lastFrame < 2) return false;
        view->release();
        return true;
    };
    // Colour views are held by their inUse mark, depth views by references, because getDepthRtv
    // shares a view with inUse cleared and a count above 1 shows a holder beside the pool. The
    // predicate releases as it answers, which relies on being asked once per element.
    std::erase_if(colorRtvs_, [&](RenderTargetView* view) { return stale(view, view->inUse || view == sceneRtv); });
    std::erase_if(depthRtvs_, [&](RenderTargetView* view) { return stale(view, view->getReferenceCount() > 1); });
}

RenderTargetView* PostProcessManager::getColorRtv(bool multisample) {
    int width = 0, height = 0;
    pictureSize(width, height);
    // A request for multisampling takes only views made with that request, while a plain one
    // accepts either kind. The size must match too, so cameras with different picture sizes do not
    // share a view.
    for (RenderTargetView* view : colorRtvs_)
        if (!view->inUse && view != sceneRtv && (view->multisampleRequest || !multisample) &&
            view->hasPixelSize(width, height))
            return takeView(view);
    RenderTargetView* view = makeView(width, height, multisample, false);
    if (view) colorRtvs_.push_back(view);
    return view;
}

RenderTargetView* PostProcessManager::getScaledColorRtv(unsigned divisor) {
    if (divisor < 2) return getColorRtv(false);
    // The reference stays valid across makeView, which erases only from the full-size pools. Views
    // here are matched by divisor alone. A visible size of 1280x720 with divisor 4 asks pixelSize
    // for 320x180.
    std::vector<RenderTargetView*>& pool = scaledRtvs_[divisor];
    for (RenderTargetView* view : pool)
        if (!view->inUse) return takeView(view);
    const dmath::Size size = Director::getInstance()->getVisibleSize();
    const float scale = 1.0f / static_cast<float>(divisor);
    int width = 0, height = 0;
    FboTexture::pixelSize(static_cast<int>(size.width * scale), static_cast<int>(size.height * scale), width, height);
    RenderTargetView* view = makeView(width, height, false, false);
    if (view) pool.push_back(view);
    return view;
}

RenderTargetView* PostProcessManager::getDepthRtv() {
    if (!Configuration::getInstance()->supportsDepthTexture()) return nullptr;
    int width = 0, height = 0;
    pictureSize(width, height);
    // inUse is not looked at: one view per size is shared by whoever asks, and the new stamp keeps
    // it from going stale.
    for (RenderTargetView* view : depthRtvs_)
        if (view->hasPixelSize(width, height)) {
            view->lastFrame = currentFrame();
            return view;
        }
    RenderTargetView* view = makeView(width, height, false, true);
    if (!view) return nullptr;
    view->inUse = false;
    depthRtvs_.push_back(view);
    return view;
}

void PostProcessManager::fitEffectDepthViews() {
    RenderTargetView* depth = getDepthRtv();
    if (!depth) return;
    // An effect may still hold the depth view of a pass with another picture size. It gives that
    // reference up first, and prepareTargets then runs with the fitting view already in
    // depthRtvs_.
    for (PostProcess* effect : effects_)
        if (effect && effect->depthRtv && effect->depthRtv != depth) {
            releaseSlot(effect->depthRtv);
            effect->prepareTargets();
        }
}

void PostProcessManager::releaseViews(std::vector<RenderTargetView*>& views) {
    for (RenderTargetView* view : views) view->release();
    views.clear();
}

void PostProcessManager::releaseAllRtv() {
    // No effect may keep reading a released depth view: each gives its own up and takes the new
    // one, made at the size of now.
    if (!depthRtvs_.empty()) {
        // The effects let go first so that the pool's reference can be the last one;
        // dropDepthRtvIfUnshared keeps a view with a count of 2 or more.
        for (PostProcess* effect : effects_)
            if (effect) releaseSlot(effect->depthRtv);
        dropDepthRtvIfUnshared();
        if (!depthRtvs_.empty()) {
            logResError(kSource, __func__, "ERROR_RES", "checkShouldRemoveAllRtv", kResOther,
                        "PostProcessError: DepthTexRtv can not delete, please check engine code");
            // Another holder keeps the view alive, but the pool gives up its own reference all the
            // same, so getDepthRtv will not find the old view.
            releaseViews(depthRtvs_);
        }
        for (PostProcess* effect : effects_)
            if (effect) effect->prepareTargets();
    }
    releaseViews(colorRtvs_);
    for (auto& [divisor, views] : scaledRtvs_) releaseViews(views);
    scaledRtvs_.clear();
}

void PostProcessManager::dropDepthRtvIfUnshared() {
    std::erase_if(depthRtvs_, [](RenderTargetView* view) {
        if (view->getReferenceCount() >= 2) return false;
        view->release();
        return true;
    });
}

void PostProcessManager::checkShouldRemoveAllRtv() {
    releaseAllRtv();
    removeAllRtvRequested_ = false;
    refreshFxaaSize();
}

// ---- effects ----

void PostProcessManager::releaseDisabledEffects() {
    // Disabled slots are emptied before releaseAllRtv, which would otherwise have their effects
    // prepare new targets just before they go.
    for (int slot = 0; slot < kSlots; ++slot)
        if (effects_[slot] && !(enabledFlags_ & (1u << slot))) releaseSlot(effects_[slot]);
    releaseAllRtv();
    for (auto it = customEffects_.begin(); it != customEffects_.end();) {
        if (it->second && it->second->enabled) {
            ++it;
            continue;
        }
        releaseSlot(it->second);
        it = customEffects_.erase(it);
    }
}

void PostProcessManager::disableAllEffects() {
    // With the bits and the enabled marks cleared, releaseDisabledEffects finds nothing to keep. A
    // second run meets null slots and an empty map.
    enabledFlags_ = 0;
    for (auto& [name, effect] : customEffects_)
        if (effect) effect->enabled = false;
    releaseDisabledEffects();
    // The director's end comes here: the copy's program belongs to the context that ends.
    releaseSlot(copyState_);
}

bool PostProcessManager::addCustomEffect(const std::string& name, GLProgramState* state, std::uint16_t mask) {
    enabledFlags_ |= post_process_bit::kCustom;
    auto it = customEffects_.find(name);
    // A new effect enters the map only once init has succeeded, and the map then owns its creation
    // reference. A name already present is initialised again in place, and if that fails its
    // enabled mark is not changed here.
    if (it == customEffects_.end()) {
        auto* effect = new CustomEffect();
        if (!effect->init(state, mask)) {
            effect->release();
            return false;
        }
        effect->enabled = true;
        customEffects_.emplace(name, effect);
        return true;
    }
    if (!it->second) return false;
    const bool ok = it->second->init(state, mask);
    if (ok) it->second->enabled = true;
    return ok;
}

void PostProcessManager::disableCustomEffectNow(const std::string& name, bool clean) {
    auto it = customEffects_.find(name);
    if (it != customEffects_.end() && it->second) {
        it->second->enabled = false;
        if (clean) {
            releaseSlot(it->second);
            customEffects_.erase(it);
        }
    }
    // The custom bit stands for all entries together, so it is cleared only when none is enabled.
    bool anyEnabled = false;
    for (auto& [key, effect] : customEffects_) anyEnabled = anyEnabled || (effect && effect->enabled);
    if (!anyEnabled) enabledFlags_ &= ~post_process_bit::kCustom;
}

void PostProcessManager::disableEffectNow(int slot, bool clean) {
    if (slot < 0 || slot >= kSlots) return;
    if (effects_[slot]) {
        effects_[slot]->cameraMask = 0;
        if (clean) releaseSlot(effects_[slot]);
    }
    enabledFlags_ &= ~(1u << slot);
}

void PostProcessManager::enableBloomNow(float radius, float sigma, float amount, unsigned downScale) {
    // The cast relies on slot 0 holding nothing but a Bloom. made decides what happens on failure:
    // a new object is released, while an old one stays in its slot with the bit clear, ready for a
    // later call.
    auto* bloom = static_cast<Bloom*>(effects_[0]);
    const bool made = !bloom;
    if (made) bloom = new Bloom();
    // A bloom without its programs would draw nothing: its bit stays clear.
    if (!bloom->init(radius, sigma, amount, downScale)) {
        logError("ERROR: Bloom Effect init error!");
        if (made) bloom->release();
        enabledFlags_ &= ~post_process_bit::kBloom;
        return;
    }
    effects_[0] = bloom;
    enabledFlags_ |= post_process_bit::kBloom;
}

void PostProcessManager::enableRefractNow(float offset, int scheme, bool depthTest) {
    auto* refraction = static_cast<Refraction*>(effects_[4]);
    const bool made = !refraction;
    if (made) refraction = new Refraction();
    // A refraction without its copy program would draw nothing: its bit stays clear.
    if (!refraction->init(offset, scheme, depthTest)) {
        logError("ERROR: Refraction Effect init error!");
        if (made) refraction->release();
        enabledFlags_ &= ~post_process_bit::kRefraction;
        return;
    }
    effects_[4] = refraction;
    enabledFlags_ |= post_process_bit::kRefraction;
}

void PostProcessManager::enableFogNow(std::uint16_t mask) {
    auto* fog = static_cast<FogEffect*>(effects_[1]);
    if (fog) {
        if (!fog->init(mask)) return;
    } else {
        fog = new FogEffect();
        if (!fog->init(mask)) {
            fog->release();
            return;
        }
        effects_[1] = fog;
    }
    enabledFlags_ |= post_process_bit::kFog;
}

void PostProcessManager::enableDofNow(std::uint16_t mask, bool farBlur, bool nearBlur, int quality) {
    auto* dof = static_cast<DofEffect*>(effects_[2]);
    if (!dof) dof = new DofEffect();
    // The slot is emptied while init runs, so a failure can release the object, old or new,
    // without leaving a pointer to it; the chain's loops skip an empty slot.
    effects_[2] = nullptr;
    if (!dof->init(mask, farBlur, nearBlur, quality)) {
        dof->release();
        logError("ERROR: This device dose not support DOF!");
        return;
    }
    effects_[2] = dof;
    enabledFlags_ |= post_process_bit::kDof;
}

void PostProcessManager::enableRadialBlurNow(std::uint16_t mask, float sampleDist, float sampleStrength, float cx,
                                             float cy) {
    auto* blur = static_cast<CamRadialBlur*>(effects_[3]);
    const bool made = !blur;
    if (made) blur = new CamRadialBlur();
    // A blur without its program would draw nothing: its bit stays clear.
    if (!blur->init(mask, sampleDist, sampleStrength, cx, cy)) {
        logError("ERROR: RadialBlur Effect init error!");
        if (made) blur->release();
        enabledFlags_ &= ~post_process_bit::kRadialBlur;
        return;
    }
    effects_[3] = blur;
    enabledFlags_ |= post_process_bit::kRadialBlur;
}

namespace {

// The FXAA target: the GL view's frame size, else the window size.
void fxaaSize(float& width, float& height) {
    Director* director = Director::getInstance();
    if (auto* view = dynamic_cast<GLView*>(director->getOpenGLView())) {
        const dmath::Size size = view->getFrameSize();
        width = size.width, height = size.height;
    } else {
        const dmath::Size size = director->getWinSize();
        width = size.width, height = size.height;
    }
}

// The picture the chain hands FXAA is as large as its frame: its neighbours lie on texel centres.
bool fxaaOnTexelGrid(float width, float height) {
    if (!Configuration::getInstance()->isGL3()) return false;
    const dmath::Size visible = Director::getInstance()->getVisibleSize();
    int pictureWidth = 0, pictureHeight = 0;
    FboTexture::pixelSize(static_cast<int>(visible.width), static_cast<int>(visible.height), pictureWidth,
                          pictureHeight);
    // The picture's sides are whole numbers that float holds exactly, so plain equality is enough.
    // A 1280x720 picture is on the grid of a 1280x720 frame, but not of a 2560x1440 one.
    return static_cast<float>(pictureWidth) == width && static_cast<float>(pictureHeight) == height;
}

}  // namespace

GLProgramState* PostProcessManager::createFxaaState() {
    float width = 0, height = 0;
    fxaaSize(width, height);
    // The grid answer is remembered for the program built with it; refreshFxaaSize compares
    // against it to see whether a new size still suits that program.
    fxaaTexelGrid_ = fxaaOnTexelGrid(width, height);
    return post_process::createFxaaState(width, height, fxaaTexelGrid_);
}

void PostProcessManager::enableFxaaNow(std::uint16_t mask) {
    if (GLProgramState* state = createFxaaState()) addCustomEffect(kFxaaName, state, mask);
}

void PostProcessManager::fitFxaaToPicture() {
    CustomEffect* fxaa = getCustomEffect(kFxaaName);
    if (!fxaa || !fxaa->enabled || !fxaa->programState) return;
    if (pictureWidth_ == fxaaPicture_[0] && pictureHeight_ == fxaaPicture_[1]) return;
    fxaaPicture_[0] = pictureWidth_, fxaaPicture_[1] = pictureHeight_;
    // The visible size's picture keeps the frame's size, as enabling gave it.
    int width = 0, height = 0;
    const dmath::Size visible = Director::getInstance()->getVisibleSize();
    FboTexture::pixelSize(static_cast<int>(visible.width), static_cast<int>(visible.height), width, height);
    // With a visible picture of 1280x720 pixels, a camera drawing 640x360 gets steps for 640x360,
    // while one drawing 1280x720 gets the size from fxaaSize, which may differ from its picture.
    float frameWidth = static_cast<float>(pictureWidth_), frameHeight = static_cast<float>(pictureHeight_);
    if (pictureWidth_ == width && pictureHeight_ == height) fxaaSize(frameWidth, frameHeight);
    fxaa->programState->setUniformVec2("u_rtSize", frameWidth, frameHeight);
}

void PostProcessManager::refreshFxaaSize() {
    // 0 matches no camera pass, whose sides are at least 1, so the next fitFxaaToPicture for an
    // enabled FXAA does not return early on a remembered size.
    fxaaPicture_[0] = fxaaPicture_[1] = 0;
    CustomEffect* fxaa = getCustomEffect(kFxaaName);
    if (!fxaa || !fxaa->programState) return;
    float width = 0, height = 0;
    fxaaSize(width, height);
    // While the grid answer is unchanged the program still fits and only the uniform is set. When
    // it flips, a new program state is built and handed to init with the camera mask kept.
    if (fxaaOnTexelGrid(width, height) == fxaaTexelGrid_)
        fxaa->programState->setUniformVec2("u_rtSize", width, height);
    else if (GLProgramState* state = createFxaaState())
        fxaa->init(state, fxaa->cameraMask);
}

// ---- game thread ----

void PostProcessManager::post(std::function<void()> task) {
    ThreadTaskManager::getInstance()->postRenderTask(std::move(task));
}

void PostProcessManager::enableBloomEffect(float radius, float sigma, float amount, unsigned downScale) {
    // The arguments are captured by value because the caller's frame may be gone when the task
    // runs.
    post([=] { getInstance()->enableBloomNow(radius, sigma, amount, downScale); });
}

void PostProcessManager::enableRefractEffect(float offset, int scheme, bool depthTest) {
    post([=] { getInstance()->enableRefractNow(offset, scheme, depthTest); });
}

void PostProcessManager::enableFogEffect(std::uint16_t mask) {
    post([mask] { getInstance()->enableFogNow(mask); });
}

void PostProcessManager::enableDofEffect(std::uint16_t mask, bool farBlur, bool nearBlur, int quality) {
    post([=] { getInstance()->enableDofNow(mask, farBlur, nearBlur, quality); });
}

void PostProcessManager::enableRadialBlurEffect(std::uint16_t mask, float sampleDist, float sampleStrength, float cx,
                                                float cy) {
    post([=] { getInstance()->enableRadialBlurNow(mask, sampleDist, sampleStrength, cx, cy); });
}

void PostProcessManager::enableFxaaEffect(std::uint16_t mask) {
    post([mask] { getInstance()->enableFxaaNow(mask); });
}

void PostProcessManager::enableCustomEffect(const std::string& name, ShaderState* state, std::uint16_t mask) {
    if (!state) return;
    // The state's own release task is posted behind this one, so its program state is still
    // there when this runs (the effect then keeps it).
    post([name, state, mask] {
        if (GLProgramState* programState = state->getProgramState())
            getInstance()->addCustomEffect(name, programState, mask);
    });
}

void PostProcessManager::disableEffect(int slot, bool clean) {
    post([slot, clean] { getInstance()->disableEffectNow(slot, clean); });
}

void PostProcessManager::disableCustomEffect(const std::string& name, bool clean) {
    post([name, clean] { getInstance()->disableCustomEffectNow(name, clean); });
}

void runBloomMaskStep() {
    PostProcessManager* manager = PostProcessManager::getInstance();
    auto* bloom = static_cast<Bloom*>(manager->getPostProcess(0));
    // Bloom may have been disabled, released or given another mode since the command was recorded,
    // so the bit, the pointer and the mode are tested when it runs.
    if ((manager->getEnabledFlags() & post_process_bit::kBloom) && bloom && bloom->mode == 2) bloom->renderMask();
}

void installPostProcessing() {
    installGlobalEffects();
    Director::getInstance()->setSceneRenderHooks(PostProcessManager::getInstance());
    installPostProcessRouting();
    addCommandHandlerInstaller([] {
        installCommandHandler(kBloomMaskCommand, [](const std::uint8_t*) {
            runBloomMaskStep();
            return kHeaderOnlyRecordSize;
        });
    });
    RenderQueues::getInstance()->setPostProcessRenderer(
[](RenderQueues& queues, RenderQueue& queue) {
        queue.saveRenderState();
        if (GlobalEffectManager* effects = GlobalEffectManager::existing()) effects->resetStencilHolders();
        // Capturing by reference is enough here: renderWithEffects calls the function before it
        // returns and keeps no copy.
        PostProcessManager::getInstance()->renderWithEffects([&] { queues.visitRenderQueue(queue); });
        queue.restoreRenderState();
    });
}

}  // namespace engine

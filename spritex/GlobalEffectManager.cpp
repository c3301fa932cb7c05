/*
 * Holds the scene-wide state for shadows, fog, depth of field and stencil groups behind one shared
 * object, and passes it to the render thread. Setters change plain members, then post a task
 * carrying copies of the values, so drawing code reads its own copies. Meshes, lights and the
 * stencil cache reach the object through hooks and small adapters set up by installGlobalEffects,
 * which must run before those hooks do anything. Stencil draws are gathered per reference value in
 * holders, and each holder is queued as one command that replays its list. A full director purge
 * calls reset, which keeps the object but empties it.
 */
#include "spritex/GlobalEffectManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/3d/Light3D.h"
#include "engine/3d/MeshEffectServices.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/DirtyRefRT.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/MeshEffectSettings.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/StencilStateManager.h"
#include "engine/window/InputDispatcher.h"
#include "spritex/PostProcessManager.h"

namespace engine {

namespace {

constexpr int kPurgeRenderThreadCaches = 18;
constexpr float kMinDrawDistance = 512.0f;
// The largest 26-bit draw-order key: holders draw after every other transparent 3D command.
constexpr std::uint32_t kHolderDepthKey = 67108863;

// Tasks should capture values by copy, as they run later, when the members may have changed again.
void postRender(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

// Set by getInstance and cleared by the destructor. Code that must not bring the manager to life
// reads this directly and does nothing when it is null.
std::atomic<GlobalEffectManager*> g_instance{nullptr};

void onStencilBufferTest(std::uint8_t reference) {
    if (GlobalEffectManager* manager = g_instance) manager->bindToStencilBufferTest(reference);
}

// The render thread's copy of the shadow values the material programs depend on.
class ShadowSettingsRT : public ShadowSettingsSource {
public:
    float shadowFadeFactor() const override { return fade; }
    int shadowType() const override { return type; }
    int shadowTextureWidth() const override { return width; }
    int shadowTextureHeight() const override { return height; }
    float fade = 0;
    int type = 0, width = 1024, height = 1024;
};

ShadowSettingsRT& shadowSettingsRT() {
    static ShadowSettingsRT settings;
    return settings;
}

// What meshes take of the manager.
class MeshEffectsOfManager : public MeshEffectServices {
public:
    void addCommandToStencilCmdsHolder(RenderCommand* command, std::uint8_t reference) override {
        // Without a manager the base class handles the command, so a late draw does not create
        // one.
        if (GlobalEffectManager* manager = g_instance) manager->addCommandToStencilCmdsHolder(command, reference);
        else MeshEffectServices::addCommandToStencilCmdsHolder(command, reference);
    }
    void addStencilWriteCommand(RenderCommand* command, std::uint8_t reference, std::uint8_t mode) override {
        if (GlobalEffectManager* manager = g_instance) manager->addStencilWriteCommand(command, reference, mode);
        else MeshEffectServices::addStencilWriteCommand(command, reference, mode);
    }
    Vec4 shadowColor() const override {
        const float* c = GlobalEffectManager::getInstance()->getShadowColor();
        return {c[0], c[1], c[2], c[3]};
    }
    float shadowFadeFactor() const override { return GlobalEffectManager::getInstance()->getShadowFadeFactor(); }
    float groundShadowHeight() const override { return GlobalEffectManager::getInstance()->getGroundHeight(); }
    std::optional<Vec3> globalLightDirection() const override {
        const BaseLight* light = GlobalEffectManager::getInstance()->getGroundLight();
        // Only a directional light has one direction for the whole scene; a missing or other light
        // gives no value, and the caller must handle that.
        if (!light || light->getLightType() != LightType::Directional) return std::nullopt;
        return light->getDirectionInWorld();
    }
};

// The casters and receivers of 3D drawables: registering makes the manager, leaving needs none.
class ShadowRegistryOfManager : public ShadowRegistry {
public:
    int shadowType() const override { return GlobalEffectManager::getInstance()->getShadowType(); }
    // Reads the pointer directly, so asking whether shadows are active does not create the
    // manager; shadowType above does create it.
    bool shadowsActive() const override {
        const GlobalEffectManager* manager = g_instance;
        return manager && manager->isShadowsActive();
    }
    void addShadowCaster(ShadowCaster* caster) override { GlobalEffectManager::getInstance()->addShadowCaster(caster); }
    void removeShadowCaster(ShadowCaster* caster) override {
        // A drawable may leave after the manager is gone; going through getInstance here would
        // build a new one just to remove nothing.
        if (GlobalEffectManager* manager = g_instance) manager->removeShadowCaster(caster);
    }
    void addShadowReceiver(ShadowReceiver* receiver, std::uint32_t lightFlag) override {
        GlobalEffectManager::getInstance()->addShadowReceiver(receiver, lightFlag);
    }
    void removeShadowReceiver(ShadowReceiver* receiver) override {
        if (GlobalEffectManager* manager = g_instance) manager->removeShadowReceiver(receiver);
    }
    ShadowTexture* findShadowMapFor(std::uint32_t lightFlag) const override {
        // One shared bit is enough: a light flag of 6 matches a mask of 4 (6 & 4 = 4) but not a
        // mask of 1 (6 & 1 = 0).
        return firstLiveMap([lightFlag](const BaseLight& light) { return (light.getLightFlag() & lightFlag) != 0; });
    }
    ShadowTexture* firstLiveShadowMap() const override {
        return firstLiveMap([](const BaseLight&) { return true; });
    }

private:
    template <class Test>
    static ShadowTexture* firstLiveMap(Test test) {
        // The first match in the manager's map order wins. Maps whose light is gone or about to be
        // deleted are passed over, so the result can be null even when maps exist.
        for (ShadowTexture* map : GlobalEffectManager::getInstance()->getShadowTextures()) {
            const BaseLight* light = map->getLight();
            if (light && !light->isPendingDelete() && test(*light)) return map;
        }
        return nullptr;
    }
};

ShadowRegistryOfManager& shadowRegistryOfManager() {
    static ShadowRegistryOfManager registry;
    return registry;
}

}  // namespace

// One flag shared by all fog updates, made on first use and not deleted here, so the pointer
// stored in the render parameters stays valid.
DirtyRefRT* fogDirtyFlagRT() {
    static DirtyRefRT* flag = new DirtyRefRT();
    return flag;
}

// The holder owns its stencil manager but not the commands in its list, which are left alone.
StencilCmdsHolder::~StencilCmdsHolder() { delete stencil; }

GlobalEffectManager* GlobalEffectManager::getInstance() {
    // The pointer is still null while the constructor runs, so nothing called from the constructor
    // may call getInstance, or it would recurse.
    if (!g_instance) g_instance = new GlobalEffectManager();
    return g_instance;
}

GlobalEffectManager* GlobalEffectManager::existing() { return g_instance; }

// Turning a light's shadow on goes through getInstance; the destroyed, moved and shadow-off hooks
// use an existing manager only. The adapters are statics because the setters are handed their
// addresses, which must stay valid after this function returns.
void installGlobalEffects() {
    setShadowPassSource(GlobalEffectManager::getInstance());
    BaseLight::setDestroyedHook([](BaseLight* light) {
        if (GlobalEffectManager* manager = g_instance) manager->onLightDestroyed(light);
    });
    BaseLight::setShadowHook([](BaseLight* light, bool on) {
        if (on)
            GlobalEffectManager::getInstance()->addShadowLight(light);
        else if (GlobalEffectManager* manager = g_instance)
            manager->removeShadowLight(light);
    });
    BaseLight::setMovedHook([](BaseLight* light) {
        if (GlobalEffectManager* manager = g_instance) manager->refreshShadows(light);
    });
    setShadowSettingsSource(&shadowSettingsRT());
    static MeshEffectsOfManager meshEffects;
    setMeshEffectServices(&meshEffects);
    setShadowRegistry(&shadowRegistryOfManager());
    GL::setStencilBufferTestHandler(onStencilBufferTest);
    addDirectorPurgeStep(kPurgeRenderThreadCaches, "post-processing and global effects", [](bool full) {
        // A partial purge frees just the effects that are already disabled. A full one resets the
        // manager first, then posts the task that disables all effects, after the tasks reset has
        // posted.
        if (!full) {
            postRender([] { PostProcessManager::getInstance()->releaseDisabledEffects(); });
            return;
        }
        if (GlobalEffectManager* manager = g_instance) manager->reset();
        postRender([] { PostProcessManager::getInstance()->disableAllEffects(); });
    });
}

GlobalEffectManager::GlobalEffectManager() {
    // Casters and receivers leave the lists when they die, installed or not.
    setShadowRegistry(&shadowRegistryOfManager());
    listenForFrameSize();
    // Gives the render parameters their first fog values and dirty flag before any setter is
    // called.
    postFog();
}

void GlobalEffectManager::listenForFrameSize() {
    // Kept with a reference of its own: a purge may have removed it from the dispatcher.
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    // Runs from the constructor and again from every reset, so the old listener is removed first;
    // otherwise each reset would add one more callback per size change.
    if (frameSizeListener_) {
        dispatcher->removeEventListener(frameSizeListener_);
        frameSizeListener_->release();
    }
    // The pools are remade at the new size at the next frame that uses them.
    frameSizeListener_ = dispatcher->addCustomEventListener(
        "director_frame_buffer_size_change",
        [](EventCustom*) { postRender([] { PostProcessManager::getInstance()->requestRemoveAllRtv(); }); });
    // Balanced by the release above on the next call, or by the one in the destructor.
    if (frameSizeListener_) frameSizeListener_->retain();
}

GlobalEffectManager::~GlobalEffectManager() {
    if (frameSizeListener_) {
        EventDispatcher::getInstance()->removeEventListener(frameSizeListener_);
        frameSizeListener_->release();
    }
    // The exchange clears the global pointer only if it still points to this object. It needs a
    // local variable because it writes the found value back on a mismatch. Clearing comes before
    // the teardown below, so hooks that fire during it find no manager.
    GlobalEffectManager* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
    dropStencilHolders();
    setGroundLight(nullptr);
    dropShadowMaps();
}

// ---- shadows ----

void GlobalEffectManager::addShadowCaster(ShadowCaster* caster) {
    // Null and repeated casters are ignored. The list holds plain pointers, so a caster must be
    // removed before it dies.
    if (!caster || std::find(casters_.begin(), casters_.end(), caster) != casters_.end()) return;
    casters_.push_back(caster);
    if (shadowType_ != 2) testShadowActivation();
}

void GlobalEffectManager::removeShadowCaster(ShadowCaster* caster) {
    // Removing a caster that is not listed leaves the list as it was, which makes a second removal
    // or one after reset harmless to it.
    casters_.erase(std::remove(casters_.begin(), casters_.end(), caster), casters_.end());
    updateShadowActive();
}

void GlobalEffectManager::addShadowReceiver(ShadowReceiver* receiver, std::uint32_t lightMask) {
    if (!receiver) return;
    // A receiver already listed keeps its first mask; adding it again with another mask changes
    // nothing, so remove it first to change the mask.
    for (const auto& entry : receivers_)
        if (entry.first == receiver) return;
    receivers_.emplace_back(receiver, lightMask);
    testShadowActivation();
}

void GlobalEffectManager::removeShadowReceiver(ShadowReceiver* receiver) {
    receivers_.erase(std::remove_if(receivers_.begin(), receivers_.end(),
                                    [receiver](const auto& entry) { return entry.first == receiver; }),
                     receivers_.end());
    updateShadowActive();
}

void GlobalEffectManager::refreshShadows(BaseLight* light) {
    // Types other than 2 refresh the one map that belongs to the light. Type 2 looks up no map:
    // every caster refreshes its own ground shadows, whichever light moved.
    if (shadowType_ != 2) {
        if (ShadowTexture* map = findShadowTexture(light)) map->refresh();
        return;
    }
    // A caster may leave the list while it refreshes.
    const std::vector<ShadowCaster*> casters = casters_;
    for (ShadowCaster* caster : casters) caster->refreshGroundShadows();
}

void GlobalEffectManager::postShadowSettings() {
    // The size is cut to whole texels here, so 1024.9 is sent as 1024.
    postRender([fade = shadowFadeFactor_, type = shadowType_, width = static_cast<int>(shadowTextureSize_[0]),
                height = static_cast<int>(shadowTextureSize_[1])] {
        ShadowSettingsRT& settings = shadowSettingsRT();
        settings.fade = fade, settings.type = type, settings.width = width, settings.height = height;
    });
}

void GlobalEffectManager::setShadowTextureSize(float width, float height) {
    shadowTextureSize_[0] = width, shadowTextureSize_[1] = height;
    shadowParamsChanged_ = true;
    postShadowSettings();
}

void GlobalEffectManager::setShadowFadeFactor(float factor) {
    shadowFadeFactor_ = factor;
    postShadowSettings();
}

void GlobalEffectManager::setShadowColor(float r, float g, float b, float a) {
    shadowColor_[0] = r, shadowColor_[1] = g, shadowColor_[2] = b, shadowColor_[3] = a;
    refreshShadows();
    shadowParamsChanged_ = true;
}

void GlobalEffectManager::setShadowTargetCameraFlag(std::uint8_t flag) {
    shadowCameraFlag_ = static_cast<std::uint16_t>(1u << (flag % 32));
}

void GlobalEffectManager::setShadowGroundHeight(float height) {
    // The refresh still sees the old height.
    refreshShadows();
    groundHeight_ = height;
}

void GlobalEffectManager::setShadowGroundDir(float x, float y, float z) {
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    // Picks the axis with the largest absolute part: 0 for x, 1 for y, 2 for z. The sign is
    // dropped, so (0, -2, 1) gives 1. Ties go to the earlier axis: (0, 1, 1) gives 1, and a zero
    // vector gives 0.
    groundAxis_ = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
}

void GlobalEffectManager::setShadowMinimumDrawDistance(float distance) {
    // Too small a value is raised, not refused: 300 is logged and stored as 512.
    if (distance < kMinDrawDistance) {
        logErrorDebug("should not set DrawDistance smaller than :%f", kMinDrawDistance);
        distance = kMinDrawDistance;
    }
    minDrawDistance_ = distance;
}

void GlobalEffectManager::setShadowType(int type) {
    if (type >= 3 || type < 0) type = 0;
    // A copy taken before any light is removed, since the removals below change the registered set
    // and the same lights are added back afterwards.
    const std::vector<BaseLight*> lights = shadowCastingLights();
    if (shadowType_ == 2 && type != 2) {
        removeShadowLight(groundLight_);
    } else if (shadowType_ != 2 && type == 2) {
        // Going from type 1 with lights A and B to type 2 removes both, makes A the ground light,
        // and below adds back A alone.
        for (BaseLight* light : lights) removeShadowLight(light);
        setGroundLight(lights.empty() ? nullptr : lights.front());
        updateShadowActive();
    }
    // Set between the two halves on purpose: the removals above run under the old type, the
    // additions below under the new one.
    shadowType_ = type;
    postShadowSettings();
    if (type == 2) {
        if (!lights.empty()) addShadowLight(lights.front());
    } else {
        // Also runs between types 0 and 1, where nothing was removed, so addShadowLight is then
        // called again for lights already casting.
        for (BaseLight* light : lights) addShadowLight(light);
    }
}

// ---- fog and depth of field ----

void GlobalEffectManager::postFog() {
    postRender([fog = fog_] {
        GlobalEffectParamsRT& params = globalEffectParamsRT();
        params.fog = fog;
        // The count goes up on every post, even with equal values, so a reader that remembers the
        // last version can tell that fog was set again.
        ++params.fogVersion;
        DirtyRefRT* flag = fogDirtyFlagRT();
        params.fogDirty = flag;
        flag->setDirty(true);
        flag->retain();
        RenderQueues::getInstance()->addFrameDirtyRef(flag);
    });
}

void GlobalEffectManager::postDof() {
    postRender([dof = dof_] {
        // Unlike fog, depth of field has no dirty flag; the version is the one sign of a change.
        GlobalEffectParamsRT& params = globalEffectParamsRT();
        params.dof = dof;
        ++params.dofVersion;
    });
}

void GlobalEffectManager::setFogParams(float r, float g, float b, int equation, float start, float end,
                                       float density) {
    // Replaces all fog values at once, while the two depth of field setters below change their own
    // half and post the whole set.
    fog_ = FogParams{{r, g, b}, equation, start, end, density};
    postFog();
}

void GlobalEffectManager::setDofFarParams(float begin, float range, float radius) {
    dof_.farBegin = begin, dof_.farRange = range, dof_.farRadius = radius;
    postDof();
}

void GlobalEffectManager::setDofNearParams(float begin, float range, float radius) {
    dof_.nearBegin = begin, dof_.nearRange = range, dof_.nearRadius = radius;
    postDof();
}

// ---- stencil holders ----

void GlobalEffectManager::enableStencilBuffer(unsigned reference, std::uint8_t mode) {
    const auto clamped = static_cast<std::uint8_t>(std::min(reference, 255u));
    // The holder map is changed in a render task, in turn with the draws that use it.
    postRender([this, clamped, mode] { ensureStencilHolder(clamped, mode); });
}

void GlobalEffectManager::disableStencilBuffer(unsigned reference) {
    const auto low = static_cast<std::uint8_t>(reference & 0xFF);
    postRender([this, low] {
        auto it = stencilHolders_.find(low);
        if (it == stencilHolders_.end()) return;
        delete it->second;
        stencilHolders_.erase(it);
    });
}

StencilCmdsHolder* GlobalEffectManager::ensureStencilHolder(std::uint8_t reference, std::uint8_t mode) {
    // A reference into the map, so a missing entry is inserted as null and filled on the next
    // line. An existing holder keeps its commands and stencil layer; only its mode is replaced.
    StencilCmdsHolder*& holder = stencilHolders_[reference];
    if (!holder) holder = new StencilCmdsHolder();
    holder->mode = mode;
    return holder;
}

StencilCmdsHolder* GlobalEffectManager::findStencilHolder(std::uint8_t reference) const {
    // Uses find and not the index operator, which would leave a null holder in the map for loops
    // such as resetStencilHolders to trip over.
    auto it = stencilHolders_.find(reference);
    return it == stencilHolders_.end() ? nullptr : it->second;
}

void GlobalEffectManager::addCommandToStencilCmdsHolder(RenderCommand* command, std::uint8_t reference) {
    StencilCmdsHolder* holder = findStencilHolder(reference);
    // Mode 255 marks a holder made without a chosen mode; bindToStencilBufferTest starts no test
    // for it.
    if (!holder) holder = ensureStencilHolder(reference, 255);
    holder->commands.push_back(command);
    // Only the first command since the last draw queues the holder. Three commands for reference 5
    // give one queue entry, and drawHolder replays all three in the order they came.
    if (holder->queued) return;
    holder->init(0);
    holder->setTransparent(true);
    holder->set3D(true);
    holder->setDepth(kHolderDepthKey);
    // Captures the reference and not the holder, so drawHolder looks it up again and returns if it
    // has been dropped meanwhile.
    holder->func = [this, reference] { drawHolder(reference, 255); };
    RenderQueues::getInstance()->addCommand(holder);
    holder->queued = true;
}

namespace {

// A fresh stencil layer for the frame, cleared so every pixel may be drawn once.
void renewLayer(StencilCmdsHolder* holder) {
    if (!holder->stencil) holder->stencil = new StencilStateManager();
    // The old layer goes back before a new one is taken, so a holder keeps one layer at a time
    // however often it is renewed.
    holder->stencil->releaseLayer();
    holder->stencil->acquireLayer();
    holder->stencil->clearStencilValue();
    holder->stencil->onEndStencilTest();
}

}  // namespace

void GlobalEffectManager::drawHolder(std::uint8_t reference, std::uint8_t boundMode) {
    StencilCmdsHolder* holder = findStencilHolder(reference);
    if (!holder) return;
    // A holder made during this frame missed the frame's reset: without a layer of its own its
    // passes would draw over each other.
    if (!holder->stencil) renewLayer(holder);
    const std::uint8_t savedMode = holder->mode;
    // While the list is replayed the holder carries the bound mode. If a command switches to
    // another reference and back, mode 255 keeps bindToStencilBufferTest from starting a second
    // test here.
    holder->mode = boundMode;
    holder->stencil->onBeginStencilDrawNoRepeat();
    // Makes a bind to this same reference return at once, so the commands do not restart the test
    // that was just begun.
    currentStencilRef_ = reference;
    RenderQueues* queues = RenderQueues::getInstance();
    for (RenderCommand* command : holder->commands) queues->processRenderCommand(command);
    // Batched draws must be flushed while the stencil test is still on; flushed later, they would
    // be drawn without it.
    queues->endBatch();
    currentStencilRef_ = 0;
    holder->commands.clear();
    holder->stencil->onEndStencilTest();
    // Lets the next added command queue the holder again; left true, later commands would pile up
    // undrawn.
    holder->queued = false;
    holder->mode = savedMode;
}

void GlobalEffectManager::addStencilWriteCommand(RenderCommand* command, std::uint8_t reference, std::uint8_t mode) {
    // The command goes straight into the queues and not into the holder's list. The holder is made
    // now so that a later bind to this reference finds it and its mode.
    ensureStencilHolder(reference, mode);
    RenderQueues::getInstance()->addCommand(command);
}

// Switches from one reference to another: ends the test of the current one, then starts the new
// one by its mode. Reference 0 means no stencil, so binding 0 just ends the current test.
void GlobalEffectManager::bindToStencilBufferTest(std::uint8_t reference) {
    if (reference == currentStencilRef_) return;
    if (currentStencilRef_)
        if (StencilCmdsHolder* current = findStencilHolder(currentStencilRef_); current && current->stencil)
            current->stencil->onEndStencilTest();
    currentStencilRef_ = reference;
    if (!reference) return;
    StencilCmdsHolder* holder = findStencilHolder(reference);
    // The reference is already recorded as current, so repeated binds to it log this once, until
    // another reference is bound.
    if (!holder) {
        logError("ERROR: bindToStencilBufferTest: stencilCmdsHolder should exist in the map!");
        return;
    }
    if (!holder->stencil) holder->stencil = new StencilStateManager();
    // Mode 1 keeps the stencil content, 255 starts nothing, and any other mode lets a pixel be
    // drawn once.
    if (holder->mode == 1)
        holder->stencil->onBeginStencilDrawKeepContent();
    else if (holder->mode != 255)
        holder->stencil->onBeginStencilDrawNoRepeat();
}

void GlobalEffectManager::resetStencilHolders() {
    for (auto& [reference, holder] : stencilHolders_) renewLayer(holder);
}

void GlobalEffectManager::dropStencilHolders() {
    for (auto& [reference, holder] : stencilHolders_) delete holder;
    stencilHolders_.clear();
}

// ---- restart ----

void GlobalEffectManager::reset() {
    // The fog colour outlives the reset; equation, distances and density return to their defaults.
    const FogParams kept = fog_;
    fog_ = FogParams{};
    std::copy(kept.colour, kept.colour + 3, fog_.colour);
    dof_ = DofParams{};
    const float shadowColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    std::copy(shadowColor, shadowColor + 4, shadowColor_);
    shadowTextureSize_[0] = shadowTextureSize_[1] = 1024;
    // Set directly and not through setShadowType, which would add the casting lights back; here
    // the lists and maps are emptied instead.
    shadowType_ = 0;
    shadowCameraFlag_ = 0;
    groundAxis_ = 1;
    minDrawDistance_ = 1200.0f;
    groundHeight_ = 0;
    shadowFadeFactor_ = 0;
    shadowParamsChanged_ = false;
    shadowsActive_ = false;
    setGroundLight(nullptr);
    // Drawables that are still alive are forgotten too and must register again to cast or receive
    // shadows.
    casters_.clear();
    receivers_.clear();
    dropShadowMaps();
    listenForFrameSize();
    // The members were changed without their setters, so the render copies stay old until these
    // three posts arrive.
    postFog();
    postDof();
    postShadowSettings();
    postRender([this] {
        // Cleared along with the holders, so the next bind does not take a dropped reference for
        // the current one and skip its setup.
        currentStencilRef_ = 0;
        dropStencilHolders();
    });
}

}  // namespace engine

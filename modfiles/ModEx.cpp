// The mod extension's life: loading, readiness, the effect schedule and the layers' UV clock.
#include "modfiles/ModEx.h"

#include <cmath>

#include "effects/Effect3D.h"
#include "effects/EffectRes.h"
#include "effects/EmitterResKinds.h"
#include "engine/2d/DefaultExtTexture.h"
#include "engine/3d/Mesh.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "modfiles/ModCache.h"
#include "modfiles/ModReader.h"
#include "sprite3d/Sprite3D.h"
#include "utils/TextTokenReader.h"

namespace engine {
namespace {

constexpr int kTextureLoaded = 2;
constexpr int kTextureFailed = 3;
// The layers' speed units per second.
constexpr float kSpeedScale = 50.0f / 10000.0f;

}  // namespace

ZQModEx::~ZQModEx() { clear(); }

void ZQModEx::onRelease() {
    if (!scheduler_) return;
    scheduler_->unscheduleUpdate(this);
    scheduler_->release();
    // The null tells clear, which the destructor runs later, that the scheduler has already been
    // given back, so it is not released twice.
    scheduler_ = nullptr;
}

// Brings the extension back to its unloaded state, for the destructor and for a new initWithFile.
// Each resource, timed effect and layer state in the lists accounts for one reference, which has
// to be released before its list is emptied.
void ZQModEx::clear() {
    if (scheduler_) {
        scheduler_->unscheduleUpdate(this);
        scheduler_->release();
        scheduler_ = nullptr;
    }
    if (sprite_) {
        sprite_->release();
        sprite_ = nullptr;
    }
    for (Ref* resource : asyncResources_) resource->release();
    asyncResources_.clear();
    for (ZQModExTimedEffect& timed : timedEffects_) timed.effect->release();
    timedEffects_.clear();
    for (ZQModExActiveLayer& layer : activeLayers_) layer.state->release();
    activeLayers_.clear();
    rootEffects_.clear();
    boneEffects_.clear();
    uvModes_.clear();
    asyncLoading_ = asyncStarted_ = parsed_ = applied_ = appliedToSprite_ = false;
    state_ = 0;
    totalTime_ = 0;
}

bool ZQModEx::initWithFile(const std::string& path) {
    clear();
    scheduler_ = Director::getInstance()->getScheduler();
    scheduler_->retain();
    // The update is scheduled before the outcome is known. After a failed synchronous load it does
    // nothing, because isReady stays false when no asynchronous load is under way.
    scheduler_->scheduleUpdate(this, 1, false);
    if (isAsyncEnabled()) {
        modPath_ = path;
        asyncLoading_ = true;
        ModManager::getInstance()->LoadModWithPkgPathAsync(path, false, true);
        // True means only that the load was started; isReady finds out later whether it has
        // finished.
        return true;
    }
    CModReader* mod = ModManager::getInstance()->LoadModWithPkgPath(path);
    if (!mod) return false;
    modPath_ = path;
    if (mod->extData) readSection(*mod->extData, mod->version);
    parsed_ = true;
    state_ = kReady;
    return true;
}

void ZQModEx::startAsyncResources(CModReader& mod) {
    // The section is parsed first, since clear left the effect and UV lists empty and the loops
    // below walk them.
    if (mod.extData) readSection(*mod.extData, mod.version);
    parsed_ = true;
    for (const auto* list : {&rootEffects_, &boneEffects_})
        for (const ZQModExEffect& effect : *list)
            if (!effect.effectFile.empty()) Eff3D::CEffectRes::GetOrLoad(effect.effectFile, true, true);
    Configuration* configuration = Configuration::getInstance();
    const bool premultiplied = configuration->isImageNeedPremultipliedAlpha();
    // The premultiply switch is global, so it is off only while these textures are requested and
    // is then put back. A return between the two calls would leave it off for images loaded later.
    configuration->setImageNeedPremultipliedAlpha(false);
    for (const ZQModExUVMode& mode : uvModes_)
        for (const ZQModExUVLayer& layer : mode.layers)
            for (const std::string* path : {&layer.colourTexture, &layer.maskTexture}) {
                if (path->empty()) continue;
                Texture2D* texture =
                    GlobalFunc::LoadTextureWithDefaultExtAsync(*path, Texture2D::getDefaultAlphaPixelFormat());
                if (!texture) continue;
                // The reference keeps the texture alive while asyncResourcesLoaded polls it, and
                // clear gives it back.
                texture->retain();
                asyncResources_.push_back(texture);
            }
    configuration->setImageNeedPremultipliedAlpha(premultiplied);
}

bool ZQModEx::asyncResourcesLoaded() const {
    for (const auto* list : {&rootEffects_, &boneEffects_})
        for (const ZQModExEffect& effect : *list)
            if (!effect.effectFile.empty() && !Eff3D::NestedEffectReady(effect.effectFile, true)) return false;
    // A texture that failed is done too: waiting for it would keep the extension off for ever.
    for (Ref* texture : asyncResources_) {
        const int state = texture->getResState();
        if (state != kTextureLoaded && state != kTextureFailed) return false;
    }
    return true;
}

// Moves an asynchronous load forward by polling: first the mod's reader must be loaded, then the
// extension's own resources are started once, and then both these and the mod's dependencies must
// be done. Once reached, the ready state holds until clear.
bool ZQModEx::isReady() {
    if (state_ == kReady) return true;
    if (!asyncLoading_) return false;
    // The reader is looked up on each call and not kept, because the cache owns it and may drop it
    // between frames; the extension then stays unready.
    CModReader* mod = ModManager::getInstance()->FindMod(modPath_);
    if (!mod || !mod->IsLoaded()) return false;
    if (!asyncStarted_) {
        asyncStarted_ = true;
        startAsyncResources(*mod);
    }
    if (!mod->checkResStateOK(false) || !asyncResourcesLoaded()) return false;
    // The state is set before the notification, so a listener that asks isReady gets true.
    state_ = kReady;
    if (isAsyncEnabled()) notifyAsyncDone();
    return true;
}

// sprite_ is a holder whose target can be null while the holder itself lives, so callers must
// check the result.
Sprite3D* ZQModEx::sprite() const { return sprite_ ? static_cast<Sprite3D*>(sprite_->getTarget()) : nullptr; }

void ZQModEx::update(float dt) {
    if (!isReady()) return;
    // The clock starts only when everything is ready, so time spent loading does not eat into the
    // effects' start times.
    totalTime_ += dt;
    Sprite3D* target = sprite();
    if (!target) return;
    if (!applied_) apply(target);
    if (appliedToSprite_) {
        for (ZQModExTimedEffect& timed : timedEffects_) {
            Eff3D::Effect3D& effect = *timed.effect;
            // An end time above zero gives the effect a window, open at both ends. With start 1
            // and end 3 it is off at 1.0, on at 1.04 and off again from 3.0. Without an end time
            // it stays on once its start has passed.
            if (timed.endTime > 0) {
                if (timed.startTime < totalTime_ && totalTime_ < timed.endTime && !effect.isEnabled()) {
                    effect.setEnabled(true, false);
                    // stepAnim can reach this line while the extension is paused, so the newly
                    // enabled effect takes over the pause state.
                    effect.setPause(paused_, true);
                    // The effect catches up with the clock: first seen at 1.04 with start 1, it is
                    // moved on by 0.04.
                    effect.updateEffect(totalTime_ - timed.startTime);
                } else if (timed.endTime <= totalTime_ && effect.isEnabled()) {
                    effect.setEnabled(false, false);
                }
            } else if (timed.startTime < totalTime_ && !effect.isEnabled()) {
                effect.setEnabled(true, false);
                effect.setPause(paused_, true);
            }
        }
    }
    for (ZQModExActiveLayer& active : activeLayers_) {
        bool moved = false;
        float* bias[2] = {&active.bias.x, &active.bias.y};
        const float speed[2] = {active.layer.speed.x, active.layer.speed.y};
        const float limit[2] = {active.layer.loopLimits.x, active.layer.loopLimits.y};
        for (int axis = 0; axis < 2; ++axis) {
            // A limit of -1 scrolls for ever. Any other limit stops its axis once the counter
            // reaches it, so 2 allows movement while the counter is below 2, and 0 allows none.
            if (limit[axis] != -1 && !(limit[axis] > active.loopCounters[axis])) continue;
            // With bias 0.9, speed 100 and dt 0.5 the step is 100 * 0.005 * 0.5 = 0.25, so shifted
            // is 1.15; the bias becomes 0.15 and one loop is counted. A negative speed gives a
            // negative whole part, which is why its absolute value is added.
            const float shifted = *bias[axis] + speed[axis] * kSpeedScale * dt;
            float whole = 0;
            *bias[axis] = std::modf(shifted, &whole);
            active.loopCounters[axis] += std::fabs(whole);
            moved = true;
        }
        if (!moved) continue;
        const Vec2 uniform(active.bias.x + active.layer.offset.x, active.bias.y + active.layer.offset.y);
        // The uniform is set by a render task, which captures the sum by value because later
        // updates go on changing the layer's bias.
        ThreadTaskManager::getInstance()->postRenderTask([state = active.state, uniform] {
            if (GLProgramState* program = state->getProgramState())
                program->setUniformVec2("u_uvAniBias2", uniform.x, uniform.y);
        });
        for (Mesh* mesh : meshesOf(target, active.meshName)) mesh->transferShaderStateUniforms(active.state);
    }
}

std::vector<Mesh*> ZQModEx::meshesOf(Sprite3D* sprite, const std::string& meshName) {
    std::vector<Mesh*> meshes;
    if (!sprite) return meshes;
    // An empty name stands for all meshes of the sprite and of the child sprites collected from
    // it; pauseSprite relies on this.
    if (!meshName.empty()) {
        Sprite3D::getMeshArrayByName(sprite, meshName, meshes, false);
        return meshes;
    }
    std::vector<Sprite3D*> sprites{sprite};
    Sprite3D::collectChildSprite3Ds(sprite, sprites, false);
    for (Sprite3D* each : sprites) meshes.insert(meshes.end(), each->getMeshes().begin(), each->getMeshes().end());
    return meshes;
}

void ZQModEx::pauseSprite(bool pause) {
    for (Mesh* mesh : meshesOf(sprite(), {})) mesh->setUVAnimationManual(pause);
}

void ZQModEx::setPause(bool pause) {
    paused_ = pause;
    // Pausing the target stops the scheduled updates and with them totalTime_, after which
    // stepAnim can move the clock by hand.
    if (scheduler_) pause ? scheduler_->pauseTarget(this) : scheduler_->resumeTarget(this);
    for (ZQModExTimedEffect& timed : timedEffects_) timed.effect->setPause(pause, true);
    pauseSprite(pause);
}

void ZQModEx::stepAnim(float dt) {
    // Effects that are already on are stepped before update runs. An effect with an end time that
    // update switches on is caught up there, and stepping it afterwards would move it twice.
    for (ZQModExTimedEffect& timed : timedEffects_)
        if (timed.effect->isEnabled()) timed.effect->updateEffect(dt);
    update(dt);
    Sprite3D* target = sprite();
    // setPause has put the meshes' UV animation under manual control, so while paused they follow
    // only the time given here.
    if (paused_ && target) target->setMeshesUVAnimationTime(totalTime_, false);
}

void ZQModEx::reset() {
    totalTime_ = 0;
    // Only effects with a later start are switched off, and update turns them on again when the
    // restarted clock passes that start. Those that start at 0 are left as they are.
    for (ZQModExTimedEffect& timed : timedEffects_)
        if (timed.startTime > 0) timed.effect->setEnabled(false, false);
    Sprite3D* target = sprite();
    if (paused_ && target) target->setMeshesUVAnimationTime(0, true);
}

// The list takes no references, so a caller that keeps an effect beyond the next clear must retain
// it.
std::vector<Eff3D::Effect3D*> ZQModEx::getEffect3DList() const {
    std::vector<Eff3D::Effect3D*> list;
    for (const ZQModExTimedEffect& timed : timedEffects_) list.push_back(timed.effect);
    return list;
}

}  // namespace engine

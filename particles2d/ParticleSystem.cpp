/*
 * Runs a particle node on the game thread and steers its render-thread twin, which holds the
 * particles. Small changes reach the twin as posted tasks with copied values; time steps and
 * materials travel as records in the command buffer. Each update leaves one time step in
 * pendingDelta_, and visit passes it on once resState_ is 2. After emission has ended and the twin
 * reports that it is finished, update fires the finish callback and may remove the node. Setters
 * called before a twin exists change the game-side fields alone.
 */
#include "particles2d/ParticleSystem.h"

#include <cmath>

#include "engine/2d/ProfileComponent.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/Texture2DProxy.h"
#include "particles2d/ParticleCommands.h"
#include "particles2d/ParticleRecords.h"
#include "particles2d/ParticleSystemProxy.h"
#include "spritex/MaterialObj2D.h"

namespace engine {

namespace {

constexpr std::uint32_t kGLOne = 1, kGLSrcAlpha = 770, kGLOneMinusSrcAlpha = 771;

// The work is copied into the task and runs later on the render thread, so it must capture values
// and not references to the caller's locals. Without a twin the call does nothing.
template <class Work>
void postToTwin(ParticleSystemProxy* twin, Work work) {
    if (!twin) return;
    ThreadTaskManager::getInstance()->postRenderTask([twin, work] { work(*twin); });
}

}  // namespace

// Scripts address the fields by position, so the order must not change: index 3 is startSize.
// posVarX, posVarY, life, emitterMode and the colours cannot be reached this way.
float* ParticleParams::indexed(int index) {
    float* const fields[] = {&lifeVar,      &angle,     &angleVar,   &startSize, &startSizeVar, &endSize,
                             &endSizeVar,   &startSpin, &startSpinVar, &endSpin, &endSpinVar};
    return index >= 0 && index < int(std::size(fields)) ? fields[index] : nullptr;
}

// Gives back the references taken in setTexture, setSpriteFrame and setMaterialObj. The twin is
// let go in onRelease.
ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
    if (spriteFrame_) spriteFrame_->release();
    if (material_) material_->release();
}

ParticleSystemProxy* ParticleSystem::makeProxy() { return new ParticleSystemProxy(this); }

// Gives up an existing twin before making the new one, so a second call replaces it.
bool ParticleSystem::initProxy() {
    dropProxy();
    ensureParticleCommandHandlers();
    proxy_ = makeProxy();
    twinInUse_ = false;
    return proxy_ != nullptr;
}

void ParticleSystem::dropProxy() { releaseTwin(proxy_, &ParticleSystemProxy::owner); }

void ParticleSystem::onRelease() {
    dropProxy();
    fence_.post();
}

// Makes the twin if there is none and allocates directly, not through a posted task. The emitter
// mode is read here, so it has to be in params_ before the call.
bool ParticleSystem::allocateParticles(std::int32_t count, std::int32_t frameCount) {
    if (!proxy_ && !initProxy()) return false;
    totalParticles_ = allocatedParticles_ = count;
    return proxy_->allocate(count, frameCount, params_.emitterMode == kParticleGravity);
}

// Changes the wanted total; allocatedParticles_ keeps the count of the last allocation.
void ParticleSystem::setTotalParticles(std::int32_t count) {
    totalParticles_ = count;
    postToTwin(proxy_, [count](ParticleSystemProxy& twin) { twin.setTotalParticles(count); });
}

void ParticleSystem::setEmissionRate(float rate) {
    postToTwin(proxy_, [rate](ParticleSystemProxy& twin) { twin.emissionRate = rate; });
}

// ---- texture, blend, sprite frame ----

void ParticleSystem::setTexture(Texture2D* texture) {
    // The same texture is let through while the system is not ready: becomeReadyFromVisit relies
    // on this to apply texture_ again once it has loaded.
    if (texture == texture_ && resState_ == 2) return;
    // The new reference is taken before the old one is released, because both may be the same
    // object.
    if (texture) texture->lruRetain();
    if (texture_) texture_->release();
    texture_ = texture;
    if (!texture) {
        resState_ = 0;
        return;
    }
    // updateBlendFunc asks the texture about premultiplied alpha, so it waits for a loaded one.
    // Otherwise state 0 makes visit look again.
    if (texture->getResState() == Texture2D::kResLoaded)
        updateBlendFunc();
    else
        resState_ = 0;
    if (!proxy_) return;
    // The task holds both until the game thread has them back.
    texture->retain();
    retain();
    // These are read on the game thread, so that the render task touches no member of the node.
    ParticleSystemProxy* twin = proxy_;
    Texture2DProxy* textureTwin = texture->getProxy();
    const bool hasMaterial = material_ != nullptr;
    struct Held {
        ParticleSystem* system;
        Texture2D* texture;
    };
    // Deleted by the completion callback, which also gives back the two references taken above.
    auto* held = new Held{this, texture};
    ThreadTaskManager::getInstance()->postRenderTask(
        [twin, textureTwin, hasMaterial] {
            twin->setTextureProxy(textureTwin);
            // With a material present the program is chosen by transferMaterialObjParamToRT, so it
            // is left alone here.
            if (textureTwin && textureTwin->isETC() && !hasMaterial)
                twin->setGLProgramState(
                    GLProgramState::getOrCreateWithGLProgramName(program_key::kETCPositionTextureColor_noMVP));
        },
        [](void* argument) {
            auto* h = static_cast<Held*>(argument);
            h->texture->release();
            h->system->release();
            delete h;
        },
        held);
}

void ParticleSystem::setBlendFunc(const ParticleBlendFunc& blend) {
    if (blend == blendFunc_) return;
    blendFunc_ = blend;
    updateBlendFunc();
    if (material_) material_->setBlendFunc(blend.src, blend.dst);
}

// The pair (one, one minus source alpha) fits premultiplied colours. On another texture it is
// replaced by (source alpha, one minus source alpha); any other pair is kept. Opacity scales the
// RGB values in the first case alone.
void ParticleSystem::updateBlendFunc() {
    if (!texture_) return;
    if (blendFunc_ == ParticleBlendFunc{kGLOne, kGLOneMinusSrcAlpha}) {
        if (texture_->hasPremultipliedAlpha()) {
            setOpacityModifyRGB(true);
        } else {
            blendFunc_ = {kGLSrcAlpha, kGLOneMinusSrcAlpha};
            setOpacityModifyRGB(false);
        }
    } else {
        setOpacityModifyRGB(false);
    }
}

// Without a texture premultiplied alpha is assumed; setTexture corrects the pair through
// updateBlendFunc when a loaded texture comes.
void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive)
        blendFunc_ = {kGLSrcAlpha, kGLOne};
    else if (!texture_ || texture_->hasPremultipliedAlpha())
        blendFunc_ = {kGLOne, kGLOneMinusSrcAlpha};
    else
        blendFunc_ = {kGLSrcAlpha, kGLOneMinusSrcAlpha};
}

void ParticleSystem::setOpacityModifyRGB(bool on) {
    opacityModifyRGB_ = on;
    postToTwin(proxy_, [on](ParticleSystemProxy& twin) { twin.opacityModifyRGB = on; });
}

void ParticleSystem::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // The same frame may be passed again: the twin is then not told twice, but the frame's texture
    // is still looked at.
    if (frame != spriteFrame_) {
        frame->lruRetain();
        if (spriteFrame_) spriteFrame_->release();
        spriteFrame_ = frame;
        const bool rotated = frame->isRotated();
        postToTwin(proxy_, [rotated](ParticleSystemProxy& twin) {
            twin.hasSpriteFrame = true;
            twin.spriteFrameRotated = rotated;
        });
    }
    Texture2D* texture = frame->getTexture();
    if (!texture) {
        resState_ = 0;
        return;
    }
    if (texture == texture_) return;
    setTexture(texture);
    // setTexture never raises the state to 2 itself. A synchronous system becomes ready here if
    // both the file and the texture are loaded; an asynchronous one is left to visit.
    if (!isAsyncEnabled()) resState_ = texture->getResState() == Texture2D::kResLoaded && loadState_ == 2 ? 2 : 0;
}

// ---- play state ----

void ParticleSystem::postProxyState(bool active, bool kill, bool resetCounter) {
    postToTwin(proxy_, [=](ParticleSystemProxy& twin) { twin.applyState(active, kill, resetCounter); });
}

// Starts over: the clock goes back to zero, the finish callback is armed again, and the twin is
// told to kill its particles and reset its counter.
void ParticleSystem::resetSystem() {
    isActive_ = true;
    elapsed_ = 0;
    finishArmed_ = true;
    postProxyState(true, true, true);
    // Lets visit send a step although the twin may still report that it is finished, since the
    // posted state may not have arrived yet.
    resetRequested_ = true;
}

// Keeps the particles and elapsed_, so emission goes on with what is left of the duration.
void ParticleSystem::resumeSystem() {
    isActive_ = true;
    finishArmed_ = true;
    postProxyState(true, false, false);
}

// Emission ends at once. With clear the living particles are killed too; without it they play out,
// as in stop.
void ParticleSystem::stopSystem(bool clear) {
    isActive_ = false;
    postProxyState(false, clear, true);
}

void ParticleSystem::stop() {
    isActive_ = false;
    postProxyState(false, false, true);
}

// ---- settings ----

void ParticleSystem::setPositionType(std::int32_t type) {
    positionType_ = type;
    postToTwin(proxy_, [type](ParticleSystemProxy& twin) { twin.positionType = type; });
}

void ParticleSystem::setTimeScale(float scale) {
    // Zero, negative and practically unchanged scales are ignored, so timeScale_ cannot be set to
    // a value that halts or reverses time.
    if (scale <= 0 || std::fabs(timeScale_ - scale) <= 1e-5f) return;
    timeScale_ = scale;
}

void ParticleSystem::setParticleParam(int index, float value) {
    if (float* field = params_.indexed(index)) {
        *field = value;
        // Marks the change and sends nothing yet. The next visit of a visible system posts the
        // whole struct, so several calls in one frame cost one task. Unknown indices are ignored.
        paramsChanged_ = true;
    }
}

float ParticleSystem::getParticleParam(int index) const {
    // indexed has no const form; the field is read and not written here.
    const float* field = const_cast<ParticleParams&>(params_).indexed(index);
    return field ? *field : 0.0f;
}

void ParticleSystem::setOnFinishCallback(std::unique_ptr<ParticleFinishCallback> callback) {
    finish_ = std::move(callback);
}

void ParticleSystem::fireOnFinish() {
    if (finish_) finish_->fire();
}

// ---- 2D material ----

void ParticleSystem::setMaterialObj(MaterialObj2D* material) {
    if (material == material_) return;
    // Retained before the old material is released, the same order as in setTexture.
    if (material) material->retain();
    if (material_) material_->release();
    material_ = material;
    materialSeen_[0] = 0;
    if (material)
        material->setDirty(true);
    else
        postToTwin(proxy_, [](ParticleSystemProxy& twin) { twin.dropMaterialHolders(); });
}

// Creates a material on first need and gives it the system's current blend settings, so that they
// carry over.
void ParticleSystem::ensureMaterialObj() {
    if (material_) return;
    MaterialObj2D* material = MaterialObj2D::create();
    setMaterialObj(material);
    material->setBlendFunc(blendFunc_.src, blendFunc_.dst);
    material->setBlendEquation(blendEquation_);
    updateBlendFunc();
}

void ParticleSystem::setHSL(bool on, std::int32_t hue, std::int32_t saturation, std::int32_t bright) {
    ensureMaterialObj();
    const std::array<std::int32_t, 4> wanted{on ? 1 : 0, hue, saturation, bright};
    // Equal values are not written again. When HSL is off, getHSL returns four zeros, so switching
    // it off with zeros changes nothing.
    if (getHSL() != wanted) material_->setHSL(on, hue, saturation, bright);
}

std::array<std::int32_t, 4> ParticleSystem::getHSL() const {
    if (!material_ || !(material_->flags() & kEffectHSL)) return {0, 0, 0, 0};
    const MaterialEffectParams& e = material_->effects();
    return {1, e.hue, e.saturation, e.brightness};
}

bool ParticleSystem::setSimplePal(bool on, const std::array<float, 9>& values) {
    // Switching the palette off needs no material, so none is created for it.
    if (!material_ && !on) return true;
    ensureMaterialObj();
    material_->setSimplePal(on, values);
    return true;
}

// Writes one material into the command buffer. Without a twin, a command id or room for a record
// it returns with nothing sent.
void ParticleSystem::sendMaterialObjParam(bool chained, bool shaderChanged, const MaterialObj2D& material) {
    if (!proxy_) return;
    ZQCommandBuffer& buffer = *getCommandBuffer();
    const std::optional<std::uint16_t> id = particleMaterialCommand().acquire(buffer);
    if (!id) return;
    using R = ParticleMaterialRecord;
    std::uint8_t* record = beginCommandRecord(buffer, R::kSize, *id, 0);
    if (!record) return;
    // Clears all that follows the header, so that the reserved bytes after the two uint8 fields
    // hold no leftovers of the buffer.
    std::memset(record + kCommandHeaderSize, 0, R::kSize - kCommandHeaderSize);
    writeCommandField(record, R::kTwin, proxy_);
    record[R::kChained] = chained ? 1 : 0;
    const ShaderCodeContainer* code = material.getCustomShaderCode();
    writeMaterialBlock(record + R::kBlock, material, 0, code ? code->getProxy() : nullptr);
    writeCommandField<std::int32_t>(record + R::kBlock, MaterialBlock::kObjectId, 0);
    record[R::kShaderChanged] = shaderChanged ? 1 : 0;
    twinInUse_ = true;
}

// ---- node ----

void ParticleSystem::scheduleParticleUpdate() {
    scheduleUpdateWithPriority(1);
    updateScheduled_ = true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // A system that is asynchronous or not ready yet is scheduled later, from visit.
    if (!isAsyncEnabled() && resState_ == 2) scheduleParticleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
    // Cleared so that visit or onEnter can schedule the update again when the node comes back.
    updateScheduled_ = false;
}

void ParticleSystem::onExitAndCleanup() {
    unscheduleUpdate();
    Node::onExitAndCleanup();
    updateScheduled_ = false;
}

void ParticleSystem::destroy() {
    unscheduleUpdate();
    Node::destroy();
    updateScheduled_ = false;
}

void ParticleSystem::update(float dt) {
    if (timeScale_ != 1.0f && timeScale_ > 0) dt *= timeScale_;
    // The cap applies after scaling: a step of 0.1 at scale 2 with a cap of 0.15 gives 0.15.
    if (dt > maxDeltaTimePerFrame_) dt = maxDeltaTimePerFrame_;
    pendingDelta_ = dt;
    if (isActive_) {
        // With an emission rate of 0 the clock stands still and the system stays active.
        if (emissionRate_ != 0) {
            const float e = std::max(0.0f, elapsed_ + dt);
            // A duration of -1 never ends. With duration 2 and elapsed 1.99, a step of 0.016 gives
            // 2.006, so emission stops and elapsed_ stays at 1.99.
            if (duration_ == -1.0f || e <= duration_) {
                elapsed_ = e;
            } else {
                isActive_ = false;
                postProxyState(false, false, true);
            }
        }
        if (isActive_) return;
    }
    // Living particles outlast the emission, so the end is reported when the twin has finished and
    // not when emission stops.
    if (!proxy_ || !proxy_->isFinished()) return;
    // The callback may remove or release the system: it stays alive for the rest of this step.
    ScopedRetain alive(this);
    if (finishArmed_) {
        // Disarmed before the call: the callback fires once per run, and a resetSystem inside it
        // can arm the next one.
        finishArmed_ = false;
        fireOnFinish();
    }
    if (autoRemoveOnFinish_) {
        unscheduleUpdate();
        updateScheduled_ = false;
        if (Node* parent = getParent()) parent->removeChild(this, true);
    }
}

void ParticleSystem::notifyAsyncResult() {
    // Sent at most once, whether loading succeeded or failed.
    if (!isAsyncEnabled() || asyncNoticeSent_) return;
    asyncNoticeSent_ = true;
    notifyAsyncDone();
}

// Called on each visit while resState_ is 0. The early returns that leave the state at 0 mean a
// new try on the next visit; state 3 is a failure and ends the tries.
void ParticleSystem::becomeReadyFromVisit() {
    if (loadState_ == 3 || (texture_ && texture_->getResState() == Texture2D::kResFailed)) {
        resState_ = 3;
        notifyAsyncResult();
        return;
    }
    if (loadState_ != 2) return;
    if (spriteFrame_) {
        Texture2D* texture = spriteFrame_->peekTexture();
        if (!texture || texture->getResState() != Texture2D::kResLoaded) return;
        resState_ = 2;
        setSpriteFrame(spriteFrame_);
    } else {
        if (!texture_ || texture_->getResState() != Texture2D::kResLoaded) return;
        // Passes the early return of setTexture because resState_ is still 0, and so settles the
        // blend now that the texture is loaded.
        setTexture(texture_);
    }
    // Set after the calls above, because setSpriteFrame may write resState_ itself.
    resState_ = 2;
    scheduleParticleUpdate();
    notifyAsyncResult();
}

void ParticleSystem::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (resState_ == 2 && !updateScheduled_)
        scheduleParticleUpdate();
    else if (resState_ == 0)
        becomeReadyFromVisit();
    // A pendingDelta_ of -1 means that no step is waiting, while a step of 0 still counts. One
    // update therefore gives at most one record, even if the node is visited twice.
    const bool due = pendingDelta_ > -0.001f && proxy_ && (!proxy_->isFinished() || resetRequested_);
    const float delta = pendingDelta_;
    if (due) pendingDelta_ = -1.0f, resetRequested_ = false;
    std::uint32_t flags = parentFlags;
    if (resState_ == 2 && due) {
        // Done before the record is written, since the record carries the node's transform.
        flags = processParentFlags(parentTransform, parentFlags);
        auto* profile = dynamic_cast<ProfileComponent*>(getComponentByKind(1));
        if (profile) profile->writeRenderBegin();
        // Colour and opacity go from 0..255 to factors, so 51 becomes 0.2.
        writeParticleUpdateRecord(*getCommandBuffer(), proxy_, modelViewTransform_,
                                  {transformState_.position.x, transformState_.position.y}, delta,
                                  {displayedColor_.r / 255.0f, displayedColor_.g / 255.0f, displayedColor_.b / 255.0f,
                                   displayedOpacity_ / 255.0f});
        twinInUse_ = true;
        if (profile) profile->writeRenderValue(true);
    }
    // A hidden system still gets its time step above; its drawing is skipped, and changed settings
    // wait until it is visible.
    if (!visible_) return;
    if (paramsChanged_) {
        // The task gets a copy, because params_ may change on this thread before the task runs.
        const ParticleParams copy = params_;
        postToTwin(proxy_, [copy](ParticleSystemProxy& twin) { twin.applyParams(copy); });
        paramsChanged_ = false;
    }
    visitAndDraw(parentTransform, flags, resState_ == 2);
}

}  // namespace engine

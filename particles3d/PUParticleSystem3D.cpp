/*
 * Runs a particle system built from a script: its emitters take particles from pools, its
 * affectors and velocity move them, and its renderer draws them. update only decides whether a
 * step is due and leaves it pending; forceUpdate does the step, emitting first and then processing
 * each pool. Particles may carry a cloned emitter or a whole cloned system, which preparePools
 * makes in advance and processParticles drives from the carrying particle. Starting, stopping and
 * most settings are passed on to child systems as well.
 */
#include "particles3d/PUParticleSystem3D.h"

#include <algorithm>
#include <utility>

#include "engine/2d/ProfileScope.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "particles3d/PUAffector.h"
#include "particles3d/PUEmitter.h"
#include "particles3d/PUListener.h"
#include "particles3d/PUMaterialCache.h"
#include "particles3d/PURender.h"
#include "particles3d/PartLinks.h"
#include "particles3d/PUScriptCheck.h"
#include "particles3d/PUScriptCompiler.h"
#include "particles3d/PUTranslateManager.h"

namespace engine {

namespace {

std::string slashPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

Vec3 times(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

}  // namespace

PUParticleSystem3D* PUParticleSystem3D::create() { return createNode<PUParticleSystem3D>(); }

PUParticleSystem3D::PUParticleSystem3D() { particleQuota_ = 500; }

PUParticleSystem3D::~PUParticleSystem3D() {
    stopParticleSystem();
    unpreparePools();
    particlePool_.lockAll();
    // Gives back the references that preparePools took on the cloned emitters and systems.
    releaseEmittedPools();
    removeAllEmitter();
    removeAllListener();
}

template <class Fn>
void PUParticleSystem3D::forEachChildPU(Fn fn) const {
    // Reaches direct children only; deeper levels are reached when fn calls a method that
    // recurses. The list is walked in place, so fn must not add or remove children.
    for (Node* child : children_)
        if (auto* system = dynamic_cast<PUParticleSystem3D*>(child)) fn(system);
}

void PUParticleSystem3D::forEachEmittedSystem(const std::function<void(PUParticleSystem3D*)>& fn) const {
    // Clones whose particle is free are not visited. The entity was stored as a Ref pointer turned
    // into void*, so it has to be cast back to Ref* first; going straight to the system type could
    // give a wrong address.
    for (const auto& [name, pool] : emittedSystemPools_)
        for (const PUParticle3D* particle : pool.particles.active())
            fn(static_cast<PUParticleSystem3D*>(static_cast<Ref*>(particle->entity)));
}

bool PUParticleSystem3D::initWithFilePathAndMaterialPath(const std::string& filePath,
                                                         const std::string& materialPath) {
    Director* director = Director::getInstance();
    // When a recording is already running, this call leaves it to whoever started it and adds
    // nothing.
    const bool recording = director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    std::string log;
    if (recording) director->setRecordingIOTask(true);
    const std::string materialFull = slashPath(FileUtils::getInstance()->fullPathForFilename(materialPath));
    // A missing material file is logged but does not stop the load; the return value depends on
    // the script alone.
    if (materialFull.empty()) {
        logError("ERROR: PUParticleSystem3D::initWithFilePathAndMaterialPath: material load fialed:%s",
                 materialPath.c_str());
    } else {
        PUMaterialCache::getInstance()->loadMaterials(materialFull);
        if (recording) log += "PU::initWithFilePathAndMaterialPath loadMaterials:" + materialPath + "\n";
    }
    const std::string scriptFull = slashPath(FileUtils::getInstance()->fullPathForFilename(filePath));
    // An empty path skips the compiler, and a null tree skips the translation, so both end in the
    // failure branch below.
    const PUScriptTree* tree =
        scriptFull.empty() ? nullptr : PUScriptCompiler::getInstance()->compile(scriptFull, reportUnknownScriptWords);
    const bool loaded = tree && PUTranslateManager::translateParticleSystem(this, *tree);
    // Closed before the result is tested, so a failed load is recorded too.
    if (recording) {
        director->setRecordingIOTask(false);
        log += "PU::initWithFilePathAndMaterialPath initSystem:" + filePath + "\n";
        director->appendIOTaskMsg(log);
    }
    if (!loaded) {
        logError("ERROR: PUParticleSystem3D::initWithFilePathAndMaterialPath: file load fialed:%s", filePath.c_str());
        return false;
    }
    return true;
}

// --- state ---

void PUParticleSystem3D::forceStop() {
    if (render_) render_->notifyStop();
    for (PUEmitter* emitter : emitters_) emitter->notifyStop();
    for (Particle3DAffector* affector : affectors_) affector->notifyStop();
    unscheduleUpdate();
    unpreparePools();
}

void PUParticleSystem3D::startParticleSystem() {
    // This sets state_ to Stopped, so calling start on a running system passes the test below and
    // restarts it from empty pools.
    stopParticleSystem();
    if (state_ != State::Running) {
        forceStop();
        if (render_) render_->notifyStart();
        for (PUEmitter* emitter : emitters_) emitter->notifyStart();
        for (Particle3DAffector* affector : affectors_) affector->notifyStart();
        // A restarted system must emit again before it can finish.
        hasEmitted_ = false;
        // Marks the emitted templates before any of them steps on its own.
        if (!poolPrepared_) preparePools();
        // A marked system is not scheduled, because its steps come from the system whose particle
        // carries it, through forceUpdate.
        if (!markedForEmission_) scheduleUpdate();
        state_ = State::Running;
    }
    forEachChildPU([this](PUParticleSystem3D* child) {
        child->parentSystem_ = this;
        child->startParticleSystem();
    });
}

void PUParticleSystem3D::stopParticleSystem() {
    // Only the state changes here. forceUpdate then skips the system's emitters while live
    // particles move on until they expire, and a scheduled system calls forceStop from update once
    // none are left.
    state_ = State::Stopped;
    forEachChildPU([](PUParticleSystem3D* child) { child->stopParticleSystem(); });
}

void PUParticleSystem3D::switchState(State from, State to, void (Particle3DPart::*notify)()) {
    // Pausing a stopped system or resuming a running one therefore does nothing and sends no
    // notice.
    if (state_ == from) {
        for (PUEmitter* emitter : emitters_) (emitter->*notify)();
        for (Particle3DAffector* affector : affectors_) (affector->*notify)();
        state_ = to;
    }
}

void PUParticleSystem3D::pauseParticleSystem() {
    switchState(State::Running, State::Paused, &Particle3DPart::notifyPause);
    forEachChildPU([](PUParticleSystem3D* child) { child->pauseParticleSystem(); });
}

void PUParticleSystem3D::resumeParticleSystem() {
    switchState(State::Paused, State::Running, &Particle3DPart::notifyResume);
    forEachChildPU([](PUParticleSystem3D* child) { child->resumeParticleSystem(); });
}

int PUParticleSystem3D::getAliveParticleCount() const {
    // Adds the particles of carried systems, at any depth, to those of its own pool. Child systems
    // are not included; isFinished adds them itself.
    int count = int(particlePool_.active().size());
    forEachEmittedSystem([&count](PUParticleSystem3D* system) { count += system->getAliveParticleCount(); });
    return count;
}

bool PUParticleSystem3D::isFinished() const {
    int total = getAliveParticleCount();
    bool emitted = hasEmitted_;
    forEachChildPU([&](PUParticleSystem3D* child) {
        total += child->getAliveParticleCount();
        emitted = emitted || child->hasEmitted_;
    });
    // A system that has just started has no particles either, so without the emitted test it would
    // count as finished before its first emission.
    return emitted && total < 1 && !isRepeat("");
}

void PUParticleSystem3D::update(float delta) {
    ProfileScope profile(*this);
    if (!enabled_ || markedForEmission_ || state_ == State::Paused) return;
    // The last particle of a stopped system is gone, so updates can be unscheduled.
    if (state_ == State::Stopped && getAliveParticleCount() < 1) {
        forceStop();
        return;
    }
    if (state_ == State::Running && (autoRemoveOnFinish_ || onFinish_) && parent_ && isFinished()) {
        callOnFinishTarget();
        stopParticleSystem();
        if (autoRemoveOnFinish_) {
            // The callback may have taken the system out of its parent already.
            if (parent_) parent_->removeChild(this, true);
            // removeChild may have destroyed the system, so the pending fields below must not be
            // written.
            return;
        }
    }
    // The step is only left pending here, with its length scaled: at a play speed of 2, a delta of
    // 0.016 becomes 0.032.
    pendingDelta_ = playSpeed_ * delta;
    pendingUpdate_ = true;
}

void PUParticleSystem3D::callOnFinishTarget() {
    if (onFinish_) onFinish_();
}

// --- simulation ---

PUParticleSystem3D* PUParticleSystem3D::findTechnique(const std::string& name) const {
    // Children are searched before siblings, and the first match wins. Siblings are searched only
    // when the parent is a particle system too, and the system never finds itself.
    PUParticleSystem3D* found = nullptr;
    auto match = [&](PUParticleSystem3D* s) {
        if (!found && s != this && s->getName() == name) found = s;
    };
    forEachChildPU(match);
    if (auto* parent = dynamic_cast<PUParticleSystem3D*>(parent_)) parent->forEachChildPU(match);
    return found;
}

void PUParticleSystem3D::preparePools() {
    // Makes new particle objects, so pointers to earlier ones are dead from here on.
    particlePool_.setQuota(particleQuota_);
    releaseEmittedPools();
    // Every emitter that emits emitters or systems gets a pool of clones of the named one.
    for (PUEmitter* emitter : emitters_) {
        const std::string& name = emitter->getEmitsName();
        // Emitters that name the same target share one pool: the second finds the name already
        // present.
        if (emitter->getEmitsType() == PUEmitter::Emits::Emitter && !emittedEmitterPools_.count(name)) {
            auto it = std::find_if(emitters_.begin(), emitters_.end(),
                                   [&name](const PUEmitter* e) { return e->getName() == name; });
            // An unknown name gets no pool; poolFor then answers null and the emitter emits
            // nothing.
            if (it == emitters_.end()) continue;
            (*it)->setMarkedForEmission(true);
            EmittedPool& pool = emittedEmitterPools_[name];
            pool.particles.setQuota(emittedEmitterQuota_);
            // Each particle gets its own clone for as long as the pool lives, so emitting later
            // needs no cloning. A quota of 10 means ten clones now.
            for (const auto& particle : pool.particles.all()) {
                PUEmitter* copy = (*it)->clone();
                // Both entity and objects hold plain pointers, so this reference is what keeps the
                // clone alive.
                copy->retain();
                copy->setParticleSystem(this);
                // The template is marked so that forceUpdate passes over it, while the copies must
                // be free to emit.
                copy->setMarkedForEmission(false);
                particle->entity = static_cast<Ref*>(copy);
                pool.objects.push_back(copy);
            }
        } else if (emitter->getEmitsType() == PUEmitter::Emits::System && !emittedSystemPools_.count(name)) {
            PUParticleSystem3D* source = findTechnique(name);
            if (!source) continue;
            // Marked before cloning, because copyAttributesTo hands the mark on: the clones then
            // do not schedule themselves and wait to be stepped by this system.
            source->setMarkedForEmission(true);
            EmittedPool& pool = emittedSystemPools_[name];
            pool.particles.setQuota(emittedSystemQuota_);
            for (const auto& particle : pool.particles.all()) {
                PUParticleSystem3D* copy = source->clone();
                copy->retain();
                copy->parentSystem_ = this;
                particle->entity = static_cast<Ref*>(copy);
                pool.objects.push_back(copy);
            }
        }
    }
    poolPrepared_ = true;
}

// Empties the active lists but keeps the pools and their clones, so a restart need not build them
// again.
void PUParticleSystem3D::unpreparePools() {
    particlePool_.lockAll();
    for (auto* pools : {&emittedEmitterPools_, &emittedSystemPools_})
        for (auto& [name, pool] : *pools) pool.particles.lockAll();
}

void PUParticleSystem3D::releaseEmittedPools() {
    for (auto* pools : {&emittedEmitterPools_, &emittedSystemPools_}) {
        for (auto& [name, pool] : *pools)
            for (Ref* object : pool.objects) object->release();
        // The particles go together with the clones their entity pointers refer to, so no stale
        // pointer remains in the pools.
        pools->clear();
    }
    // Makes the next start or forceUpdate build the pools again.
    poolPrepared_ = false;
}

PUParticlePool* PUParticleSystem3D::poolFor(const PUEmitter& emitter) {
    std::map<std::string, EmittedPool>* pools = nullptr;
    switch (emitter.getEmitsType()) {
        case PUEmitter::Emits::Visual: return &particlePool_;
        case PUEmitter::Emits::Emitter: pools = &emittedEmitterPools_; break;
        case PUEmitter::Emits::System: pools = &emittedSystemPools_; break;
    }
    auto it = pools->find(emitter.getEmitsName());
    return it == pools->end() ? nullptr : &it->second.particles;
}

void PUParticleSystem3D::forceUpdate(float delta) {
    if (!poolPrepared_) preparePools();
    // A marked system gets its position, orientation and scale from the carrying system's
    // processParticles, so its own node transform is not read.
    if (!markedForEmission_) {
        Vec3 scale{1, 1, 1}, translation;
        Quaternion rotation;
        if (getNodeToWorldTransform().decompose(&scale, &rotation, &translation)) {
            latestOrientation_ = rotation;
            derivedScale_ = scale;
        }
        // Has to come before latestPosition_ is overwritten: a move from x = 10 to x = 12 gives a
        // difference of 2.
        latestPositionDiff_ = translation - latestPosition_;
        latestPosition_ = translation;
    }
    if (!emitters_.empty()) {
        if (state_ == State::Running)
            for (PUEmitter* emitter : emitters_)
                if (!emitter->isMarkedForEmission())
                    emitParticles(emitter, emitter->calculateRequestedParticles(delta), delta);
        // Particles emitted just above take part in this step already, so their time to live drops
        // by delta in the frame they appear.
        processParticles(particlePool_, delta);
        // Carried emitters run after the system's own pool was processed, so visual particles they
        // add are first moved in the next step.
        for (auto* pools : {&emittedEmitterPools_, &emittedSystemPools_})
            for (auto& [name, pool] : *pools) processParticles(pool.particles, delta);
    }
    timeElapsedSinceStart_ += delta;
}

void PUParticleSystem3D::emitParticles(PUEmitter* emitter, std::uint32_t count, float elapsed) {
    if (count == 0) return;
    PUParticlePool* pool = poolFor(*emitter);
    if (!pool) return;
    hasEmitted_ = true;
    Vec3 scale;
    Mat4 rotation;
    if (markedForEmission_) {
        // A carried system uses what its carrier wrote into these fields.
        scale = derivedScale_;
        rotation = Mat4::rotation(latestOrientation_);
    } else {
        Mat4 m = getNodeToWorldTransform();
        // Only directions go through this matrix, so the translation is removed.
        m.m[12] = m.m[13] = m.m[14] = 0;
        Quaternion q;
        Vec3 t;
        m.decompose(&scale, &q, &t);
        rotation = m;
        // Each axis column is divided by its scale, which leaves the rotation: a column (0, 3, 0)
        // with scale 3 becomes (0, 1, 0). A column with scale 0 is left as it is, to avoid
        // dividing by zero.
        const float s[3] = {scale.x, scale.y, scale.z};
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                if (s[c] != 0) rotation.m[c * 4 + r] /= s[c];
    }
    // Spreads the particles over the elapsed time instead of starting them all at one point. For 4
    // particles in 0.1 the offsets t are 0, 0.025, 0.05 and 0.075, and each particle starts that
    // far along its path. A count of 0 has already returned above.
    const float step = elapsed / float(count);
    float t = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        PUParticle3D* particle = pool->take();
        // The quota is used up, so the rest of the count is not emitted.
        if (!particle) break;
        // A reused particle still holds the values of its former life; they are cleared before the
        // emitter and affectors write theirs.
        particle->resetForEmission();
        emitter->initParticleForEmission(particle);
        particle->direction = rotation.transformVector(particle->direction);
        for (Particle3DAffector* base : affectors_) {
            // The cast is unchecked, so affectors_ must hold nothing but PUAffector objects.
            auto* affector = static_cast<PUAffector*>(base);
            if (!affector->isEnabled()) continue;
            affector->initParticleForEmission(particle);
            if (std::string_view(affector->getAffectorType()) == "Jet")
                particle->initialDirection = rotation.transformVector(particle->initialDirection);
        }
        // Listeners see the particle before it is moved along its path, and changes they make to
        // its direction count in that move.
        for (PUListener* listener : listeners_) listener->particleEmitted(this, particle);
        particle->position = particle->position + times(particle->direction, scale) * (velocityScale_ * t);
        t += step;
        // The carried object starts last, when its particle has its starting values.
        if (emitter->getEmitsType() == PUEmitter::Emits::System)
            static_cast<PUParticleSystem3D*>(static_cast<Ref*>(particle->entity))->startParticleSystem();
        else if (emitter->getEmitsType() == PUEmitter::Emits::Emitter)
            static_cast<PUEmitter*>(static_cast<Ref*>(particle->entity))->notifyStart();
    }
}

void PUParticleSystem3D::processParticles(PUParticlePool& pool, float delta) {
    for (PUParticle3D* particle : pool.active()) {
        // A particle that expires in this step is still affected and moved; it leaves the active
        // list only at the end.
        particle->timeToLive -= delta;
        for (Particle3DAffector* affector : affectors_)
            if (affector->isEnabled()) affector->updateAffector(particle, delta);
        Vec3 move = particle->direction * (delta * velocityScale_);
        // The limit shortens the move but leaves the direction itself alone. With a direction of
        // length 10, a limit of 4, a delta of 0.1 and a velocity scale of 1, the particle moves
        // 0.4 instead of 1.
        if (maxVelocitySet_ && particle->direction.length() > maxVelocity_)
            move = particle->direction.normalized() * (maxVelocity_ * delta * velocityScale_);
        particle->position = particle->position + move;
    }
    if (&pool != &particlePool_) {
        // The pool's address tells which map it belongs to, and with that the type its entities
        // must be cast to.
        const bool systems = !emittedSystemPools_.empty() && std::any_of(
            emittedSystemPools_.begin(), emittedSystemPools_.end(),
            [&pool](const auto& entry) { return &entry.second.particles == &pool; });
        for (PUParticle3D* particle : pool.active()) {
            Ref* carried = static_cast<Ref*>(particle->entity);
            if (systems) {
                auto* system = static_cast<PUParticleSystem3D*>(carried);
                // The difference is taken first, while latestPosition_ still holds the previous
                // step's value.
                system->latestPositionDiff_ = particle->position - system->latestPosition_;
                system->latestPosition_ = particle->position;
                system->latestOrientation_ = particle->orientation;
                system->derivedScale_ = derivedScale_;
                // Runs a whole step of the carried system, including any systems its own particles
                // carry.
                system->forceUpdate(delta);
            } else {
                auto* emitter = static_cast<PUEmitter*>(carried);
                // The emitter is placed at its particle, as an offset from this system's latest
                // position.
                emitter->setPosition(particle->position - latestPosition_);
                emitParticles(emitter, emitter->calculateRequestedParticles(delta), delta);
            }
        }
    }
    // Comes last because it removes entries from the list that both loops above walk.
    pool.lockExpired();
}

void PUParticleSystem3D::draw(const Mat4& transform, std::uint32_t flags) {
    // The count includes carried systems, so they are drawn even when this system has no particles
    // of its own.
    if (!enabled_ || getAliveParticleCount() <= 0) return;
    if (render_) {
        if (flags & visit_flag::kSharedKey) render_->setDrawLate(true);
        render_->render(transform, this);
    }
    forEachEmittedSystem([&](PUParticleSystem3D* system) { system->draw(transform, flags); });
}

// --- settings handed down ---

void PUParticleSystem3D::setPlaySpeed(float speed) {
    playSpeed_ = speed;
    forEachEmittedSystem([speed](PUParticleSystem3D* s) { s->setPlaySpeed(speed); });
    forEachChildPU([speed](PUParticleSystem3D* s) { s->setPlaySpeed(speed); });
}

void PUParticleSystem3D::setCheckAABBVisible(bool check) {
    checkAABBVisible_ = check;
    if (render_) render_->setCheckAABBVisible(check);
    forEachEmittedSystem([check](PUParticleSystem3D* s) { s->setCheckAABBVisible(check); });
    forEachChildPU([check](PUParticleSystem3D* s) { s->setCheckAABBVisible(check); });
}

void PUParticleSystem3D::enableRenderFlag(std::uint16_t bits) {
    if (render_) render_->enableRenderFlag(bits);
    forEachEmittedSystem([bits](PUParticleSystem3D* s) { s->enableRenderFlag(bits); });
    forEachChildPU([bits](PUParticleSystem3D* s) { s->enableRenderFlag(bits); });
}

void PUParticleSystem3D::disableRenderFlag(std::uint16_t bits) {
    if (render_) render_->disableRenderFlag(bits);
    forEachEmittedSystem([bits](PUParticleSystem3D* s) { s->disableRenderFlag(bits); });
    forEachChildPU([bits](PUParticleSystem3D* s) { s->disableRenderFlag(bits); });
}

void PUParticleSystem3D::setHSL(bool enabled, int hue, int saturation, int lightness) {
    const auto h = std::int16_t(hue), s = std::int16_t(saturation), l = std::int16_t(lightness);
    // Compared after narrowing, since the fields hold 16 bits. An unchanged call ends here and
    // does not visit carried or child systems.
    if (enabled == hslEnabled_ && h == hue_ && s == saturation_ && l == lightness_) return;
    hslEnabled_ = enabled;
    hue_ = h;
    saturation_ = s;
    lightness_ = l;
    if (render_) render_->setHSL(enabled, h, s, l);
    forEachEmittedSystem([=](PUParticleSystem3D* sys) { sys->setHSL(enabled, h, s, l); });
    forEachChildPU([=](PUParticleSystem3D* sys) { sys->setHSL(enabled, h, s, l); });
}

void PUParticleSystem3D::forwardDrawOrderKey(std::uint32_t key) {
    ParticleSystem3D::forwardDrawOrderKey(key);
    forEachEmittedSystem([key](PUParticleSystem3D* s) { s->setDrawOrderKey(key, false); });
}

void PUParticleSystem3D::updateColor() {
    const Color3B& c = getDisplayedColor();
    const std::uint8_t opacity = getDisplayedOpacity();
    // Byte channels become floats from 0 to 1, so 128 turns into about 0.502.
    if (render_) render_->setColor({c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, opacity / 255.0f});
    // Carried systems work from their own displayed colour, while children are given this system's
    // colour and opacity as theirs.
    forEachEmittedSystem([](PUParticleSystem3D* s) { s->updateColor(); });
    forEachChildPU([&](PUParticleSystem3D* s) {
        s->setColor(c);
        s->setOpacity(opacity);
    });
}

void PUParticleSystem3D::setEmitterParam(const std::string& emitterName, const std::string& param, float v1,
                                         float v2, float v3, float v4) {
    for (PUEmitter* emitter : emitters_) {
        // An empty name addresses every emitter.
        if (!emitterName.empty() && emitter->getName() != emitterName) continue;
        if (param == "colour") {
            emitter->setParticleColor({v1, v2, v3, v4});
        } else if (param == "position") {
            emitter->setPosition({v1, v2, v3});
        } else if (param == "end") {
            // Only line emitters have an end; others are passed over.
            if (auto* line = dynamic_cast<PULineEmitter*>(emitter)) line->setEnd({v1, v2, v3});
        }
    }
    forEachChildPU([&](PUParticleSystem3D* s) { s->setEmitterParam(emitterName, param, v1, v2, v3, v4); });
}

bool PUParticleSystem3D::isRepeat(const std::string& emitterName) const {
    for (const PUEmitter* emitter : emitters_)
        if ((emitterName.empty() || emitter->getName() == emitterName) && emitter->isRepeat()) return true;
    bool repeat = false;
    // Once a repeating emitter is found, the remaining children are no longer searched.
    forEachChildPU([&](PUParticleSystem3D* s) { repeat = repeat || s->isRepeat(emitterName); });
    return repeat;
}

// --- parts, copies ---

void PUParticleSystem3D::addEmitter(PUEmitter* emitter) { appendLinked(emitters_, emitter, this); }
void PUParticleSystem3D::removeAllEmitter() { releaseAll(emitters_); }

void PUParticleSystem3D::copyAttributesTo(PUParticleSystem3D* target) {
    // The target is emptied of parts, particles and clones before it takes on new settings. Its
    // listeners go too, and the source's are not copied.
    target->removeAllEmitter();
    target->removeAllAffector();
    target->removeAllListener();
    target->forceStop();
    target->particlePool_.lockAll();
    // Also clears poolPrepared_, so the target later builds pools for the quotas copied below.
    target->releaseEmittedPools();

    target->setName(getName());
    target->state_ = state_;
    if (render_ && render_ != target->render_)
        if (auto* render = dynamic_cast<PURender*>(render_)) target->setRender(render->clone());
    target->particleQuota_ = particleQuota_;
    target->blendFunc_ = blendFunc_;
    target->keepLocal_ = keepLocal_;
    target->enabled_ = enabled_;
    // Affectors and emitters are cloned, so the two systems share no parts.
    for (Particle3DAffector* affector : affectors_) target->addAffector(static_cast<PUAffector*>(affector)->clone());
    for (PUEmitter* emitter : emitters_) target->addEmitter(emitter->clone());
    target->emittedEmitterQuota_ = emittedEmitterQuota_;
    target->emittedSystemQuota_ = emittedSystemQuota_;
    target->prepared_ = false;
    target->velocityScale_ = velocityScale_;
    target->defaultWidth_ = defaultWidth_;
    target->defaultHeight_ = defaultHeight_;
    target->defaultDepth_ = defaultDepth_;
    target->maxVelocity_ = maxVelocity_;
    target->maxVelocitySet_ = maxVelocitySet_;
    target->materialName_ = materialName_;
    // This is how clones made by preparePools come to be marked like their template.
    target->markedForEmission_ = markedForEmission_;
    target->parentSystem_ = parentSystem_;
}

PUParticleSystem3D* PUParticleSystem3D::clone() {
    PUParticleSystem3D* copy = create();
    copyAttributesTo(copy);
    // Each child is cloned with its own children, so the whole tree of particle systems is copied;
    // children of other node types are left out.
    forEachChildPU([copy](PUParticleSystem3D* child) { copy->addChild(child->clone()); });
    return copy;
}

}  // namespace engine

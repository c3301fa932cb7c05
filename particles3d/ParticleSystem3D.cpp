/*
 * Runs a particle system as a scene node: the scheduled update moves the active particles through
 * the emitter and affectors, and the visit works out the draw-order key, applies any pending
 * update and descends to the children. Drawing is handed to the renderer, which gets this system
 * as its data source. Start and stop schedule and unschedule the update, while pause just changes
 * the state that update checks. Several settings are passed down to child particle systems, each
 * of which passes them on to its own.
 */
#include "particles3d/ParticleSystem3D.h"

#include "engine/2d/Camera.h"
#include "engine/2d/ProfileScope.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Director.h"
#include "particles3d/Particle3DEmitter.h"
#include "particles3d/Particle3DRender.h"
#include "particles3d/PartLinks.h"

namespace engine {

namespace {

// Looks at direct children alone; deeper systems are reached because the setters called here
// recurse. A particle system below a plain node is therefore not found by this walk.
template <class Fn>
void forEachChildSystem(const std::vector<Node*>& children, Fn fn) {
    for (Node* child : children)
        if (auto* system = dynamic_cast<ParticleSystem3D*>(child)) fn(system);
}

}  // namespace

ParticleSystem3D::ParticleSystem3D() { forwardsDrawOrderKey_ = true; }

void ParticleSystem3D::forwardDrawOrderKey(std::uint32_t key) {
    if (render_) render_->setDrawOrderKey(key);
}

// The affectors, the emitter and the renderer each hold a reference taken when they were set,
// given back here.
ParticleSystem3D::~ParticleSystem3D() {
    removeAllAffector();
    if (emitter_) emitter_->release();
    if (render_) render_->release();
}

void ParticleSystem3D::startParticleSystem() {
    if (state_ == State::Running) return;
    if (render_) render_->notifyStart();
    scheduleUpdate();
    state_ = State::Running;
}

void ParticleSystem3D::stopParticleSystem() {
    if (state_ == State::Stopped) return;
    if (render_) render_->notifyStop();
    unscheduleUpdate();
    state_ = State::Stopped;
}

void ParticleSystem3D::pauseParticleSystem() {
    // The update stays scheduled during a pause and returns early, so resuming needs no new
    // scheduling. Pausing a stopped system does nothing.
    if (state_ == State::Running) state_ = State::Paused;
}

void ParticleSystem3D::resumeParticleSystem() {
    if (state_ == State::Paused) state_ = State::Running;
}

void ParticleSystem3D::update(float delta) {
    if (state_ != State::Running) return;
    // Each particle passes through the emitter first and then the affectors in the order they were
    // added, so a later affector sees what the earlier ones did.
    for (PUParticle3D* particle : particlePool_.active()) {
        if (emitter_) emitter_->updateEmitter(particle, delta);
        for (Particle3DAffector* affector : affectors_) affector->updateAffector(particle, delta);
    }
}

void ParticleSystem3D::setGlobalZOrder(float z) {
    // An unchanged value ends here, so the children are not touched either, even if theirs differ.
    if (z == getGlobalZOrder()) return;
    Node::setGlobalZOrder(z);
    if (render_) render_->setGlobalZOrder(z);
    forEachChildSystem(children_, [z](ParticleSystem3D* child) { child->setGlobalZOrder(z); });
}

void ParticleSystem3D::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    forEachChildSystem(children_,
                       [mask, applyChildren](ParticleSystem3D* child) { child->setCameraMask(mask, applyChildren); });
}

void ParticleSystem3D::setBlendFunc(const BlendFunc& blend) {
    blendFunc_ = blend;
    forEachChildSystem(children_, [&blend](ParticleSystem3D* child) { child->setBlendFunc(blend); });
}

void ParticleSystem3D::setEnabled(bool enabled) {
    enabled_ = enabled;
    forEachChildSystem(children_, [enabled](ParticleSystem3D* child) { child->setEnabled(enabled); });
}

void ParticleSystem3D::setRender(Particle3DRender* render) { replaceLinked(render_, render, this); }
void ParticleSystem3D::setEmitter(Particle3DEmitter* emitter) { replaceLinked(emitter_, emitter, this); }

void ParticleSystem3D::addAffector(Particle3DAffector* affector) { appendLinked(affectors_, affector, this); }
void ParticleSystem3D::removeAllAffector() { releaseAll(affectors_); }

std::uint32_t ParticleSystem3D::drawOrderKeyFor(const Camera& camera) const {
    // The flag and the second order fill the top byte and the view depth the lower 24 bits. With
    // prior draw on, a second order of 1 and depth 0x1234, top is 5 and the key 0x05001234.
    const std::uint32_t top = (std::uint32_t(priorDraw_ ? 1 : 0) * 4) | secondDrawOrder_;
    return (top << 24) | (camera.getDepthInView(modelViewTransform_) & 0xFFFFFFu);
}

void ParticleSystem3D::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!visible_) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Particles move every frame: what this node wrote can never be kept.
    invalidateRetainedRecords();
    const bool seen = isVisitableByVisitingCamera();
    if (seen) {
        if (missedTransformChange_) {
            flags |= visit_flag::kDirtyMask;
            missedTransformChange_ = false;
        }
        const Camera* camera = Camera::getVisitingCamera();
        if ((parentFlags & (visit_flag::kDepthSorted | visit_flag::kSharedKey) || multiCamera_) && (flags & 7) &&
            camera) {
            // Under a shared key this node keeps the key it was given and hands it to its
            // children. Otherwise it computes its own, and the children get that one when depth
            // testing is off.
            if (parentFlags & visit_flag::kSharedKey) {
                for (Node* child : children_) child->setDrawOrderKey(drawOrderKey_, false);
            } else {
                drawOrderKey_ = drawOrderKeyFor(*camera);
                if (noDepthTest_)
                    for (Node* child : children_) child->setDrawOrderKey(drawOrderKey_, false);
            }
        }
        // Time held back is applied once the system is seen, before the children are visited, and
        // then cleared so that it is not applied twice.
        if (pendingUpdate_) {
            {
                ProfileScope profile(*this);
                forceUpdate(pendingDelta_);
            }
            pendingDelta_ = 0;
            pendingUpdate_ = false;
        }
    } else {
        // A transform change during an unseen visit is remembered and put back into the flags at
        // the next seen one; otherwise the children would miss it.
        if (flags & visit_flag::kDirtyMask) missedTransformChange_ = true;
        if (stopVisitTreeOnDiffCam_ && !isShadowPassActive()) return;
    }
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    visitChildrenAndDraw(seen, flags);
    director->popMatrix(MatrixStack::ModelView);
}

void ParticleSystem3D::draw(const Mat4& transform, std::uint32_t flags) {
    // The base class answers 0 particles, so a subclass has to override the count before anything
    // is drawn.
    if (getAliveParticleCount() == 0 || !render_) return;
    ProfileScope profile(*this);
    if (flags & visit_flag::kSharedKey) render_->setDrawLate(true);
    render_->render(transform, this);
}

}  // namespace engine

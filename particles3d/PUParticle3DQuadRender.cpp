/*
 * Turns the active particles into billboard quads each frame and submits them as one draw. The
 * geometry builder fills the vertex and index arrays, and their sizes afterwards are the counts
 * that get drawn.
 */
#include "particles3d/PUParticle3DQuadRender.h"

#include "particles3d/ParticleSystem3D.h"
#include "particles3d/Particle3DRenderProxy.h"

namespace engine {

namespace {

constexpr int kPerpendicularCommon = 4, kPerpendicularSelf = 5;

}  // namespace

PUParticle3DQuadRender* PUParticle3DQuadRender::create(const std::string& textureFile) {
    return createRender<PUParticle3DQuadRender>(textureFile);
}

void PUParticle3DQuadRender::setType(int type) {
    settings_.type = type;
    cullFace_ = type != kPerpendicularCommon && type != kPerpendicularSelf;
    const bool cull = cullFace_;
    // The twin is changed by a posted function, so the flag is captured by value and the function
    // needs nothing of this renderer.
    postToProxy([cull](Particle3DRenderProxy& t) {
        if (t.stateBlock) t.stateBlock->setCullFace(cull);
    });
}

void PUParticle3DQuadRender::render(const Mat4& transform, ParticleSystem3D* system) {
    const std::vector<PUParticle3D*>& particles = system->getParticlePool().active();
    // The buffers are prepared last, so a hidden or empty system does not cause them to be made.
    if (!visible_ || particles.empty() || !prepareBuffers(system)) return;
    AABB bounds;
    BuildPUQuadGeometry(settings_, particles, viewFor(transform, system), vertices_, indices_, bounds);
    submitDraw(transform, system, std::uint32_t(vertices_.size()), std::uint32_t(indices_.size()), bounds);
}

PURender* PUParticle3DQuadRender::clone() {
    PUParticle3DQuadRender* copy = cloneKind<PUParticle3DQuadRender>();
    if (copy) copy->settings_ = settings_;  // the type by plain copy, as it was
    return copy;
}

}  // namespace engine
